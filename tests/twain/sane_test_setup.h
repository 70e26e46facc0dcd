#pragma once

// Test fixtures for the TWAIN source manager: a SANE configuration of the test's own (only SANE's
// "test" backend; the system's configuration is never read or changed) and a module directory
// holding a copy of the staged TWAIN_32.DLL (so what the manager stores lands in the test's folder).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <sane/sane.h>

class SaneTestConfig
{
public:
    // Must exist before anything in the process starts SANE: SANE reads the variable once.
    SaneTestConfig()
    {
        write(QStringLiteral("dll.conf"), "test\n");
        qputenv("SANE_CONFIG_DIR", QFile::encodeName(m_dir.path()));
        setOptions({});
    }

    // Lines of the test backend's configuration ("mode Color", "read-status-code ..."), read each
    // time SANE starts.
    void setOptions(const QStringList& lines)
    {
        write(QStringLiteral("test.conf"),
              "number_of_devices 2\n" + lines.join(QLatin1Char('\n')).toUtf8() + "\n");
    }

    QString path() const { return m_dir.path(); }

private:
    void write(const QString& name, const QByteArray& text)
    {
        QFile f(m_dir.filePath(name));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(text);
    }

    QTemporaryDir m_dir;
};

class TwainModuleDir
{
public:
    // With copyManager false the folder has no TWAIN_32.DLL.
    explicit TwainModuleDir(bool copyManager = true)
    {
        if (copyManager) QFile::copy(stagedManager(), managerPath());
    }

    static QString stagedManager()
    {
        return QDir(qEnvironmentVariable("CINEFOLD_STAGE_DIR")).filePath(QStringLiteral("TWAIN_32.DLL"));
    }
    QString path() const { return m_dir.path(); }
    QString managerPath() const { return m_dir.filePath(QStringLiteral("TWAIN_32.DLL")); }

private:
    QTemporaryDir m_dir;
};

// The parameters SANE reports for a device's next picture with its configured options. Starts and
// ends SANE itself, so call it while no source manager session is open.
inline bool SaneReportedParameters(const char* device, SANE_Parameters* out)
{
    SANE_Int version = 0;
    if (sane_init(&version, nullptr) != SANE_STATUS_GOOD) return false;
    SANE_Handle h = nullptr;
    bool ok = sane_open(device, &h) == SANE_STATUS_GOOD;
    if (ok) {
        ok = sane_start(h) == SANE_STATUS_GOOD && sane_get_parameters(h, out) == SANE_STATUS_GOOD;
        // The test backend's reader thread is cancelled when a scan is cut short, and a thread cancelled
        // inside malloc leaves the heap locked (a hang seen about one run in thirty): read the picture to
        // its end, so the thread has finished before sane_cancel.
        if (ok) {
            SANE_Byte buffer[65536];
            SANE_Int length = 0;
            while (sane_read(h, buffer, sizeof buffer, &length) == SANE_STATUS_GOOD) {
            }
        }
        sane_cancel(h);
        sane_close(h);
    }
    sane_exit();
    return ok;
}
