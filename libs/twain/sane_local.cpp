/*
 * Talks to SANE directly in this process: ListLocalSaneDevices() copies the current device list,
 * and SaneLocalDevice owns one open handle. Every option access looks the option up by name
 * through findOption(), which scans the descriptors anew each time, then takes its descriptor;
 * number(), string() and their setters check type, size and capabilities before calling
 * sane_control_option. The mode and resolution methods build on these, adding name-matching for
 * colour and grey modes and a list of resolutions to offer. open() closes any device already held,
 * and close() cancels before closing.
 */
#include "sane_local.h"

#include <sane/saneopts.h>

#include <algorithm>
#include <cmath>
#include <cstring>

std::vector<SaneDeviceInfo> ListLocalSaneDevices()
{
    std::vector<SaneDeviceInfo> devices;
    const SANE_Device** list = nullptr;
    // The list belongs to SANE and lives until the next call: copy it at once.
    if (sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list) return devices;
    for (int i = 0; list[i]; ++i) {
        const SANE_Device* d = list[i];
        // Devices without a name are skipped, since sane_open needs one; a missing vendor, model
        // or type becomes empty.
        if (!d->name || !*d->name) continue;
        devices.push_back({QByteArray(d->name), QByteArray(d->vendor ? d->vendor : ""),
                           QByteArray(d->model ? d->model : ""), QByteArray(d->type ? d->type : "")});
    }
    return devices;
}

SaneLocalDevice::~SaneLocalDevice()
{
    close();
}

SANE_Status SaneLocalDevice::open(const QByteArray& name)
{
    // Only one handle is held, so any earlier device is cancelled and closed first; on failure the
    // object stays closed.
    close();
    SANE_Handle h = nullptr;
    const SANE_Status status = sane_open(name.constData(), &h);
    if (status != SANE_STATUS_GOOD) return status;
    m_handle = h;
    m_name = name;
    return SANE_STATUS_GOOD;
}

void SaneLocalDevice::close()
{
    if (!m_handle) return;
    // Cancelling first stops any scan still running on the handle before it is closed.
    sane_cancel(m_handle);
    sane_close(m_handle);
    m_handle = nullptr;
    m_name.clear();
}

