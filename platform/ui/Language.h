#pragma once

#include <span>

#include <QString>

namespace tovi {

/// The extension setting that names the interface language ("ru" or "en"; anything else, or
/// none, is Russian). The settings dialog writes it; the tree window reads it at start-up.
inline constexpr const char* LanguageSettingKey = "General/Language";

/// A language the interface can show: its code and its name as it calls itself.
struct LanguageChoice {
    const char* code;
    const char16_t* displayName;
};

/// The languages in the order a list shows them: Russian (the source texts and the default),
/// then English.
std::span<const LanguageChoice> Languages();

/// True for a code Languages() lists.
bool IsLanguageCode(const QString& code);

/// Shows the interface in code from now on: the translations are read from
/// <folder>translations/tovi_<code>.qm ("ru" needs none). False, leaving Russian, for an unknown
/// code or a translation that cannot be read. UI thread.
bool SetLanguage(const QString& code, const QString& folder);

/// The language in use: "ru" until SetLanguage chose another.
QString CurrentLanguage();

/// A page's file name in the language in use: "Help.html" is "Help_en.html" in English.
QString LocalizedFileName(const QString& name);

} // namespace tovi
