// The help window and the about dialog.
#include "app/CAboutDlg.h"
#include "app/CHelpDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTextBrowser>

#include <fstream>

#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "platform/StringTable.h"
#include "tests/support/store/TempDir.h"
#include "tests/support/UiEvents.h"

namespace tovi {
namespace {

using test::Tap;

TEST(CHelpDlg, UrlIsFormedFromTheFolderAsItIs)
{
    CHelpDlg help(nullptr, QStringLiteral("/My Programs/Viewer/"));
    EXPECT_EQ(help.Url(), QStringLiteral("file:///My Programs/Viewer/Help.html"));
    EXPECT_EQ(help.Source().toLocalFile(), QStringLiteral("/My Programs/Viewer/Help.html"));
    EXPECT_EQ(help.windowTitle(), QStringLiteral("Справка"));
}

TEST(CHelpDlg, ShowsHelpHtmlFromTheFolderEvenWhenItsNameHoldsUrlCharacters)
{
    test::TempDir dir;
    const std::filesystem::path folder = dir / "a #b?c";
    std::filesystem::create_directory(folder);
    std::ofstream(folder / "Help.html") << "<html><body><p>Страница помощи</p></body></html>";
    std::ofstream(dir / "a ") << "not the help page";

    QString shown;
    ScopedModalHandler modal([&](QDialog& dialog) {
        auto* browser = dialog.findChild<QTextBrowser*>();
        ASSERT_NE(browser, nullptr);
        shown = browser->toPlainText();
        EXPECT_TRUE(PressButton(dialog, QStringLiteral("32867"))); // "Закрыть"
        EXPECT_FALSE(dialog.isVisible());
    });
    CHelpDlg help(nullptr, QString::fromStdString(folder.string() + "/"));
    EXPECT_EQ(RunModal(help), IDCANCEL);
    EXPECT_EQ(shown, QStringLiteral("Страница помощи"));
}

TEST(CHelpDlg, OpensAndClosesWithoutHelpHtml)
{
    test::TempDir dir;
    bool opened = false;
    ScopedModalHandler modal([&](QDialog& dialog) {
        opened = dialog.isVisible() && dialog.findChild<QTextBrowser*>() != nullptr;
        EXPECT_TRUE(PressButton(dialog, QStringLiteral("32867")));
    });
    CHelpDlg help(nullptr, QString::fromStdString(dir.Folder()));
    EXPECT_EQ(RunModal(help), IDCANCEL);
    EXPECT_TRUE(opened);
}

class AboutTest : public ::testing::Test {
protected:
    std::vector<QUrl> opened;
    CAboutDlg about{nullptr, [this](const QUrl& url) { opened.push_back(url); }};

    QLabel* Static(int id) { return FindControl<QLabel>(about, id); }
};

TEST_F(AboutTest, ShowsTheProgramTextAndUnderlinedLinks)
{
    about.show();
    ASSERT_NE(Static(1021), nullptr);
    const QStringList lines = Static(1021)->text().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("Программа видеонаблюдения"));
    EXPECT_EQ(lines[1], QStringLiteral("Tovi+ (версия 1.0.2.0)"));
    EXPECT_EQ(Static(1020)->text(), LoadString(32829));
    EXPECT_EQ(Static(1022)->text(), LoadString(32836));
    EXPECT_TRUE(Static(1020)->font().underline());
    EXPECT_TRUE(Static(1022)->font().underline());
    EXPECT_FALSE(Static(1021)->font().underline());
    EXPECT_EQ(Static(kTitleStaticId)->text(), QStringLiteral("О программе..."));
    EXPECT_FALSE(Static(164)->pixmap().isNull());
    EXPECT_FALSE(Static(175)->pixmap().isNull());
}

TEST_F(AboutTest, OnlyTheTwoLinksOpenTheirTargetsAndTheDialogStaysOpen)
{
    about.show();
    for (const int id : {1021, 164, 175, kTitleStaticId})
        Tap(*Static(id));
    EXPECT_TRUE(opened.empty());
    Tap(*Static(1020));
    Tap(*Static(1022));
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("mailto:") + LoadString(32829)));
    EXPECT_EQ(opened[1], QUrl(LoadString(32836)));
    EXPECT_EQ(opened[0].scheme(), QStringLiteral("mailto"));
    EXPECT_TRUE(about.isVisible());
    EXPECT_TRUE(PressButton(about, QStringLiteral("32867")));
    EXPECT_FALSE(about.isVisible());
}

} // namespace
} // namespace tovi
