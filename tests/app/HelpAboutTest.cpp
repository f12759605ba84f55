// The help window and the about dialog.
#include <fstream>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextLayout>

#include <gtest/gtest.h>

#include "app/CAboutDlg.h"
#include "app/CHelpDlg.h"
#include "platform/ui/Language.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRun.h"
#include "platform/ui/StringTable.h"
#include "res/Pictures.h"
#include "tests/support/TestPaths.h"
#include "tests/support/UiEvents.h"
#include "tests/support/store/TempDir.h"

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

// In a URL "#" starts a fragment and "?" starts a query. The page is found only if the folder is
// treated as a file path and not parsed as URL text.
TEST(CHelpDlg, ShowsHelpHtmlFromTheFolderEvenWhenItsNameHoldsUrlCharacters)
{
    test::TempDir dir;
    const std::filesystem::path folder = dir / "a #b?c";
    std::filesystem::create_directory(folder);
    std::ofstream(folder / "Help.html") << "<html><body><p>Страница помощи</p></body></html>";
    // A decoy: if "a #b?c" were read as a URL, its path would end before the "#", at "a ". This
    // file would then be opened and its text would show up in the comparison below.
    std::ofstream(dir / "a ") << "not the help page";

    QString shown;
    ScopedModalHandler modal([&](QDialog& dialog) {
        auto* browser = dialog.findChild<QTextBrowser*>();
        // A fatal assertion in the handler leaves the handler alone, not the test; shown then
        // stays empty and the last expectation fails as well.
        ASSERT_NE(browser, nullptr);
        shown = browser->toPlainText();
        EXPECT_TRUE(PressButton(dialog, QString::number(str::Close))); // "Закрыть"
        EXPECT_FALSE(dialog.isVisible());
    });
    CHelpDlg help(nullptr, QString::fromStdString(folder.string() + "/"));
    // Closing with the button gives the same result as cancelling; the help window has no separate
    // OK result.
    EXPECT_EQ(RunModal(help), IDCANCEL);
    EXPECT_EQ(shown, QStringLiteral("Страница помощи"));
}

// A missing translated page is named on standard error; the Russian one shows instead.
TEST(CHelpDlg, WithoutTheEnglishPageSaysSoAndShowsTheRussianOne)
{
    ASSERT_TRUE(SetLanguage(
        QStringLiteral("en"), QString::fromStdString(test::BinDir().string()) + QLatin1Char('/')));
    test::TempDir dir;
    // Only the Russian page is written, so the search for Help_en.html in this folder has to fail.
    std::ofstream(dir / "Help.html") << "<html><body><p>Страница помощи</p></body></html>";
    QString shown;
    ScopedModalHandler modal([&](QDialog& dialog) {
        shown = dialog.findChild<QTextBrowser*>()->toPlainText();
        dialog.reject();
    });
    // Built before the capture of standard error begins. The message is therefore expected from
    // the modal run, when the page is loaded; were the loading moved into the constructor, the
    // captured text would be empty.
    CHelpDlg help(nullptr, QString::fromStdString(dir.Folder()));
    ::testing::internal::CaptureStderr();
    RunModal(help);
    const std::string logged = ::testing::internal::GetCapturedStderr();
    // The language holds for the whole process, so it goes back to Russian before anything is
    // compared.
    SetLanguage(QStringLiteral("ru"), QString::fromStdString(test::BinDir().string()) + QLatin1Char('/'));
    EXPECT_EQ(shown, QStringLiteral("Страница помощи"));
    // The whole output is compared, so a second message, or the same one printed twice, fails the
    // test too.
    EXPECT_EQ(logged, "tovi: cannot read the help page " + (dir / "Help_en.html").string() + "\n");
}

// With no page at all the window must still open, hold its text view and close by its button.
TEST(CHelpDlg, OpensAndClosesWithoutHelpHtml)
{
    test::TempDir dir;
    bool opened = false;
    ScopedModalHandler modal([&](QDialog& dialog) {
        // Both conditions are taken while the dialog is up, because after the run it is hidden
        // again.
        opened = dialog.isVisible() && dialog.findChild<QTextBrowser*>() != nullptr;
        EXPECT_TRUE(PressButton(dialog, QString::number(str::Close)));
    });
    CHelpDlg help(nullptr, QString::fromStdString(dir.Folder()));
    EXPECT_EQ(RunModal(help), IDCANCEL);
    EXPECT_TRUE(opened);
}