int SaneLocalDevice::findOption(const char* name) const
{
    if (!m_handle) return -1;
    // Option 0 holds the number of options; it is the only one SANE promises to exist.
    SANE_Int count = 0;
    if (sane_control_option(m_handle, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return -1;
    // The first option with a matching name decides: if it is inactive the result is -1 even when
    // a later option shares the name. Descriptors without a name are skipped.
    for (int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(m_handle, i);
        if (d && d->name && std::strcmp(d->name, name) == 0) return SANE_OPTION_IS_ACTIVE(d->cap) ? i : -1;
    }
    return -1;
}

const SANE_Option_Descriptor* SaneLocalDevice::descriptor(int option) const
{
    // Non-positive indices, including -1 from findOption and option 0, give no descriptor; a
    // positive index comes only from findOption, which needs m_handle set.
    return option > 0 ? sane_get_option_descriptor(m_handle, option) : nullptr;
}

std::optional<double> SaneLocalDevice::number(const char* name) const
{
    const int i = findOption(name);
    const SANE_Option_Descriptor* d = descriptor(i);
    // An option smaller than one word cannot hold a number.
    if (!d || (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED) || d->size < int(sizeof(SANE_Word)))
        return std::nullopt;
    // An option may hold a vector of words; the first is the value a simple scan needs.
    std::vector<SANE_Word> words(std::size_t(d->size) / sizeof(SANE_Word) + 1);
    if (sane_control_option(m_handle, i, SANE_ACTION_GET_VALUE, words.data(), nullptr) != SANE_STATUS_GOOD)
        return std::nullopt;
    // Fixed-point values are converted with SANE_UNFIX; integers are taken as they are.
    return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(words[0]) : double(words[0]);
}

bool SaneLocalDevice::setNumber(const char* name, double value)
{
    const int i = findOption(name);
    const SANE_Option_Descriptor* d = descriptor(i);
    if (!d || !SANE_OPTION_IS_SETTABLE(d->cap) || (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED))
        return false;
    // Integer options get the value rounded: 299.6 becomes 300.
    SANE_Word word = d->type == SANE_TYPE_FIXED ? SANE_FIX(value) : SANE_Word(std::lround(value));
    return sane_control_option(m_handle, i, SANE_ACTION_SET_VALUE, &word, nullptr) == SANE_STATUS_GOOD;
}

QString SaneLocalDevice::string(const char* name) const
{
    const int i = findOption(name);
    const SANE_Option_Descriptor* d = descriptor(i);
    if (!d || d->type != SANE_TYPE_STRING || d->size <= 0) return {};
    // One extra zero byte keeps the value terminated even if the backend fills all d->size bytes.
    QByteArray value(d->size + 1, '\0');
    if (sane_control_option(m_handle, i, SANE_ACTION_GET_VALUE, value.data(), nullptr) != SANE_STATUS_GOOD)
        return {};
    return QString::fromUtf8(value.constData());
}

bool SaneLocalDevice::setString(const char* name, const QString& value)
{
    const int i = findOption(name);
    const SANE_Option_Descriptor* d = descriptor(i);
    if (!d || !SANE_OPTION_IS_SETTABLE(d->cap) || d->type != SANE_TYPE_STRING) return false;
    QByteArray bytes = value.toUtf8();
    // d->size counts the terminating zero, so a size of 8 accepts at most 7 bytes of UTF-8.
    if (bytes.size() >= d->size) return false;
    // Padded to the full option size because SANE reads d->size bytes.
    bytes.resize(d->size, '\0');
    return sane_control_option(m_handle, i, SANE_ACTION_SET_VALUE, bytes.data(), nullptr) == SANE_STATUS_GOOD;
}

QStringList SaneLocalDevice::modes() const
{
    QStringList result;
    const SANE_Option_Descriptor* d = descriptor(findOption(SANE_NAME_SCAN_MODE));
    // Only modes constrained to a string list are listed; otherwise the list is empty, and
    // colorMode() and grayMode() are empty too.
    if (!d || d->type != SANE_TYPE_STRING || d->constraint_type != SANE_CONSTRAINT_STRING_LIST) return result;
    for (const SANE_String_Const* s = d->constraint.string_list; s && *s; ++s)
        result << QString::fromUtf8(*s);
    return result;
}

QString SaneLocalDevice::mode() const
{
    return string(SANE_NAME_SCAN_MODE);
}

bool SaneLocalDevice::setMode(const QString& mode)
{
    return setString(SANE_NAME_SCAN_MODE, mode);
}

// Backends name their modes freely ("Color", "Colour", "24bit Color", "Gray", "Grayscale" ...).
static QString modeContaining(const QStringList& modes, std::initializer_list<const char*> words)
{
    // Words are tried in order and, for each, modes in the device's order, so the first word wins:
    // with {"color", "colour"} and modes "Gray", "24bit Color" the result is "24bit Color".
    for (const char* word : words) {
        for (const QString& m : modes) {
            if (m.contains(QLatin1String(word), Qt::CaseInsensitive)) return m;
        }
    }
    return {};
}

QString SaneLocalDevice::colorMode() const
{
    return modeContaining(modes(), {"color", "colour"});
}

QString SaneLocalDevice::grayMode() const
{
    return modeContaining(modes(), {"gray", "grey"});
}

std::vector<int> SaneLocalDevice::resolutions() const
{
    std::vector<int> result;
    const int i = findOption(SANE_NAME_SCAN_RESOLUTION);
    const SANE_Option_Descriptor* d = descriptor(i);
    if (!d || (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED)) return result;
    const bool fixed = d->type == SANE_TYPE_FIXED;
    auto toDpi = [fixed](SANE_Word w) { return int(std::lround(fixed ? SANE_UNFIX(w) : double(w))); };
    if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list) {
        const SANE_Word* list = d->constraint.word_list;
        // list[0] holds the count of the words after it.
        for (int k = 1; k <= list[0]; ++k)
            result.push_back(toDpi(list[k]));
    } else {
        // A range (or no constraint): offer the usual steps that lie inside it.
        int lo = 1, hi = 4800;
        if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
            lo = std::max(1, toDpi(d->constraint.range->min));
            hi = std::max(lo, toDpi(d->constraint.range->max));
        }
        for (int dpi : {50, 75, 100, 150, 200, 300, 400, 600, 1200, 2400, 4800}) {
            if (dpi >= lo && dpi <= hi) result.push_back(dpi);
        }
        // When no usual step fits, the lower bound alone is offered: a range of 10 to 40 gives
        // [10].
        if (result.empty()) result.push_back(lo);
    }
    // The current resolution is added even when not listed; the result is then sorted, with
    // duplicates and non-positive values removed. A range of 100 to 600 with current 250 gives
    // 100, 150, 200, 250, 300, 400, 600.
    if (const int current = resolution(); current > 0) result.push_back(current);
    std::sort(result.begin(), result.end());
    result.erase(std::unique(result.begin(), result.end()), result.end());
    result.erase(std::remove_if(result.begin(), result.end(), [](int dpi) { return dpi <= 0; }),
                 result.end());
    return result;
}

int SaneLocalDevice::resolution() const
{
    const std::optional<double> v = number(SANE_NAME_SCAN_RESOLUTION);
    // 0 when the option is missing, inactive or unreadable.
    return v ? int(std::lround(*v)) : 0;
}

bool SaneLocalDevice::setResolution(int dpi)
{
    return setNumber(SANE_NAME_SCAN_RESOLUTION, dpi);
}

bool SaneLocalDevice::feedsSheets() const
{
    const QString source = string(SANE_NAME_SCAN_SOURCE);
    // A missing source option gives an empty string, which counts as not feeding sheets.
    return source.contains(QLatin1String("ADF"), Qt::CaseInsensitive) ||
           source.contains(QLatin1String("feeder"), Qt::CaseInsensitive);
}
