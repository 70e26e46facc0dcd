/*
 * Implements the source manager behind one entry function: it registers applications, lists SANE
 * devices as data sources, opens them as SaneSource objects and forwards their triplets. entry
 * dispatches on origin and destination, managerEntry handles the manager's own DG_CONTROL
 * triplets, and the helpers keep each Application's condition code for the next DAT_STATUS query.
 * Applications and sources take their Ids from the same counter. The chosen default scanner is
 * kept in memory and, where it can be written, in an INI file beside the library.
 */
#include "source_manager.h"

#include "off_thread.h"
#include "sane_source.h"
#include "select_dialog.h"

#include <QApplication>
#include <QFileInfo>
#include <QSettings>

#include <dlfcn.h>

#include <cstring>

namespace {

QByteArray fieldText(const char (&field)[34])
{
    // Bounded by the field's size, so a name with no terminator still stops at 34 bytes.
    return QByteArray(field, int(strnlen(field, sizeof field)));
}

// The source manager remembers the source chosen last in "twain.ini" beside its own library.
QString settingsPath()
{
    Dl_info info{};
    // Asks the dynamic loader which file holds this function, i.e. the library itself; without an
    // answer the choice is kept in memory only.
    if (!dladdr(reinterpret_cast<void*>(&SourceManager::instance), &info) || !info.dli_fname) return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() + QStringLiteral("/twain.ini");
}

const QString kDefaultKey = QStringLiteral("Default source/device");

} // namespace

SourceManager& SourceManager::instance()
{
    static SourceManager manager;
    return manager;
}

TW_UINT16 SourceManager::entry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat,
                               TW_UINT16 msg, TW_MEMREF data)
{
    if (!origin) return TWRC_FAILURE; // nobody to tell why
    // Opening is checked before the lookup because the application has no Id yet; openManager
    // gives it one.
    if (!dest && dg == DG_CONTROL && dat == DAT_PARENT && msg == MSG_OPENDSM)
        return openManager(origin, static_cast<const TW_HANDLE*>(data));

    const auto found = m_apps.find(origin->Id);
    if (found == m_apps.end()) {
        if (dg == DG_CONTROL && dat == DAT_STATUS && msg == MSG_GET && data) {
            // An application that is not open can only learn why its last call failed; reading the
            // code resets it.
            static_cast<TW_STATUS*>(data)->ConditionCode = std::exchange(m_strayCondition, TWCC_SUCCESS);
            return TWRC_SUCCESS;
        }
        m_strayCondition = TWCC_SEQERROR; // the manager is not open for this application
        return TWRC_FAILURE;
    }
    Application& app = found->second;

    if (dest) {
        // Closing is the manager's work even when the application addresses the source.
        if (dg == DG_CONTROL && dat == DAT_IDENTITY && msg == MSG_CLOSEDS) return closeSource(app, dest);
        SaneSource* source = findSource(app, dest->Id);
        if (!source) {
            app.condition = TWCC_BADDEST;
            return TWRC_FAILURE;
        }
        // A source's status is its own condition, not the application's.
        if (dg == DG_CONTROL && dat == DAT_STATUS && msg == MSG_GET) {
            if (!data) return TWRC_FAILURE;
            static_cast<TW_STATUS*>(data)->ConditionCode = source->takeCondition();
            return TWRC_SUCCESS;
        }
        return source->entry(dg, dat, msg, data);
    }
    if (dg != DG_CONTROL) {
        app.condition = TWCC_BADPROTOCOL;
        return TWRC_FAILURE;
    }
    const TW_UINT16 rc = managerEntry(app, dat, msg, data);
    return rc;
}

