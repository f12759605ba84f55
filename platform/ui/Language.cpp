/*
 * Switches the interface between the source texts and a loaded translation, and keeps the current
 * code and its translator in one shared state. The first entry of kLanguages is the source
 * language, which needs no translation file, so its place in the list matters. SetLanguage changes
 * the state; CurrentLanguage and LocalizedFileName read it.
 */
#include "platform/ui/Language.h"

#include <array>
#include <memory>

#include <QCoreApplication>
#include <QTranslator>

namespace tovi {

namespace {

constexpr std::array kLanguages{
    LanguageChoice{"ru", u"Русский"},
    LanguageChoice{"en", u"English"},
};

struct Installed {
    QString code = QStringLiteral("ru");
    std::unique_ptr<QTranslator> translator;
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

bool SetLanguage(const QString& code, const QString& folder)
{
    Installed& state = State();
    if (!IsLanguageCode(code))
        return false;
    auto translator = std::make_unique<QTranslator>();
    const bool source = code == QLatin1String(kLanguages.front().code);
    // Loaded before the old translator is touched, so a failure leaves the current language as it
    // was.
    if (!source && !translator->load(QStringLiteral("tovi_") + code, folder + QStringLiteral("translations")))
        return false;
    // Taken out of the application before reset destroys it.
    if (state.translator)
        QCoreApplication::removeTranslator(state.translator.get());
    state.translator.reset();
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
    // The last dot counts: for "en", "a.b.html" gives "a.b_en.html" and "README" gives
    // "README_en".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name + QLatin1Char('_') + code
                   : name.left(dot) + QLatin1Char('_') + code + name.mid(dot);
}

} // namespace tovi
