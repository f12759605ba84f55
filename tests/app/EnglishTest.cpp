// The interface in English: every window of the program shows no Russian text of its own, chosen
// by --lang or by the setting, and Russian stays without either.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "app/CAboutDlg.h"
#include "app/CHelpDlg.h"
#include "dialogs/CCameraDlg.h"
#include "dialogs/CGroupDlg.h"
#include "dialogs/CPasswordDlg.h"
#include "dialogs/CSettingsDlg.h"
#include "dialogs/CTemplateDlg.h"
#include "platform/system/ExtensionSettings.h"
#include "platform/ui/Language.h"
#include "platform/ui/ModalRun.h"
#include "store/CameraTable.h"
#include "tests/support/TestPaths.h"
#include "tests/support/store/TempDir.h"
#include "treewnd/CToviDlg.h"

namespace tovi::test {
namespace {

// Gathers the texts of live windows and checks that none holds a Cyrillic letter while the
// interface is in English. The language is state of the whole process, so the fixture switches it
// before each test and returns to Russian afterwards. The dialogs are examined while they run
// modally, because that is when their controls are filled. The tree window is examined after
// OnInitDialog, where it must have settled on a language from its environment or the settings
// file.
const QRegularExpression kCyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));

QString BinFolder()
{
    // The folder is passed on as text ending in a slash, the form in which CHelpDlg takes its
    // folder.
    return QString::fromStdString(BinDir().string()) + QLatin1Char('/');
}

/// Every text a window shows of its own: title, labels, buttons, menus, list headers, the page.
QStringList ShownTexts(const QWidget& window)
{
    // The findChildren calls below search the whole tree of children, so controls inside nested
    // panels are found too.
    QStringList texts{window.windowTitle()};
    for (const QLabel* label : window.findChildren<QLabel*>())
        texts << label->text();
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
        texts << button->text() << button->toolTip();
    for (const QAction* action : window.findChildren<QAction*>())
        texts << action->text();
    // Headers are read but rows are not, so a Russian camera name in a list would not count as the
    // program's own text.
    for (const QTreeWidget* list : window.findChildren<QTreeWidget*>()) {
        for (int column = 0; column < list->columnCount(); ++column)
            texts << list->headerItem()->text(column);
    }
    for (const QComboBox* box : window.findChildren<QComboBox*>()) {
        if (box->count() > 0)
            texts << box->itemText(0); // "<нет>" comes first
    }
    for (const QTextBrowser* page : window.findChildren<QTextBrowser*>())
        texts << page->toPlainText();
    return texts;
}

void ExpectNoRussian(const QWidget& window, const char* name)
{
    int shown = 0;
    for (const QString& text : ShownTexts(window)) {
        // Empty texts cannot fail the check, so they are not counted; the final expectation then
        // catches a window in which nothing was found to check.
        shown += text.isEmpty() ? 0 : 1;
        EXPECT_FALSE(text.contains(kCyrillic)) << name << ": " << text.toStdString();
    }
    EXPECT_GT(shown, 0) << name;
}

class EnglishTest : public ::testing::Test {
protected:
    // If the translation cannot be loaded, the assertion keeps the test body from running on
    // Russian windows.
    void SetUp() override { ASSERT_TRUE(SetLanguage(QStringLiteral("en"), BinFolder())); }
    void TearDown() override { SetLanguage(QStringLiteral("ru"), BinFolder()); }
};

TEST_F(EnglishTest, EveryDialogShowsItsTextsInEnglish)
{
    TempDir folder;
    const CameraTable cameras;
    std::vector<std::pair<const char*, std::unique_ptr<QDialog>>> dialogs;
    // The camera table and the folder are declared before the list of dialogs, so they are
    // destroyed after the dialogs built from them.
    dialogs.emplace_back("CCameraDlg", std::make_unique<CCameraDlg>(nullptr, cameras, false, folder.Path()));
    dialogs.emplace_back("CGroupDlg", std::make_unique<CGroupDlg>(nullptr));
    dialogs.emplace_back("CTemplateDlg", std::make_unique<CTemplateDlg>(nullptr, BinDir()));
    dialogs.emplace_back("CSettingsDlg", std::make_unique<CSettingsDlg>(nullptr));
    dialogs.emplace_back("CPasswordDlg", std::make_unique<CPasswordDlg>(nullptr));
    dialogs.emplace_back("CAboutDlg", std::make_unique<CAboutDlg>(nullptr));
    dialogs.emplace_back("CHelpDlg", std::make_unique<CHelpDlg>(nullptr, BinFolder()));
    for (auto& [name, dialog] : dialogs) {
        bool shown = false;
        // The init capture gives the lambda an ordinary copy of the name, since a structured
        // binding itself could not be captured before C++20.
        ScopedModalHandler handler([&, name = name](QDialog& d) {
            shown = true;
            ExpectNoRussian(d, name);
            d.reject();
        });
        RunModal(*dialog);
        // Without this flag a dialog whose handler did not run would pass unexamined.
        EXPECT_TRUE(shown) << name;
    }
}

TEST_F(EnglishTest, TheTreeWindowTakesTheLanguageFromTheCommandLineOrTheSetting)
{
    // The fixture has just chosen English. Starting from Russian makes a row pass only if the
    // window itself switches the language.
    SetLanguage(QStringLiteral("ru"), BinFolder());
    struct Case {
        const char* name;
        const char* commandLine;
        const char* setting; // nullptr: none
        bool english;
    };
    // The rows fix the order of precedence: the command line wins over the setting, and the
    // setting over the Russian default. An unknown language in the setting falls back to Russian
    // without stopping the start, whereas the command line parser refuses the same "de".
    for (const Case& c : {Case{"command line", "en", nullptr, true}, Case{"setting", "", "en", true},
             Case{"command line over the setting", "ru", "en", false}, Case{"neither", "", nullptr, false},
             Case{"an unknown setting", "", "de", false}}) {
        TempDir dir;
        if (c.setting) {
            // The setting is stored in the window's own folder before the window exists, so it is
            // in place when OnInitDialog runs.
            Extension().Open(QString::fromStdString((dir / "Tovi.ini").string()));
            Extension().SetValue(QLatin1String(LanguageSettingKey), QString::fromLatin1(c.setting));
        }
        TreeWindowEnvironment env;
        env.folder = QString::fromStdString(dir.Folder());
        env.shareFolder = BinFolder();
        env.handleSignals = false;
        env.language = QString::fromLatin1(c.commandLine);
        CToviDlg window(env);
        ASSERT_TRUE(window.OnInitDialog()) << c.name;
        EXPECT_EQ(CurrentLanguage(), QLatin1String(c.english ? "en" : "ru")) << c.name;
        if (c.english) {
            ExpectNoRussian(window, c.name);
            // Actions carry their command number as object name, so they can be found whatever the
            // language of their text.
            auto* exit = window.findChild<QAction*>(QString::number(kCmdExit));
            ASSERT_NE(exit, nullptr);
            EXPECT_EQ(exit->text(), QStringLiteral("Exit"));
        } else {
            EXPECT_EQ(window.findChild<QAction*>(QString::number(kCmdExit))->text(), QStringLiteral("Выход"));
        }
        // The window is taken down before the language changes back, so the reset does not act on
        // a live English window.
        window.DestroyWindow();
        // The choice outlives the window, and a leftover "en" would falsify the next row.
        SetLanguage(QStringLiteral("ru"), BinFolder());
    }
}

} // namespace
} // namespace tovi::test
