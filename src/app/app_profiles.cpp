/*
 * Keeps the settings and language profile paths installed by SetAppProfiles behind one mutex, and
 * builds a fresh Profile from them on every read; an empty path falls back to SettingsFile() or
 * DefaultLanguageFile(). The string and number lookups below each go through these readers, so
 * they see the paths current at their call.
 */
#include "app_profiles.h"

#include "app_paths.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
struct Installed
{
    QMutex mutex;
    QString settings;
    QString language;
};

Installed& installed()
{
    // Built at first use, so the mutex exists before any reader locks it.
    static Installed i;
    return i;
}
} // namespace

Profile SettingsProfile()
{
    QMutexLocker lock(&installed().mutex);
    return Profile(installed().settings.isEmpty() ? SettingsFile() : installed().settings);
}

Profile LanguageProfile()
{
    QMutexLocker lock(&installed().mutex);
    return Profile(installed().language.isEmpty() ? DefaultLanguageFile() : installed().language);
}

void SetAppProfiles(const QString& settingsPath, const QString& languagePath)
{
    QMutexLocker lock(&installed().mutex);
    installed().settings = settingsPath;
    installed().language = languagePath;
}

void ReleaseAppProfiles()
{
    // Emptying both paths sends later reads back to the module-directory defaults.
    SetAppProfiles({}, {});
}

QString LangString(QAnyStringView section, QAnyStringView key, QAnyStringView def)
{
    return LanguageProfile().GetProfileString(section, key, def);
}

QString LangFormat(QAnyStringView section, QAnyStringView key, const QString& def,
                   std::initializer_list<FormatArg> args)
{
    // The default text is passed along beside the looked-up text, together with the arguments.
    return SafeFormat(LangString(section, key, def), def, args);
}

QString SettingString(QAnyStringView section, QAnyStringView key, QAnyStringView def)
{
    return SettingsProfile().GetProfileString(section, key, def);
}

int SettingInt(QAnyStringView section, QAnyStringView key, int def)
{
    return SettingsProfile().GetProfileInt(section, key, def);
}
