// The interface language: every Russian text has its English one in the translation, and the
// language in use is the one chosen, never the environment's.
#include "platform/ui/Language.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QTranslator>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include "platform/system/ExtensionSettings.h"
#include "platform/ui/StringTable.h"
#include "res/StringTable.h"
#include "tests/support/TestPaths.h"
#include "tests/support/store/TempDir.h"

namespace tovi {
namespace {

// Matches one character of the Unicode Cyrillic block, U+0400 to U+04FF.
const QRegularExpression kCyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));

// Ends in a slash because callers append names such as "translations" directly to it.
QString BinFolder()
{
    return QString::fromStdString(test::BinDir().string()) + QLatin1Char('/');
}

/// Back to Russian after each test, as the program starts.
class LanguageTest : public ::testing::Test {
protected:
    // The language is shared by the whole process, so a test that left English on would change the
    // next one. TearDown also runs when a fatal check has ended the test early.
    void TearDown() override { SetLanguage(QStringLiteral("ru"), BinFolder()); }
};

// One message element of a .ts file, the XML source of a Qt translation.
struct TsMessage {
    QString source;
    QString translation;
    QString type; // "unfinished", "vanished", "obsolete" or empty
};

// Walks the XML once: a message element adds an empty entry, and the source and translation
// elements after it fill the latest one. A file that can't be opened gives an empty list without
// failing here, so the caller must check the size.
std::vector<TsMessage> ReadTs(const QString& path, QString& sourceLanguage)
{
    std::vector<TsMessage> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // The source and translation branches below check that the list isn't empty, because
        // back() on an empty vector is undefined.
        if (xml.name() == QLatin1String("TS"))
            sourceLanguage = xml.attributes().value(QLatin1String("sourcelanguage")).toString();
        else if (xml.name() == QLatin1String("message"))
            messages.emplace_back();
        else if (xml.name() == QLatin1String("source") && !messages.empty())
            messages.back().source = xml.readElementText();
        else if (xml.name() == QLatin1String("translation") && !messages.empty()) {
            // The attribute has to be taken first: readElementText moves the reader to the closing
            // tag, where there are no attributes left.
            messages.back().type = xml.attributes().value(QLatin1String("type")).toString();
            messages.back().translation = xml.readElementText();
        }
    }
    // The reader also reports its end on a parse error, so without this check a broken file would
    // pass as a short one.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return messages;
}

TEST_F(LanguageTest, EveryMessageOfTheTranslationIsFinishedAndEnglish)
{
    QString sourceLanguage;
    const std::vector<TsMessage> messages = ReadTs(
        QString::fromStdString((test::SourceDir() / "res/translations/tovi_en.ts").string()), sourceLanguage);
    EXPECT_EQ(sourceLanguage, QStringLiteral("ru"));
    // Stops here if the file was missing or nearly empty; the loop below would otherwise pass
    // without having checked anything.
    ASSERT_GT(messages.size(), 40u);
    for (const TsMessage& message : messages) {
        EXPECT_TRUE(message.type.isEmpty())
            << message.source.toStdString() << ": " << message.type.toStdString();
        EXPECT_FALSE(message.translation.isEmpty()) << message.source.toStdString();
        EXPECT_FALSE(message.translation.contains(kCyrillic)) << message.source.toStdString();
        // A placeholder the program fills in stays in the English text.
        for (const char* placeholder : {"%s", "%d"})
            EXPECT_EQ(message.source.count(QLatin1String(placeholder)),
                message.translation.count(QLatin1String(placeholder)))
                << message.source.toStdString();
    }
}

TEST_F(LanguageTest, EveryStringTableTextHasItsEnglishOne)
{
    // Loaded but not installed, so it is asked directly. It returns an empty string for a text it
    // lacks, whereas QCoreApplication::translate would hand back the source text and hide the gap.
    QTranslator english;
    ASSERT_TRUE(english.load(QStringLiteral("tovi_en"), BinFolder() + QStringLiteral("translations")));
    int texts = 0;
    // Russian is in use at this point, so StringById gives the source text, which is the key for
    // looking up the English one.
    for (const int id : StringIds()) {
        const QString text = StringById(id);
        if (text.isEmpty())
            continue;
        // Counted before the exemptions below, so the total covers all texts that aren't empty and
        // shows that the table was really walked.
        ++texts;
        if (id == str::AboutText || id == str::AboutEmail || id == str::AboutWeb)
            continue; // built from the maker's details; its fixed lines are checked below
        EXPECT_FALSE(english.translate("StringTable", text.toUtf8().constData()).isEmpty())
            << id << " " << text.toStdString();
    }
    EXPECT_GT(texts, 30);
    ASSERT_TRUE(SetLanguage(QStringLiteral("en"), BinFolder()));
    EXPECT_TRUE(
        LoadString(str::AboutText).startsWith(QStringLiteral("Video surveillance program\nTovi+ (version ")));
}

TEST_F(LanguageTest, TheChosenLanguageShowsAndRussianComesBack)
{
    EXPECT_EQ(CurrentLanguage(), QStringLiteral("ru"));
    EXPECT_EQ(LoadString(str::Cancel), QStringLiteral("Отмена"));
    ASSERT_TRUE(SetLanguage(QStringLiteral("en"), BinFolder()));
    EXPECT_EQ(CurrentLanguage(), QStringLiteral("en"));
    EXPECT_EQ(LoadString(str::Cancel), QStringLiteral("Cancel"));
    // Only the sentence is translated; the name filled in stays as the user typed it.
    EXPECT_EQ(FormatString(str::NameNotUnique, {u"Вход"}),
        QStringLiteral("The camera name \"Вход\" is not unique"));
    EXPECT_EQ(TooLongMessage(15), QStringLiteral("Enter no more than 15 characters."));
    // The language code goes before the extension. Russian, the source language, uses the plain
    // name, as checked at the end.
    EXPECT_EQ(LocalizedFileName(QStringLiteral("Help.html")), QStringLiteral("Help_en.html"));
    ASSERT_TRUE(SetLanguage(QStringLiteral("ru"), BinFolder()));
    EXPECT_EQ(LoadString(str::Cancel), QStringLiteral("Отмена"));
    EXPECT_EQ(LocalizedFileName(QStringLiteral("Help.html")), QStringLiteral("Help.html"));
}