TEST(CHelpDlg, PageFollowsTheWindowWhenItIsResized)
{
    test::TempDir dir;
    std::string words;
    // Two hundred times six characters make one paragraph of 1200, long enough to need several
    // lines at each of the widths tried.
    for (int i = 0; i < 200; ++i)
        words += "слово ";
    std::ofstream(dir / "Help.html") << "<html><body><p>" << words << "</p></body></html>";
    CHelpDlg help(nullptr, QString::fromStdString(dir.Folder()));
    ScopedModalHandler modal([&](QDialog& dialog) {
        auto* browser = dialog.findChild<QTextBrowser*>();
        ASSERT_NE(browser, nullptr);
        // Whatever is left of the height after the page and its margins of 3 above and below
        // belongs to the button bar. It is measured once at the first size and must stay the same:
        // with a bar of 40, a window of 900 by 500 gives the page 894 by 454.
        const int barHeight = dialog.height() - browser->height() - 6;
        for (const QSize size : {QSize(900, 500), QSize(320, 700), QSize(640, 480)}) {
            dialog.resize(size);
            // Lets the pending layout and resize events run before the sizes are read.
            QApplication::processEvents();
            EXPECT_EQ(browser->geometry(), QRect(3, 3, size.width() - 6, size.height() - barHeight - 6))
                << size.width();
            // The text is laid out for the view's width, not for the width it had at first.
            EXPECT_LE(browser->document()->idealWidth(), browser->viewport()->width() + 1) << size.width();
        }
    });
    RunModal(help);
}

class AboutTest : public ::testing::Test {
protected:
    // Declared before the dialog, whose callback writes into it: members are built in this order
    // and destroyed in reverse, so the list exists for as long as the dialog does.
    std::vector<QUrl> opened;
    // The callback records each address instead of passing it to the desktop, so a tap in these
    // tests starts no browser or mail program.
    CAboutDlg about{nullptr, [this](const QUrl& url) { opened.push_back(url); }};

    QLabel* Static(int id) { return FindControl<QLabel>(about, id); }
    QPlainTextEdit* Folder() { return FindControl<QPlainTextEdit>(about, kCtlAboutFolder); }
};

TEST_F(AboutTest, ShowsTheProgramTextAndUnderlinedLinks)
{
    about.show();
    ASSERT_NE(Static(kCtlAboutText), nullptr);
    const QStringList lines = Static(kCtlAboutText)->text().split(QLatin1Char('\n'));
    // Fatal, because the lines are indexed next. The last two are counted but their wording is not
    // compared.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("Программа видеонаблюдения"));
    EXPECT_EQ(lines[1], QStringLiteral("Tovi+ (версия 1.0.2.0)"));
    EXPECT_EQ(Static(kCtlAboutEmail)->text(), LoadString(str::AboutEmail));
    EXPECT_EQ(Static(kCtlAboutWeb)->text(), LoadString(str::AboutWeb));
    EXPECT_TRUE(Static(kCtlAboutEmail)->font().underline());
    EXPECT_TRUE(Static(kCtlAboutWeb)->font().underline());
    EXPECT_FALSE(Static(kCtlAboutText)->font().underline());
    EXPECT_EQ(Static(kCtlTitle)->text(), QStringLiteral("О программе..."));
    EXPECT_FALSE(Static(kBitmapMakerLogo)->pixmap().isNull());
    EXPECT_FALSE(Static(kBitmapProductLogo)->pixmap().isNull());
}

// The logo is the program's icon (the one the window manager and the menus show), drawn large.
TEST_F(AboutTest, TheProductLogoIsTheProgramsIcon)
{
    const QImage logo = Static(kBitmapProductLogo)->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    // The icon is requested at the logo's own width, and both are converted to one format, since
    // images of different formats compare as unequal even with the same pixels.
    const QImage icon
        = IconPixmap(kIconProgram, logo.width()).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(logo.size(), icon.size());
    EXPECT_EQ(logo, icon);
}

