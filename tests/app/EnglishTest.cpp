// The interface in English: every window, dialog, message box, tile text and banner of the program
// shows no Russian text of its own, chosen by --lang or by the setting, and Russian stays without
// either. Each is a row of a table: a new one is caught by adding its row.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "app/CAboutDlg.h"
#include "app/CHelpDlg.h"
#include "dialogs/CCameraDlg.h"
#include "dialogs/CGroupDlg.h"
#include "dialogs/CPasswordDlg.h"
#include "dialogs/CSettingsDlg.h"
#include "dialogs/CTemplateDlg.h"
#include "dialogs/CViewSettingsDlg.h"
#include "platform/image/DrawingSurface.h"
#include "platform/system/ExtensionSettings.h"
#include "platform/ui/ErrorText.h"
#include "platform/ui/Language.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRun.h"
#include "platform/ui/StringTable.h"
#include "res/StringTable.h"
#include "store/CameraTable.h"
#include "tests/support/CToviDlgProbe.h"
#include "tests/support/TestPaths.h"
#include "tests/support/store/TempDir.h"
#include "treewnd/CToviDlg.h"
#include "treewnd/CameraTreeWidget.h"
#include "viewer/CViewerDlg.h"
#include "viewer/ViewerOwner.h"

namespace tovi::test {
namespace {

// Matches a single character from U+0400 to U+04FF, the Cyrillic block, so a text that is only
// partly translated fails as well as one left wholly in Russian.
const QRegularExpression kCyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));

// Ends the folder with a slash because the help dialog appends the page's name to the folder text
// as it stands; without the slash the two names would run together.
QString BinFolder()
{
    return QString::fromStdString(BinDir().string()) + QLatin1Char('/');
}

