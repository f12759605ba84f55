#pragma once

#include <span>

#include <QString>

namespace tovi {

class ExtensionSettings;

/// The extension setting that names the interface language ("ru" or "en"; anything else, or
/// none, is Russian): `[Interface]` `Language=en` in Tovi.ini, as a person writes it by hand.
/// The settings dialog writes it; the tree window reads it at start-up.
inline constexpr const char* LanguageSettingKey = "Interface/Language";

/// The language setting: LanguageSettingKey, else the forms of earlier versions (QSettings'
/// `[%General]` group, or a hand-written `[General]` section, which QSettings reads as keys
/// outside any group); empty when none is set.
QString LanguageSetting(const ExtensionSettings& settings);
/// Writes code under LanguageSettingKey and drops the earlier forms, so only one is left to edit.
/// False when the file could not be written.
bool StoreLanguageSetting(ExtensionSettings& settings, const QString& code);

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
/// <folder>translations/tovi_<code>.qm ("ru" needs none), and Qt's own (qtbase_<code>.qm, its
/// standard buttons, context menus and key names) from Qt's translations folder when the
/// system has them. False, leaving the language as it was, for an unknown code or a translation
/// of ours that cannot be read; the latter also says so in one line on standard error, naming the
/// file. UI thread.
bool SetLanguage(const QString& code, const QString& folder);

/// The language in use: "ru" until SetLanguage chose another.
QString CurrentLanguage();

/// A page's file name in the language in use: "Help.html" is "Help_en.html" in English.
QString LocalizedFileName(const QString& name);

} // namespace tovi
