/*
 * Switches the interface language by installing Qt translators and remembers the choice.
 * SetLanguage prepares the new translators before it touches the installed ones, then records the
 * code in one shared state, which CurrentLanguage and LocalizedFileName read. The two functions
 * for the stored setting neither check the code nor apply it, so putting a stored code to use
 * takes a separate SetLanguage call.
 */
#include "platform/ui/Language.h"

#include <array>
#include <cstdio>
#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

#include "platform/system/ExtensionSettings.h"

namespace tovi {

namespace {

// The first entry is the source language: SetLanguage and LocalizedFileName take front() as the
// one that needs no file of its own, so its place matters.
constexpr std::array kLanguages{
    LanguageChoice{"ru", u"Русский"},
    LanguageChoice{"en", u"English"},
};

// The forms earlier versions wrote or documented: QSettings' own "[%General]" group, and a
// "[General]" section written by hand, which QSettings reads as keys outside any group.
constexpr std::array<const char*, 2> kOldLanguageKeys{"General/Language", "Language"};

struct Installed {
    QString code = QStringLiteral("ru");
    std::unique_ptr<QTranslator> translator;
    std::unique_ptr<QTranslator> qtTranslator;
};

Installed& State()
{
    static Installed state;
    return state;
}

} // namespace

std::span<const LanguageChoice> Languages()
{
    return kLanguages;
}

bool IsLanguageCode(const QString& code)
{
    for (const LanguageChoice& language : kLanguages)
        if (code == QLatin1String(language.code))
            return true;
    return false;
}

QString LanguageSetting(const ExtensionSettings& settings)
{
    QString code = settings.Value(QLatin1String(LanguageSettingKey)).toString();
    // An older key is read only while no value was found: once "General/Language" gives "en",
    // "Language" is not looked at.
    for (std::size_t i = 0; i < kOldLanguageKeys.size() && code.isEmpty(); ++i)
        code = settings.Value(QLatin1String(kOldLanguageKeys[i])).toString();
    return code;
}

bool StoreLanguageSetting(ExtensionSettings& settings, const QString& code)
{
    bool written = settings.SetValue(QLatin1String(LanguageSettingKey), code);
    // Remove stands before && so that each old key found is dropped even when an earlier step
    // failed; one failure still makes the result false.
    for (const char* key : kOldLanguageKeys)
        if (settings.Value(QLatin1String(key)).isValid())
            written = settings.Remove(QLatin1String(key)) && written;
    return written;
}

bool SetLanguage(const QString& code, const QString& folder)
{
    Installed& state = State();
    if (!IsLanguageCode(code))
        return false;
    auto translator = std::make_unique<QTranslator>();
    const bool source = code == QLatin1String(kLanguages.front().code);
    const QString file = QStringLiteral("tovi_") + code + QStringLiteral(".qm");
    const QString translations = folder + QStringLiteral("translations");
    if (!source && !translator->load(file, translations)) {
        std::fprintf(stderr, "tovi: cannot read the translation %s; the interface stays Russian\n",
            QDir::toNativeSeparators(translations + QLatin1Char('/') + file).toLocal8Bit().constData());
        std::fflush(stderr);
        return false;
    }
    // Qt's own texts follow ours; a system without Qt's translations shows them in English.
    auto qtTranslator = std::make_unique<QTranslator>();
    if (!qtTranslator->load(
            QStringLiteral("qtbase_") + code, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        qtTranslator.reset();
    // The steps that can refuse are behind us, so the old pair can go; each is taken out of the
    // application before it is destroyed.
    for (std::unique_ptr<QTranslator>* old : {&state.translator, &state.qtTranslator}) {
        if (*old)
            QCoreApplication::removeTranslator(old->get());
        old->reset();
    }
    // Qt asks the translator installed last first, so ours goes in second and wins where both know
    // a text.
    if (qtTranslator) {
        QCoreApplication::installTranslator(qtTranslator.get());
        state.qtTranslator = std::move(qtTranslator);
    }
    if (!source) {
        QCoreApplication::installTranslator(translator.get());
        state.translator = std::move(translator);
    }
    state.code = code;
    return true;
}

QString CurrentLanguage()
{
    return State().code;
}

QString LocalizedFileName(const QString& name)
{
    const QString& code = State().code;
    if (code == QLatin1String(kLanguages.front().code))
        return name;
    // Only the last dot counts: "a.b.html" becomes "a.b_en.html", and "Help" becomes "Help_en".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name + QLatin1Char('_') + code
                   : name.left(dot) + QLatin1Char('_') + code + name.mid(dot);
}

} // namespace tovi