/// Every text a window shows of its own: title, labels, buttons, menus, list headers, the page.
QStringList ShownTexts(const QWidget& window)
{
    // findChildren searches the whole tree below the window, not just its direct children, so
    // widgets inside nested panels are collected too, whether they are visible at that moment or
    // not.
    QStringList texts{window.windowTitle()};
    for (const QLabel* label : window.findChildren<QLabel*>())
        texts << label->text();
    // A button that shows only a picture has an empty text, and its tooltip is then the only
    // wording to check.
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
        texts << button->text() << button->toolTip();
    // An action with no tooltip of its own returns one made from its text, so one untranslated
    // menu entry can be reported twice.
    for (const QAction* action : window.findChildren<QAction*>())
        texts << action->text() << action->toolTip();
    // Only the header captions are read. The rows are left out, so a name typed by the user in
    // Russian does not count as a text of the interface.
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

/// A language's name in the language list is its own ("Русский"), whatever the interface's.
bool IsLanguageName(const QString& text)
{
    // The whole text has to equal a language's display name. A sentence that merely contains such
    // a name gets no exemption and is still searched for Cyrillic letters.
    for (const LanguageChoice& language : Languages())
        if (text == QString::fromUtf16(language.displayName))
            return true;
    return false;
}

// Reports each offending text with the window's name and goes on, so one run lists all that are
// left to translate. It also requires at least one non-empty text: a window whose widgets were not
// found would otherwise pass with nothing checked.
void ExpectNoRussian(const QWidget& window, const char* name)
{
    int shown = 0;
    for (const QString& text : ShownTexts(window)) {
        // Counted before the language-name exemption, so a window whose sole text is a language
        // name still counts as showing something.
        shown += text.isEmpty() ? 0 : 1;
        if (IsLanguageName(text))
            continue;
        EXPECT_FALSE(text.contains(kCyrillic)) << name << ": " << text.toStdString();
    }
    EXPECT_GT(shown, 0) << name;
}

// The chosen language is state of the whole process, so each test here starts by switching to
// English and ends by switching back to Russian, which tests that compare Russian texts rely on.
class EnglishTest : public ::testing::Test {
protected:
    // If the English texts cannot be loaded, the fatal assertion keeps the test's body from
    // running, while TearDown still runs and puts Russian back.
    void SetUp() override { ASSERT_TRUE(SetLanguage(QStringLiteral("en"), BinFolder())); }
    void TearDown() override { SetLanguage(QStringLiteral("ru"), BinFolder()); }
};

TEST_F(EnglishTest, EveryDialogShowsItsTextsInEnglish)
{
    TempDir folder;
    const CameraTable cameras;
    // The dialogs are created in the body, after SetUp has switched the language, so texts filled
    // in by a constructor are already the English ones. A new dialog is covered by adding one line
    // here.
    std::vector<std::pair<const char*, std::unique_ptr<QDialog>>> dialogs;
    dialogs.emplace_back("CCameraDlg", std::make_unique<CCameraDlg>(nullptr, cameras, false, folder.Path()));
    dialogs.emplace_back("CGroupDlg", std::make_unique<CGroupDlg>(nullptr));
    dialogs.emplace_back("CTemplateDlg", std::make_unique<CTemplateDlg>(nullptr, BinDir()));
    dialogs.emplace_back("CSettingsDlg", std::make_unique<CSettingsDlg>(nullptr));
    ExtensionSettings viewSettings;
    dialogs.emplace_back("CViewSettingsDlg", std::make_unique<CViewSettingsDlg>(nullptr, &viewSettings));
    dialogs.emplace_back("CPasswordDlg", std::make_unique<CPasswordDlg>(nullptr));
    dialogs.emplace_back("CAboutDlg", std::make_unique<CAboutDlg>(nullptr));
    dialogs.emplace_back("CHelpDlg", std::make_unique<CHelpDlg>(nullptr, BinFolder()));
    for (auto& [name, dialog] : dialogs) {
        // The checks run inside the handler. Without this flag a dialog that never opened would
        // pass, since no expectation would have been evaluated for it.
        bool shown = false;
        // The structured binding is copied into a capture of its own, which does not depend on the
        // compiler accepting a direct capture of a binding. The handler lives for one pass of the
        // loop, so it sees one dialog.
        ScopedModalHandler handler([&, name = name](QDialog& d) {
            shown = true;
            ExpectNoRussian(d, name);
            d.reject();
        });
        RunModal(*dialog);
        EXPECT_TRUE(shown) << name;
    }
}

TEST_F(EnglishTest, TheTreeWindowTakesTheLanguageFromTheCommandLineOrTheSetting)
{
    // Undoes the English set by SetUp. From here on, English can come only from the window's own
    // start-up, which is what the cases examine.
    SetLanguage(QStringLiteral("ru"), BinFolder());
    struct Case {
        const char* name;
        const char* commandLine;
        const char* setting; // nullptr: none
        bool english;
    };
    // The cases fix the precedence. With "ru" on the command line and "en" in the setting the
    // result is Russian, so the command line wins; an empty command line lets the setting decide;
    // with neither, or with the unknown "de", the language is Russian.
    for (const Case& c : {Case{"command line", "en", nullptr, true}, Case{"setting", "", "en", true},
             Case{"command line over the setting", "ru", "en", false}, Case{"neither", "", nullptr, false},
             Case{"an unknown setting", "", "de", false}}) {
        TempDir dir;
        // The setting has to be stored before the window starts up. The file lies in the same
        // temporary folder that env.folder names below, which is how the window comes to find it.
        if (c.setting) {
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
        // Checked apart from the texts, so that a wrong choice of language can be told from a
        // right choice with a missing translation.
        EXPECT_EQ(CurrentLanguage(), QLatin1String(c.english ? "en" : "ru")) << c.name;
        if (c.english) {
            ExpectNoRussian(window, c.name);
            // The action is found by its object name, which is the command's number as text.
            // Comparing the exact word shows that a translation was made, where the absence of
            // Cyrillic alone would also accept a wrong Latin text.
            auto* exit = window.findChild<QAction*>(QString::number(kCmdExit));
            ASSERT_NE(exit, nullptr);
            EXPECT_EQ(exit->text(), QStringLiteral("Exit"));
        } else {
            EXPECT_EQ(window.findChild<QAction*>(QString::number(kCmdExit))->text(), QStringLiteral("Выход"));
        }
        window.DestroyWindow();
        // The window has changed the language for the whole process. Without this reset the
        // English of the "setting" case would still be in force when the next case begins.
        SetLanguage(QStringLiteral("ru"), BinFolder());
    }
}

// The viewer on one camera and on a group's grid (its title counts the cameras left out): the
// buttons' tooltips with their keys, the bars, the list.
TEST_F(EnglishTest, TheViewerShowsItsTextsInEnglish)
{
    TempDir folder;
    CameraTable cameras;
    std::vector<std::int32_t> group;
    // Seventeen cameras are more than one page of the grid holds, which gives the "page 1 of 2"
    // expected below. Their addresses all point at the local machine, so the viewer contacts no
    // other host.
    for (int i = 0; i < 17; ++i) {
        const std::u16string name = u"Camera " + QString::number(i + 1).toStdU16String();
        // The value returned by Append is what the group is made of, and ShowGroup later takes
        // that list to find its cameras.
        group.push_back(cameras.Append(CameraRecord::Camera(name, u"127.0.0.1:9", u"snap.jpg", u"", u"")));
    }
    std::int32_t current = 0;
    std::array<std::int32_t, 3> layout{0, 1, 2};
    const ViewerOwner owner{cameras, current, layout, QString::fromStdString(folder.Folder())};
    // Each pass builds a new viewer over the same cameras: first on the current camera, then on
    // the group, which has to be chosen before the modal run starts.
    for (const bool grid : {false, true}) {
        ViewerEnvironment env;
        env.stopWaitMs = 10;
        CViewerDlg viewer(owner, nullptr, env);
        if (grid)
            viewer.ShowGroup(QStringLiteral("Yard"), group);
        bool shown = false;
        ScopedModalHandler handler([&](QDialog& d) {
            shown = true;
            ExpectNoRussian(d, grid ? "CViewerDlg on a group" : "CViewerDlg");
            if (grid) {
                EXPECT_TRUE(d.windowTitle().contains(QStringLiteral("page 1 of 2")))
                    << d.windowTitle().toStdString();
            }
            d.reject();
        });
        RunModal(viewer);
        EXPECT_TRUE(shown);
    }
}

// The tree window's hint on an empty tree is drawn, not a widget: its text is checked here.
TEST_F(EnglishTest, TheEmptyTreesHintIsEnglish)
{
    TempDir dir;
    TreeWindowEnvironment env;
    env.folder = QString::fromStdString(dir.Folder());
    env.shareFolder = BinFolder();
    env.handleSignals = false;
    // SetUp has already chosen English, but the window picks the language again when it starts.
    // With nothing given here and no setting it would go back to Russian.
    env.language = QStringLiteral("en");
    CToviDlg window(env);
    ASSERT_TRUE(window.OnInitDialog());
    EXPECT_EQ(CToviDlgProbe::Tree(window).Hint(), QStringLiteral("To add a camera, press Ctrl+N"));
    window.DestroyWindow();
}

// The text is a function, so it is built when its case runs, and the type is passed on to
// ShowMessageBox. The first field only names the case in a failure.
struct MessageCase {
    const char* what;
    std::function<QString()> text;
    int type;
};

/// Every message box the program shows, each as the real box: its text, its buttons, its caption.
TEST_F(EnglishTest, EveryMessageBoxIsEnglish)
{
    // The path is all Latin letters, so a Cyrillic letter found in a message must come from the
    // message itself.
    const QString file = QStringLiteral("/data/Tovi.cdb");
    const std::vector<MessageCase> cases{
        {"wrong password", [] { return LoadString(str::WrongPassword); }, MB_ICONHAND},
        {"nothing to edit", [] { return LoadString(str::NoItemToEdit); }, MB_ICONHAND},
        {"delete?", [] { return LoadString(str::ConfirmDelete); }, MB_YESNO_QUESTION},
        {"no camera name", [] { return LoadString(str::NoCameraName); }, MB_OK},
        {"no camera address", [] { return LoadString(str::NoCameraAddress); }, MB_OK},
        {"no group name", [] { return LoadString(str::NoGroupName); }, MB_OK},
        {"name taken", [] { return FormatString(str::NameNotUnique, {u"Yard"}); }, MB_ICONHAND},
        {"address taken", [] { return FormatString(str::AddressNotUnique, {u"10.0.0.1"}); }, MB_ICONHAND},
        {"too long", [] { return TooLongMessage(15); }, MB_ICONEXCLAMATION},
        {"disk full",
            [&] { return WriteFailedText(file, std::make_error_code(std::errc::no_space_on_device)); },
            MB_ICONHAND},
        {"read-only",
            [&] { return WriteFailedText(file, std::make_error_code(std::errc::read_only_file_system)); },
            MB_ICONHAND},
        {"no permission",
            [&] { return WriteFailedText(file, std::make_error_code(std::errc::permission_denied)); },
            MB_ICONHAND},
        {"folder in place",
            [&] { return WriteFailedText(file, std::make_error_code(std::errc::is_a_directory)); },
            MB_ICONHAND},
        {"i/o error", [&] { return WriteFailedText(file, std::make_error_code(std::errc::io_error)); },
            MB_ICONHAND},
    };
    // An empty handler makes ShowMessageBox open the real box instead of handing the message to a
    // test's handler. The earlier handler is kept and put back after the loop.
    const MessageHandler previous = SetMessageHandler({});
    for (const MessageCase& c : cases) {
        const QString text = c.text();
        QStringList shown;
        // Must be queued before ShowMessageBox, which does not return until the box is closed. The
        // timer fires inside the box's own event loop, when the box is the active modal widget;
        // the references it captures stay valid because the loop's body is still waiting there.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr) << c.what;
            shown << box->windowTitle() << box->text();
            for (const QAbstractButton* button : box->buttons())
                shown << button->text();
            // Closes the box so that ShowMessageBox returns. The answer is not used, so for the
            // yes/no question too it does not matter which button comes first.
            box->buttons().front()->click();
        });
        ShowMessageBox(nullptr, text, c.type);
        // The title is entry 0, the text entry 1 and the buttons follow, so three entries mean at
        // least one button. This also stops the test before shown[1] is read if the timer found no
        // box and left the list empty.
        ASSERT_GE(shown.size(), 3) << c.what;
        EXPECT_EQ(shown[1], text) << c.what;
        for (const QString& part : shown)
            EXPECT_FALSE(part.contains(kCyrillic)) << c.what << ": " << part.toStdString();
    }
    SetMessageHandler(previous);
}

