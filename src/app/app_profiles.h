#pragma once

#include "profile.h"
#include "safe_format.h"

#include <QAnyStringView>
#include <QString>

// The application's two profiles, reachable from every library. Start-up installs them
// (SetAppProfiles); before that, and after ReleaseAppProfiles, they are the default files in the
// module directory: the settings profile "qCinefold.ini" and the language profile "qCinefold.str.us".
// Safe to call from any thread.

Profile SettingsProfile();
Profile LanguageProfile();
void SetAppProfiles(const QString& settingsPath, const QString& languagePath);
void ReleaseAppProfiles();

// A text of the language profile with the call site's default (English or empty).
QString LangString(QAnyStringView section, QAnyStringView key, QAnyStringView def);
// A format of the language profile filled in with the arguments through SafeFormat: a language text
// whose placeholders do not match the arguments is replaced by the default.
// Example: LangFormat("String format", "AviObj assert", "Bad avi file : %s", {path})
QString LangFormat(QAnyStringView section, QAnyStringView key, const QString& def,
                   std::initializer_list<FormatArg> args);

// Settings of the settings profile, read at the point of use.
QString SettingString(QAnyStringView section, QAnyStringView key, QAnyStringView def);
int SettingInt(QAnyStringView section, QAnyStringView key, int def);