TEST_F(LanguageTest, AnUnknownCodeOrAMissingTranslationLeavesTheLanguageAsItWas)
{
    // Three ways to fail: a code not in the list, an empty code, and a known code whose
    // translation isn't in the folder given. After each of them Russian must still be in use, so a
    // failed switch may not drop the current language first.
    EXPECT_FALSE(SetLanguage(QStringLiteral("de"), BinFolder()));
    EXPECT_FALSE(SetLanguage(QString(), BinFolder()));
    EXPECT_FALSE(SetLanguage(QStringLiteral("en"), QStringLiteral("/nonexistent/")));
    EXPECT_EQ(CurrentLanguage(), QStringLiteral("ru"));
    EXPECT_EQ(LoadString(str::Cancel), QStringLiteral("Отмена"));
}

// Qt's own texts (standard buttons, context menus) follow the interface's language.
TEST_F(LanguageTest, QtsOwnTextsFollowTheLanguage)
{
    const QString qtRussian
        = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ru.qm");
    // Without Qt's own Russian catalogue the lookup below would return "Cancel", which would look
    // like a fault in SetLanguage.
    ASSERT_TRUE(QFile::exists(qtRussian))
        << "scripts/setup installs qt6-translations-l10n: " << qtRussian.toStdString();
    ASSERT_TRUE(SetLanguage(QStringLiteral("ru"), BinFolder()));
    // Goes through the application and so through the installed translators, in the context Qt
    // uses for its standard buttons.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
    ASSERT_TRUE(SetLanguage(QStringLiteral("en"), BinFolder()));
    // "Cancel" is also the source text, so this shows that the Russian catalogue no longer
    // answers, not that an English one was loaded.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

TEST_F(LanguageTest, TheListNamesEachLanguageAsItCallsItself)
{
    const auto languages = Languages();
    // Fatal, because the entries are indexed below. The order counts too: Russian first, then
    // English.
    ASSERT_EQ(languages.size(), 2u);
    EXPECT_STREQ(languages[0].code, "ru");
    EXPECT_EQ(QString::fromUtf16(languages[0].displayName), QStringLiteral("Русский"));
    EXPECT_STREQ(languages[1].code, "en");
    EXPECT_EQ(QString::fromUtf16(languages[1].displayName), QStringLiteral("English"));
    EXPECT_STREQ(LanguageSettingKey, "Interface/Language");
}

// The file as a person writes it from the README, and the forms earlier versions left.
TEST_F(LanguageTest, TheSettingIsReadInEachFormAndWrittenInTheDocumentedOne)
{
    struct Case {
        const char* what;
        const char* file;
        const char* code;
    };
    // QSettings writes a group named General as [%General], because a plain [General] section in
    // its INI format holds the keys that have no group. The two sections therefore stand for
    // different keys, and both must be understood. The fourth row has both forms with different
    // codes, so the result tells which one wins.
    for (const Case& c : {Case{"as the README shows", "[Interface]\nLanguage=en\n", "en"},
             Case{"QSettings' own general group", "[%General]\nLanguage=en\n", "en"},
             Case{"a general section by hand", "[General]\nLanguage=en\n", "en"},
             Case{"the documented form wins", "[%General]\nLanguage=en\n[Interface]\nLanguage=ru\n", "ru"},
             Case{"none", "[View]\nReconnect=true\n", ""}}) {
        test::TempDir dir;
        const std::string text = c.file;
        test::WriteBytes(dir / "Tovi.ini", std::vector<std::uint8_t>(text.begin(), text.end()));
        ExtensionSettings settings;
        settings.Open(QString::fromStdString((dir / "Tovi.ini").string()));
        EXPECT_EQ(LanguageSetting(settings), QLatin1String(c.code)) << c.what;

        // Storing has to leave the same form whatever was there before, including the first row,
        // where the file already says "en", and the last, where there is no language at all.
        ASSERT_TRUE(StoreLanguageSetting(settings, QStringLiteral("en"))) << c.what;
        const std::vector<std::uint8_t> bytes = test::ReadBytes(dir / "Tovi.ini");
        const QString written = QString::fromUtf8(
            reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
        EXPECT_TRUE(written.contains(QStringLiteral("[Interface]\nLanguage=en\n")))
            << c.what << written.toStdString();
        // Matches either spelling of the old section, so storing must remove it and not just add
        // the new one.
        EXPECT_FALSE(written.contains(QStringLiteral("General"))) << c.what << written.toStdString();
        // A single entry must remain; a second one could contradict it at the next start.
        EXPECT_EQ(written.count(QStringLiteral("Language=")), 1) << c.what << written.toStdString();
        // A new object reads the file afresh. In the fourth row this also proves that the earlier
        // "ru" was replaced.
        ExtensionSettings reread;
        reread.Open(QString::fromStdString((dir / "Tovi.ini").string()));
        EXPECT_EQ(LanguageSetting(reread), QStringLiteral("en")) << c.what;
    }
}

} // namespace
} // namespace tovi