TW_UINT16 SourceManager::managerEntry(Application& app, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
{
    auto fail = [&app](TW_UINT16 condition) {
        app.condition = condition;
        return TWRC_FAILURE;
    };
    if (dat == DAT_STATUS && msg == MSG_GET) {
        if (!data) return fail(TWCC_BADVALUE);
        static_cast<TW_STATUS*>(data)->ConditionCode = std::exchange(app.condition, TWCC_SUCCESS);
        return TWRC_SUCCESS;
    }
    if (dat == DAT_PARENT && msg == MSG_OPENDSM) return fail(TWCC_SEQERROR); // already open
    if (dat == DAT_PARENT && msg == MSG_CLOSEDSM) return closeManager(app);
    if (dat != DAT_IDENTITY) return fail(TWCC_BADPROTOCOL);
    auto* identity = static_cast<TW_IDENTITY*>(data);
    if (!identity) return fail(TWCC_BADVALUE);
    switch (msg) {
    // Each GETFIRST searches again and restarts the cursor; listed identities carry Id 0 since
    // they are not open.
    case MSG_GETFIRST:
        listDevices();
        app.nextListed = 0;
        [[fallthrough]];
    case MSG_GETNEXT:
        if (app.nextListed >= m_devices.size()) return TWRC_ENDOFLIST;
        *identity = SaneSource::identityFor(m_devices[app.nextListed++], 0);
        return TWRC_SUCCESS;
    case MSG_GETDEFAULT:
        return defaultSource(app, identity);
    case MSG_USERSELECT:
        return userSelect(app, identity);
    case MSG_OPENDS:
        return openSource(app, identity);
    case MSG_CLOSEDS:
        return closeSource(app, identity);
    default:
        return fail(TWCC_BADPROTOCOL);
    }
}

TW_UINT16 SourceManager::openManager(TW_IDENTITY* origin, const TW_HANDLE* parent)
{
    // Id 0 means a new application; a nonzero Id already registered is a second open.
    if (origin->Id != 0 && m_apps.count(origin->Id)) {
        m_apps[origin->Id].condition = TWCC_SEQERROR;
        return TWRC_FAILURE;
    }
    // Sources talk to the application through its event queue.
    if (!QCoreApplication::instance()) {
        m_strayCondition = TWCC_BUMMER;
        return TWRC_FAILURE;
    }
    origin->Id = m_nextId++;
    Application& app = m_apps[origin->Id];
    app.identity = *origin;
    // The handle is taken as a QObject*; the QPointer turns null if that object is destroyed while
    // the manager is open.
    app.parent = parent && *parent ? static_cast<QObject*>(*parent) : nullptr;
    return TWRC_SUCCESS;
}

TW_UINT16 SourceManager::closeManager(Application& app)
{
    if (!app.sources.empty()) {
        app.condition = TWCC_SEQERROR; // its sources must be closed first
        return TWRC_FAILURE;
    }
    m_apps.erase(app.identity.Id);
    // The device list is dropped with the last application; the next listing searches again.
    if (m_apps.empty()) m_devices.clear();
    return TWRC_SUCCESS;
}

SaneSource* SourceManager::findSource(Application& app, TW_UINT32 id)
{
    for (const auto& source : app.sources) {
        if (source->identity().Id == id) return source.get();
    }
    return nullptr;
}

const std::vector<SaneDeviceInfo>& SourceManager::listDevices()
{
    // SANE looks for scanners in its own process, which can take seconds with network backends:
    // the windows keep being drawn meanwhile.
    m_devices = runOffThread([] { return ListSaneDevices(); }, [] {});
    return m_devices;
}

SaneDeviceInfo SourceManager::deviceNamed(const QByteArray& productName) const
{
    for (const SaneDeviceInfo& d : m_devices) {
        if (d.name == productName) return d;
    }
    // A name that filled the whole field was cut short.
    if (productName.size() == 33) {
        for (const SaneDeviceInfo& d : m_devices) {
            if (d.name.startsWith(productName)) return d;
        }
    }
    // An unknown name still yields a device holding only that name, so opening it can be attempted
    // without a search.
    return {productName, {}, {}, {}};
}

QByteArray SourceManager::defaultDeviceName() const
{
    const QString path = settingsPath();
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        const QByteArray stored =
            QSettings(path, QSettings::IniFormat).value(kDefaultKey).toString().toUtf8();
        // A stored name wins over the one in memory; an empty value falls back to it.
        if (!stored.isEmpty()) return stored;
    }
    return m_defaultDevice;
}

void SourceManager::setDefaultDeviceName(const QByteArray& name)
{
    m_defaultDevice = name;
    if (const QString path = settingsPath(); !path.isEmpty()) {
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue(kDefaultKey, QString::fromUtf8(name));
        // The in-memory copy is set first, so the choice holds even when the file cannot be
        // written.
        settings.sync(); // an unwritable folder leaves the choice for this session only
    }
}