TEST_F(AboutTest, TheTwoLinksAndTheFolderOpenTheirTargetsAndTheDialogStaysOpen)
{
    about.show();
    const QString folder = QStringLiteral("/home/user/.local/share/tovi/");
    about.SetDataFolder(folder);
    // The parts that are not links are tapped first, while the list is still empty, so a stray
    // opening is noticed before the real links add their entries.
    for (const int id : {kCtlAboutText, kBitmapMakerLogo, kBitmapProductLogo, kCtlTitle})
        Tap(*Static(id));
    EXPECT_TRUE(opened.empty());
    Tap(*Static(kCtlAboutEmail));
    Tap(*Static(kCtlAboutWeb));
    // Mouse events of a scrolling text field arrive at its viewport, not at the field itself.
    Tap(*Folder()->viewport());
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("mailto:") + LoadString(str::AboutEmail)));
    EXPECT_EQ(opened[1], QUrl(LoadString(str::AboutWeb)));
    EXPECT_EQ(opened[0].scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(opened[2], QUrl::fromLocalFile(folder)) << "the data folder opens on a tap";
    EXPECT_TRUE(about.isVisible());
    // Shows that the dialog was still usable after the three taps, and that its button is what
    // closes it.
    EXPECT_TRUE(PressButton(about, QString::number(str::Close)));
    EXPECT_FALSE(about.isVisible());
}

TEST_F(AboutTest, ShowsTheWholeDataFolderWrappedAndSelectable)
{
    about.resize(480, 640);
    about.show();
    const QString shortPath = QStringLiteral("/home/user/.local/share/tovi/");
    // Three hundred letters without a space or slash: in a dialog 480 wide this fits on one line
    // no more, and it can be wrapped only in the middle of the name.
    const QString longPath
        = QStringLiteral("/home/") + QString(300, QLatin1Char('x')) + QStringLiteral("/share/tovi/");
    // The long path comes last, because the layout checks after the loop look at the text that is
    // then shown.
    for (const QString& folder : {shortPath, longPath}) {
        about.SetDataFolder(folder);
        QPlainTextEdit* shown = Folder();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->toPlainText(), QStringLiteral("Данные: ") + folder) << "in full";
        EXPECT_TRUE(shown->isReadOnly());
        EXPECT_TRUE(shown->textInteractionFlags() & Qt::TextSelectableByMouse);
        QTextCursor all = shown->textCursor();
        // A selection across paragraphs would contain separator characters. Equality with the
        // plain path therefore shows that the wrapping adds nothing to what is copied.
        all.select(QTextCursor::Document);
        EXPECT_EQ(all.selectedText(), QStringLiteral("Данные: ") + folder) << "what is copied is the path";
    }
    const QTextLayout* layout = Folder()->document()->firstBlock().layout();
    ASSERT_NE(layout, nullptr);
    // The text is a single paragraph, so the lines counted here are those made by wrapping.
    EXPECT_GT(layout->lineCount(), 1) << "a long path is wrapped, not cut";
    for (int i = 0; i < layout->lineCount(); ++i)
        EXPECT_LE(layout->lineAt(i).naturalTextWidth(), Folder()->viewport()->width() + 1) << i;
    EXPECT_EQ(about.DataFolder(), longPath);

    // Selecting part of the path with a drag opens nothing.
    QWidget* viewport = Folder()->viewport();
    const QPointF from(2, 4);
    const QPointF to(viewport->width() - 2, 4);
    // The three events carry the button states of a real drag: the left button pressed, held
    // during the move, and no longer held at the release.
    QMouseEvent press(QEvent::MouseButtonPress, from, viewport->mapToGlobal(from), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QMouseEvent move(
        QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, to, viewport->mapToGlobal(to), Qt::LeftButton,
        Qt::NoButton, Qt::NoModifier);
    for (QMouseEvent* event : {&press, &move, &release})
        QApplication::sendEvent(viewport, event);
    // Proves that the drag reached the text. Without it the empty list below could just mean that
    // the events had missed.
    EXPECT_TRUE(Folder()->textCursor().hasSelection());
    EXPECT_TRUE(opened.empty());
}

} // namespace
} // namespace tovi