/// The texts a tile shows over its picture and the banners over its bottom edge, by the string
/// table's numbers the worker and the viewer use, drawn by the code that draws them.
TEST_F(EnglishTest, EveryTileTextAndBannerIsEnglishAndDrawn)
{
    struct TileText {
        const char* what;
        QString text;
        bool banner;
    };
    // The texts are loaded while the table is built, inside the body, so they are in English.
    // Where a reason is put into a status line, as with 401 and the bad login text, searching the
    // finished string checks the frame and the reason together.
    const std::vector<TileText> texts{
        {"no temporary folder", LoadString(str::NoTempFolder), false},
        {"certificate changed", LoadString(str::CertificateChanged), false},
        {"certificate expired", LoadString(str::CertificateExpired), false},
        {"certificate for another name", LoadString(str::CertificateOtherName), false},
        {"certificate from an unknown authority", LoadString(str::CertificateUnknownAuthority), false},
        {"no secure connection", LoadString(str::CertificateOther), false},
        {"no connection", FormatString(str::NoConnection, {u"0:42"}), true},
        {"picture age", FormatString(str::PictureAge, {u"0:12"}), true},
        {"bad login", FormatString(str::HttpStatusText, {401, LoadString(str::BadLogin)}), true},
        {"no such resource", FormatString(str::HttpStatusText, {404, LoadString(str::NoSuchResource)}), true},
        {"camera error", FormatString(str::HttpStatusText, {500, LoadString(str::CameraError)}), true},
        {"another status", FormatString(str::HttpStatus, {418}), true},
        {"not a JPEG", LoadString(str::NotJpeg), true},
        {"redirect loop", LoadString(str::RedirectLoop), true},
        {"transfer broken", LoadString(str::TransferBroken), true},
        {"frame saved", FormatString(str::FrameSaved, {u"Gate_14-5-9_2007113.jpg"}), true},
        {"no frame yet", LoadString(str::NoFrameYet), true},
        {"frames saved", FormatString(str::FramesSaved, {12, u"/data/"}), true},
    };
    const QRect tile(0, 0, 640, 120);
    for (const TileText& t : texts) {
        EXPECT_FALSE(t.text.isEmpty()) << t.what;
        EXPECT_FALSE(t.text.contains(kCyrillic)) << t.what << ": " << t.text.toStdString();
        // A new surface for each text keeps the letters of one from being counted for the next.
        DrawingSurface surface(tile.size());
        if (t.banner)
            surface.DrawBanner(tile, t.text);
        else
            surface.DrawTileText(tile, t.text, true);
        const QImage drawn = surface.Copy();
        // Counts the pixels with a grey value above 200 as parts of letters. More than 20 of the
        // 76800 pixels of a 640 by 120 tile must be that bright, which a call that draws nothing
        // on a dark ground does not reach.
        int white = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                white += qGray(drawn.pixel(x, y)) > 200 ? 1 : 0;
        EXPECT_GT(white, 20) << t.what << ": no letters drawn";
    }
}

} // namespace
} // namespace tovi::test