TW_UINT16 SourceManager::defaultSource(Application& app, TW_IDENTITY* identity)
{
    listDevices();
    const QByteArray wanted = defaultDeviceName();
    for (const SaneDeviceInfo& d : m_devices) {
        if (d.name == wanted) {
            *identity = SaneSource::identityFor(d, 0);
            return TWRC_SUCCESS;
        }
    }
    if (m_devices.empty()) {
        app.condition = TWCC_NODS;
        return TWRC_FAILURE;
    }
    // The remembered scanner is gone: the first one found stands in.
    *identity = SaneSource::identityFor(m_devices.front(), 0);
    return TWRC_SUCCESS;
}

TW_UINT16 SourceManager::userSelect(Application& app, TW_IDENTITY* identity)
{
    // The dialog needs widgets, which a bare QCoreApplication cannot show.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        app.condition = TWCC_BUMMER;
        return TWRC_FAILURE;
    }
    QByteArray preselect = fieldText(identity->ProductName);
    if (preselect.isEmpty()) preselect = defaultDeviceName();
    // deviceNamed restores a cut product name so the full one can be found in the list.
    SelectDialog dialog([this] { return listDevices(); }, deviceNamed(preselect).name,
                        qobject_cast<QWidget*>(app.parent.data()));
    // On cancel the identity is left as the application passed it.
    if (dialog.exec() != QDialog::Accepted) return TWRC_CANCEL;
    *identity = SaneSource::identityFor(dialog.chosen(), 0);
    setDefaultDeviceName(dialog.chosen().name);
    return TWRC_SUCCESS;
}

TW_UINT16 SourceManager::openSource(Application& app, TW_IDENTITY* identity)
{
    const QByteArray productName = fieldText(identity->ProductName);
    // The source takes the next Id before it is known to open; the counter only advances on
    // success, so a failed open reuses the same Id.
    auto source = std::make_unique<SaneSource>(m_nextId, app.parent.data(), [this] { return listDevices(); });
    // Stays TWCC_NODS when nothing was tried, e.g. no default and no scanner found; otherwise it
    // holds the last attempt's condition.
    TW_UINT16 condition = TWCC_NODS;
    auto tryOpen = [&](const SaneDeviceInfo& device) {
        condition = source->open(device);
        return condition == TWCC_SUCCESS;
    };
    bool opened = false;
    if (!productName.isEmpty()) {
        opened = tryOpen(deviceNamed(productName));
        // A name that fills the whole field may be cut: the list knows the full one.
        if (!opened && productName.size() == 33) {
            listDevices();
            opened = tryOpen(deviceNamed(productName));
        }
    } else {
        // The default source: the one chosen last if it still opens (no slow search for it),
        // else the first one found.
        if (const QByteArray remembered = defaultDeviceName(); !remembered.isEmpty())
            opened = tryOpen(deviceNamed(remembered));
        if (!opened) {
            listDevices();
            opened = !m_devices.empty() && tryOpen(m_devices.front());
        }
    }
    if (!opened) {
        app.condition = condition;
        return TWRC_FAILURE;
    }
    ++m_nextId;
    *identity = source->identity();
    app.sources.push_back(std::move(source));
    return TWRC_SUCCESS;
}

TW_UINT16 SourceManager::closeSource(Application& app, const TW_IDENTITY* identity)
{
    if (!identity) {
        app.condition = TWCC_BADVALUE;
        return TWRC_FAILURE;
    }
    for (auto it = app.sources.begin(); it != app.sources.end(); ++it) {
        if ((*it)->identity().Id != identity->Id) continue;
        // State 4 is the only one in which a source may be closed; an enabled or working source
        // must be disabled first.
        if ((*it)->state() != 4 || (*it)->busy()) {
            app.condition = TWCC_SEQERROR; // disable it first
            return TWRC_FAILURE;
        }
        app.sources.erase(it);
        return TWRC_SUCCESS;
    }
    // No open source of this application has that Id.
    app.condition = TWCC_NODS;
    return TWRC_FAILURE;
}
