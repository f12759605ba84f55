/*
 * Runs dialogs built on CDialogFrame through scripted modal sessions and checks what they share:
 * control ids, soft keys, size and place, the header line, focus order and the ways to end. A test
 * installs a ScopedModalHandler first and then calls RunModal; the handler gets the open dialog,
 * sends it keys and clicks, and inspects it, while RunModal's return value tells how the dialog
 * ended. Cases() feeds the Frame tests with one entry per dialog class, and smaller case tables
 * drive the field width and focused key tests. CDialogFrameProbe gives access to layout details
 * such as the header line's position and the title font.
 */
#include <algorithm>
#include <memory>

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "dialogs/CCameraDlg.h"
#include "dialogs/CDialogFrame.h"
#include "dialogs/CGroupDlg.h"
#include "dialogs/CPasswordDlg.h"
#include "dialogs/CSettingsDlg.h"
#include "dialogs/CSoftKeyBar.h"
#include "dialogs/CTemplateDlg.h"
#include "store/CameraTable.h"
#include "tests/dialogs/DialogTestKit.h"
#include "tests/support/CDialogFrameProbe.h"
#include "tests/support/WaitFor.h"
#include "tests/support/store/TempDir.h"

namespace tovi {
namespace {

using test::Control;

// One dialog class under test. A dialog added to Cases() goes through all the Frame tests, so its
// entry has to describe it fully.
struct FrameCase {
    // Serves twice: as the objectName the dialog must carry and as the suffix of the test's name,
    // so it has to be unique and hold only characters that GoogleTest accepts there.
    const char* name;
    // One signature for constructors that differ; a case that needs no folder ignores that
    // argument.
    std::function<std::unique_ptr<CDialogFrame>(QWidget* parent, const std::filesystem::path& folder)> make;
    const char16_t* title; // the title static's text, or the caption of a dialog without one
    // True for a dialog without kCtlTitle: it keeps its template size, and has no header line and
    // no bold font. The tests branch on this flag.
    bool small;
    // Also the set of widgets that Tab may visit before the soft keys, so a focusable control left
    // out here fails the Tab test.
    std::vector<int> ids; // the template's controls with ids
};

// The table is static, so the reference stays valid however long a camera dialog holds on to it.
const CameraTable& EmptyTable()
{
    static const CameraTable table;
    return table;
}

std::vector<FrameCase> Cases()
{
    return {
        {"CCameraDlg",
            [](QWidget* p, const std::filesystem::path& f) {
                return std::make_unique<CCameraDlg>(p, EmptyTable(), false, f);
            },
            u"Добавить камеру", false,
            {kCtlName, kCtlAddress, kCtlUser, kCtlPassword, kCtlJpegPath, kCtlTemplateButton, kCtlTurn,
                kCtlMirror, kCtlTitle}},
        {"CGroupDlg", [](QWidget* p, const std::filesystem::path&) { return std::make_unique<CGroupDlg>(p); },
            u"Добавить группу камер", false, {kCtlName, kCtlAddToRoot, kCtlTitle}},
        {"CTemplateDlg",
            [](QWidget* p, const std::filesystem::path& f) { return std::make_unique<CTemplateDlg>(p, f); },
            u"Шаблоны", false, {kCtlTemplateList, kCtlTitle, kCtlTemplateHint}},
        {"CSettingsDlg",
            [](QWidget* p, const std::filesystem::path& f) {
                auto dialog = std::make_unique<CSettingsDlg>(p);
                // A file that cannot be written, so that "Ок" would refuse to close.
                dialog->SetSettingsFile(f / "missing-folder" / "Tovi.pdb");
                return dialog;
            },
            u"Настройки", false,
            {kCtlUsePassword, kCtlTopLeftCamera, kCtlTopRightCamera, kCtlBottomCamera, kCtlTitle}},
        {"CPasswordDlg",
            [](QWidget* p, const std::filesystem::path&) { return std::make_unique<CPasswordDlg>(p); },
            u"Пароль", true, {kCtlPassword}},
    };
}

// Makes a fresh dialog over a shown tree window for each test. The dialog is not run by SetUp; a
// test does that through Run.
class Frame : public ::testing::TestWithParam<FrameCase> {
protected:
    void SetUp() override
    {
        // A fixed place and size to compare with: x runs from 100 to 579 and y from 60 to 699, so
        // QRect::center() gives (339, 379).
        m_treeWindow.setGeometry(100, 60, 480, 640);
        m_treeWindow.show();
        m_pDialog = GetParam().make(&m_treeWindow, m_folder.Path());
    }

    // Runs m_pDialog modally with script as its user and returns the dialog's result. The handler
    // lives for this call only, so a test can call Run again with another script.
    int Run(const std::function<void(CDialogFrame&)>& script)
    {
        // The cast holds because the dialog run here is m_pDialog, which is a CDialogFrame.
        ScopedModalHandler handler([&](QDialog& d) { script(static_cast<CDialogFrame&>(d)); });
        return RunModal(*m_pDialog);
    }

    test::TempDir m_folder;
    QWidget m_treeWindow;
    // Declared after the folder and the tree window, so it is destroyed before them. A Qt parent
    // deletes the children it still has, and the unique_ptr would then delete the dialog a second
    // time.
    std::unique_ptr<CDialogFrame> m_pDialog;
    // Installed for the whole test, so a message box raised by any of its runs is recorded here.
    test::MessageLog m_log;
};

TEST_P(Frame, ControlsCarryTheirIdsAndTheBarItsKeys)
{
    // GetParam() is static, so a script can call it without capturing the fixture.
    Run([](CDialogFrame& d) {
        EXPECT_EQ(d.objectName(), QString::fromLatin1(GetParam().name));
        for (int id : GetParam().ids)
            EXPECT_NE(FindControl<QWidget>(d, id), nullptr) << id;
        // Compares two truth values: the title control must exist exactly when the dialog is not
        // small.
        EXPECT_EQ(FindControl<QWidget>(d, kCtlTitle) != nullptr, !GetParam().small);
        auto& bar = Control<QWidget>(d, kMenuBarOkCancel);
        auto keys = bar.findChildren<QPushButton*>();
        // findChildren returns the keys in child order, which need not be their order on the
        // screen. Sorting by x makes keys[0] the left one.
        std::sort(keys.begin(), keys.end(), [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
        // The indexing below needs both keys. A failed ASSERT leaves only this lambda, not the
        // test around it.
        ASSERT_EQ(keys.size(), 2);
        EXPECT_EQ(keys[0]->objectName(), QString::number(str::Ok));
        EXPECT_EQ(keys[0]->text(), QStringLiteral("Ок"));
        EXPECT_EQ(keys[1]->objectName(), QString::number(str::Cancel));
        EXPECT_EQ(keys[1]->text(), QStringLiteral("Отмена"));
        // Desktop push buttons: framed, "Ок" the default; Tab reaches them, a tap leaves the
        // focus where it was.
        for (QPushButton* key : keys) {
            EXPECT_FALSE(key->isFlat()) << key->objectName().toStdString();
            EXPECT_EQ(key->focusPolicy(), Qt::TabFocus) << key->objectName().toStdString();
        }
        EXPECT_TRUE(keys[0]->isDefault());
        EXPECT_FALSE(keys[1]->isDefault());
        // The bar lies along the bottom edge, across the whole width.
        EXPECT_EQ(bar.geometry().bottom(), d.height() - 1);
        EXPECT_EQ(bar.width(), d.width());
        test::PressSoftKey(d, str::Cancel);
    });
}

TEST_P(Frame, SizedToItsRowsOverTheCallerOrSmallWithItsCaption)
{
    const QRect tree = m_treeWindow.geometry();
    Run([&](CDialogFrame& d) {
        EXPECT_EQ(d.windowTitle(), QString::fromUtf16(GetParam().title));
        // A desktop dialog's buttons: close only.
        const Qt::WindowFlags flags = d.windowFlags();
        EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowContextHelpButtonHint));
        // One pixel of tolerance, as QRect::center() rounds to whole pixels: two centred
        // rectangles, one of odd and one of even width, can differ by one.
        EXPECT_LE(std::abs(d.geometry().center().x() - tree.center().x()), 1);
        EXPECT_LE(std::abs(d.geometry().center().y() - tree.center().y()), 1);
        if (!GetParam().small) {
            EXPECT_FALSE(CDialogFrameProbe::KeepsTemplateSize(d));
            // As wide as the tree window, as tall as its rows and keys; never smaller than
            // that, and still resizable.
            EXPECT_EQ(d.width(), tree.width());
            EXPECT_LT(d.height(), tree.height());
            EXPECT_EQ(d.minimumHeight(), d.height());
            // The template's height is in dialog units and is mapped to pixels before comparing.
            // It is a lower bound only; the rows may take more.
            EXPECT_GE(d.height(), CDialogFrameProbe::Units(d).Y(CDialogFrameProbe::TemplateSize(d).height()));
            EXPECT_LT(d.minimumWidth(), d.maximumWidth());
            EXPECT_LT(d.minimumHeight(), d.maximumHeight());
            // Direct children only, because their geometry is in the dialog's coordinates; that of
            // deeper widgets is relative to their own parent.
            for (QWidget* child : d.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (!child->isVisible())
                    continue;
                EXPECT_TRUE(d.rect().contains(child->geometry())) << child->objectName().toStdString();
            }
            return;
        }
        EXPECT_TRUE(CDialogFrameProbe::KeepsTemplateSize(d));
        // The small template's client size, 116 by 33 dialog units, in pixels. The width must
        // match it exactly, while the height must exceed it and stay below 320, half of the tree
        // window's 640.
        const QSize client = CDialogFrameProbe::Units(d).Map(QSize(116, 33));
        EXPECT_EQ(d.width(), client.width());
        EXPECT_GT(d.height(), client.height());
        EXPECT_LT(d.height(), tree.height() / 2);
        EXPECT_LE(std::abs(d.geometry().center().x() - tree.center().x()), 1);
        EXPECT_LE(std::abs(d.geometry().center().y() - tree.center().y()), 1);
    });
}

// The three ways to dismiss a dialog must all give IDCANCEL and raise no message, even when its
// contents could not be accepted.
TEST_P(Frame, CancelEscapeAndCloseEndWithoutChecks)
{
    const std::vector<std::function<void(CDialogFrame&)>> endings{
        [](CDialogFrame& d) { test::PressSoftKey(d, str::Cancel); },
        [](CDialogFrame& d) { test::PressKey(d, Qt::Key_Escape); },
        [](CDialogFrame& d) { d.close(); },
    };
    for (const auto& end : endings) {
        // Each ending gets a new dialog, since the one before it has already been closed. The
        // first round replaces the dialog from SetUp.
        m_pDialog = GetParam().make(&m_treeWindow, m_folder.Path());
        bool closed = false;
        EXPECT_EQ(Run([&](CDialogFrame& d) {
            end(d);
            // Read inside the script, so it shows that the ending itself hid the dialog and not
            // something RunModal did afterwards.
            closed = !d.isVisible();
        }),
            IDCANCEL);
        EXPECT_TRUE(closed);
    }
    // The log has collected the messages of all three runs.
    EXPECT_TRUE(m_log.shown.empty());
}

TEST_P(Frame, OneBoldTitleFontHoweverOftenPaintedAndTheLineUnderTheTitle)
{
    // The font is made at the first paint, so before the dialog is shown there must be none.
    EXPECT_EQ(CDialogFrameProbe::BoldTitleFont(*m_pDialog), nullptr);
    Run([](CDialogFrame& d) {
        // grab() renders the widget, so each call forces a paint.
        QImage image = d.grab().toImage();
        // The font made at the first paint is the one every later paint uses.
        const QFont* first = CDialogFrameProbe::BoldTitleFont(d);
        // Nine more paints, ten grabs in all. The pointer taken after the first must still be the
        // current one, which a font made anew per paint would break.
        for (int i = 0; i < 9; ++i)
            image = d.grab().toImage();
        if (GetParam().small) {
            // No title, so neither a bold font nor a header line.
            EXPECT_EQ(CDialogFrameProbe::BoldTitleFont(d), nullptr);
            EXPECT_EQ(CDialogFrameProbe::HeaderLineY(d), -1);
            return;
        }
        ASSERT_NE(CDialogFrameProbe::BoldTitleFont(d), nullptr);
        // Compares addresses, not font values: an equal font in another object would fail here.
        EXPECT_EQ(CDialogFrameProbe::BoldTitleFont(d), first);
        auto& title = Control<QLabel>(d, kCtlTitle);
        EXPECT_TRUE(title.font().bold());
        EXPECT_EQ(title.font(), *CDialogFrameProbe::BoldTitleFont(d));

        const int y = CDialogFrameProbe::HeaderLineY(d);
        EXPECT_GT(y, title.geometry().bottom());
        // The title stands above the line, and the hint's place is not checked. The other controls
        // must start below it.
        for (int id : GetParam().ids) {
            if (id != kCtlTitle && id != kCtlTemplateHint) {
                EXPECT_LT(y, FindControl<QWidget>(d, id)->geometry().top()) << id;
            }
        }
        // The grabbed image is in device pixels, while y and the widths are in logical ones. With
        // a ratio of 2, the client point (240, 30) is image pixel (480, 60).
        const qreal ratio = image.devicePixelRatio();
        const auto at = [&](int x, int py) {
            return QColor(image.pixel(static_cast<int>(x * ratio), static_cast<int>(py * ratio)));
        };
        // Both edges and the middle, to show that the line runs across the full client width.
        for (int x : {0, d.width() / 2, d.width() - 1})
            EXPECT_EQ(at(x, y), QColor(Qt::black)) << x;
        // Two pixels further down the colour has changed, so the black found above is a thin line
        // and not a filled area.
        EXPECT_NE(at(d.width() / 2, y + 2), QColor(Qt::black));
        test::PressSoftKey(d, str::Cancel);
    });
}

TEST_P(Frame, TabGoesThroughTheControlsThenTheKeysAndShowsTheFocus)
{
    Run([](CDialogFrame& d) {
        // Focus is drawn in the active window only.
        d.activateWindow();
        // Activation comes from the window system some time after the request, so the test waits
        // for it. Without it the focus would not be drawn and the picture comparison at the end
        // would mean nothing.
        ASSERT_TRUE(test::WaitFor([&] { return QApplication::activeWindow() == &d; }));
        auto& ok = Control<QPushButton>(d, str::Ok);
        auto& cancel = Control<QPushButton>(d, str::Cancel);
        QWidget* first = d.focusWidget();
        ASSERT_NE(first, nullptr);
        EXPECT_NE(first, &ok);
        EXPECT_NE(first, &cancel);
        // Taken while the focus is on a template control, as the picture of "Ок" without focus to
        // compare with later.
        const QImage unfocused = ok.grab().toImage();

        // Tab by Tab, as the user would: every template control that takes the focus, then the
        // keys left to right, then round to the first control again.
        std::vector<QWidget*> visited{first};
        // Stops when the focus is back at the first control, or after 12 presses if it never
        // returns. The size test lets the loop start, as the list then holds only first. For
        // CGroupDlg the list becomes name edit, check box, "Ок", "Отмена", name edit.
        for (int i = 0; i < 12 && (visited.size() == 1 || visited.back() != first); ++i) {
            test::PressKey(*d.focusWidget(), Qt::Key_Tab);
            visited.push_back(d.focusWidget());
        }
        // Keeps the unsigned size() - 3 below from wrapping round.
        ASSERT_GE(visited.size(), 3u);
        ASSERT_EQ(visited.back(), first);
        EXPECT_EQ(visited[visited.size() - 3], &ok);
        EXPECT_EQ(visited[visited.size() - 2], &cancel);
        // Covers the entries before the two keys and the closing return to first: with five
        // entries, indexes 0 and 1. Writing i + 3 on the left avoids an unsigned subtraction.
        for (std::size_t i = 0; i + 3 < visited.size(); ++i)
            EXPECT_TRUE(GetParam().ids.end()
                != std::find(GetParam().ids.begin(), GetParam().ids.end(), visited[i]->objectName().toInt()))
                << visited[i]->objectName().toStdString();

        // Focused by the keyboard, the key is drawn differently: its focus shows.
        while (d.focusWidget() != &ok)
            test::PressKey(*d.focusWidget(), Qt::Key_Tab);
        // Compares whole pictures, so any visible change counts; no particular focus style is
        // required.
        EXPECT_NE(ok.grab().toImage(), unfocused);
        test::PressSoftKey(d, str::Cancel);
    });
}

INSTANTIATE_TEST_SUITE_P(Dialogs, Frame, ::testing::ValuesIn(Cases()),
    [](const ::testing::TestParamInfo<FrameCase>& p) { return std::string(p.param.name); });

// Whether the whole of edit's text can be seen at once: with the cursor at its end, the first
// character is still at the left edge (an edit that is too narrow scrolls it away).
bool ShowsWhole(QLineEdit& edit)
{
    // Moving the cursor to the end makes the edit scroll until the cursor is visible, which pushes
    // the start out of view if the text does not fit. The cursor is left there.
    edit.setCursorPosition(static_cast<int>(edit.text().size()));
    const QRect contents = edit.contentsRect().marginsRemoved(edit.textMargins());
    // Asks which cursor position lies just inside the left edge. 0 means the first character is
    // still there; a scrolled text gives a higher number. An empty text counts as shown whole.
    return edit.cursorPositionAt(QPoint(contents.left() + 3, contents.center().y())) == 0;
}

// One text field, the dialog that holds it and the longest text to try in it.
struct WidthCase {
    const char* label;
    std::function<std::unique_ptr<CDialogFrame>(QWidget* parent, const std::filesystem::path& folder)> make;
    int id;
    const char16_t* text; // as long as the field takes, in wide letters
};

class FrameWidth : public ::testing::TestWithParam<WidthCase> { };

TEST_P(FrameWidth, LongestTextsShowWholeAndFieldsReachTheRightMargin)
{
    QWidget treeWindow;
    treeWindow.setGeometry(100, 60, 480, 640);
    treeWindow.show();
    test::TempDir folder;
    // Declared after the window and the folder it is given, so it is destroyed before both.
    const std::unique_ptr<CDialogFrame> dialog = GetParam().make(&treeWindow, folder.Path());
    // Set as the script's last check is done. Without it, a handler that was never called, or that
    // left early, could go unnoticed.
    bool checked = false;
    ScopedModalHandler handler([&](QDialog& d) {
        auto& frame = static_cast<CDialogFrame&>(d);
        auto& edit = Control<QLineEdit>(d, GetParam().id);
        test::TypeText(edit, QString::fromUtf16(GetParam().text));
        // Typing obeys the field's limits, so a sample longer than the field takes arrives cut
        // short and fails here.
        EXPECT_EQ(edit.text(), QString::fromUtf16(GetParam().text));
        EXPECT_TRUE(ShowsWhole(edit)) << edit.width();
        // The template's right margin of 3 units stays; the rest of the width is the field's
        // (or, for the JPEG path, the field's and then the "..." button's).
        const int margin = d.width() - CDialogFrameProbe::Units(frame).X(3);
        // The JPEG path shares its row with the template button, so there the button is what has
        // to reach the margin.
        const QWidget* rightmost
            = GetParam().id == kCtlJpegPath ? FindControl<QWidget>(d, kCtlTemplateButton) : &edit;
        ASSERT_NE(rightmost, nullptr);
        // Uses x + width because QRect::right() is one pixel less than the real edge.
        EXPECT_LE(std::abs(rightmost->geometry().x() + rightmost->geometry().width() - margin), 1);
        checked = true;
        test::PressSoftKey(d, str::Cancel);
    });
    RunModal(*dialog);
    EXPECT_TRUE(checked);
}

// Each sample fills its field, for example 15 characters for the camera name and 31 for the JPEG
// path. If a field's limit grows, its sample must grow too, or the test no longer covers the
// longest input.
INSTANTIATE_TEST_SUITE_P(Fields, FrameWidth,
    ::testing::Values(
        WidthCase{"GroupName",
            [](QWidget* p, const std::filesystem::path&) { return std::make_unique<CGroupDlg>(p); }, kCtlName,
            u"Офис на Шаболовке №21"},
        WidthCase{"CameraName",
            [](QWidget* p, const std::filesystem::path& f) {
                return std::make_unique<CCameraDlg>(p, EmptyTable(), false, f);
            },
            kCtlName, u"ШЛАГБАУМ СЕВЕР2"},
        WidthCase{"JpegPath",
            [](QWidget* p, const std::filesystem::path& f) {
                return std::make_unique<CCameraDlg>(p, EmptyTable(), false, f);
            },
            kCtlJpegPath, u"cgi-bin/viewer/video.jpg?res=HD"},
        WidthCase{"Address",
            [](QWidget* p, const std::filesystem::path& f) {
                return std::make_unique<CCameraDlg>(p, EmptyTable(), false, f);
            },
            kCtlAddress, u"camera-warehouse-north.local:65535"}),
    [](const ::testing::TestParamInfo<WidthCase>& p) { return std::string(p.param.label); });

TEST(FrameWidthLists, SettingsListsShareTheWidthAsTheLayoutsTiles)
{
    QWidget treeWindow;
    treeWindow.setGeometry(100, 60, 480, 640);
    treeWindow.show();
    CSettingsDlg dialog(&treeWindow);
    ScopedModalHandler handler([&](QDialog& d) {
        const QRect left = Control<QWidget>(d, kCtlTopLeftCamera).geometry();
        const QRect right = Control<QWidget>(d, kCtlTopRightCamera).geometry();
        const QRect bottom = Control<QWidget>(d, kCtlBottomCamera).geometry();
        // Two side by side above one as wide as both, the three across the dialog.
        EXPECT_EQ(left.left(), bottom.left());
        EXPECT_EQ(right.right(), bottom.right());
        EXPECT_LT(left.right(), right.left());
        // A width that does not divide evenly leaves one list a pixel wider.
        EXPECT_LE(std::abs(left.width() - right.width()), 1);
        // In a dialog 480 pixels wide this asks for more than 432.
        EXPECT_GT(bottom.width(), d.width() * 9 / 10);
        test::PressSoftKey(d, str::Cancel);
    });
    RunModal(dialog);
}

TEST(FrameWidthLists, TemplateColumnsShowTheirLongestTextsWhole)
{
    QWidget treeWindow;
    treeWindow.setGeometry(100, 60, 480, 640);
    treeWindow.show();
    test::TempDir folder;
    // Written before the picker is made, so the file is in place whenever the picker reads it. The
    // second record has the long texts that put the columns to the test.
    test::WriteTemplates(folder.Path(),
        {{u"Axis 2100", u"axis-cgi/jpg/image.cgi"},
            {u"Панасоник BL-C1 (ночной режим)", u"cgi-bin/viewer/video.jpg?res=HD"}});
    CTemplateDlg picker(&treeWindow, folder.Path());
    ScopedModalHandler handler([&](QDialog& d) {
        auto& list = Control<QTreeWidget>(d, kCtlTemplateList);
        // What the rows' texts need, as the list's own delegate measures them.
        QStyleOptionViewItem option;
        // Takes the font and style from the list's viewport, so the size hints are measured with
        // what the list draws with.
        option.initFrom(list.viewport());
        for (int column : {0, 1}) {
            for (int row = 0; row < list.topLevelItemCount(); ++row) {
                const QModelIndex index = list.model()->index(row, column);
                EXPECT_GE(
                    list.header()->sectionSize(column), list.itemDelegate()->sizeHint(option, index).width())
                    << row << ' ' << column;
            }
        }
        test::PressSoftKey(d, str::Cancel);
    });
    RunModal(picker);
}

TEST(FrameCover, WithoutParentItOpensOverTheGivenAreaAndTheLineStaysUnderTheTitle)
{
    // Wherever the dialog stands on the screen, its header line is at the same client y.
    std::vector<int> lines;
    // Two areas of equal size that differ only in their top, 40 and 300. A header line computed in
    // screen coordinates would come out differently for them.
    for (const QRect& area : {QRect(30, 40, 400, 500), QRect(30, 300, 400, 500)}) {
        test::MessageLog log;
        CGroupDlg dialog;
        // With no parent window to open over, this area takes its place. It has to be set before
        // RunModal shows the dialog.
        dialog.SetCoverArea(area);
        ScopedModalHandler handler([&](QDialog& d) {
            EXPECT_EQ(d.width(), area.width());
            EXPECT_LE(std::abs(d.geometry().center().y() - area.center().y()), 1);
            const QImage image = d.grab().toImage();
            const int y = CDialogFrameProbe::HeaderLineY(static_cast<CDialogFrame&>(d));
            const qreal ratio = image.devicePixelRatio();
            EXPECT_EQ(
                QColor(image.pixel(static_cast<int>(d.width() / 2 * ratio), static_cast<int>(y * ratio))),
                QColor(Qt::black));
            lines.push_back(y);
        });
        RunModal(dialog);
    }
    // One entry per area, which also proves that the script ran both times.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], lines[1]);
    EXPECT_LT(lines[0], 40);
}

TEST(FrameKeys, MenuBarsHoldTheirKeysInOrder)
{
    const auto okCancel = SoftKeysOf(kMenuBarOkCancel);
    ASSERT_EQ(okCancel.size(), 2u);
    EXPECT_EQ(okCancel[0].stringId, str::Ok);
    EXPECT_EQ(okCancel[0].command, IDOK);
    EXPECT_EQ(okCancel[1].stringId, str::Cancel);
    EXPECT_EQ(okCancel[1].command, IDCANCEL);
    // The lone close key sends IDCANCEL, the same command as the cancel key of the other bar.
    const auto close = SoftKeysOf(kMenuBarClose);
    ASSERT_EQ(close.size(), 1u);
    EXPECT_EQ(close[0].stringId, str::Close);
    EXPECT_EQ(close[0].command, IDCANCEL);

    QWidget host;
    // Declared after host, so it is destroyed first and takes itself off its parent; the other way
    // round host would try to delete an object on the stack.
    CSoftKeyBar bar(kMenuBarClose, &host);
    int command = 0;
    QObject::connect(&bar, &CSoftKeyBar::Command, [&](int c) { command = c; });
    auto* key = bar.findChild<QPushButton*>(QString::number(str::Close));
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->text(), QStringLiteral("Закрыть"));
    // click() emits the signal directly, so neither the bar nor its host has to be shown.
    key->click();
    EXPECT_EQ(command, IDCANCEL);
}

// Tabs first, then one key: with 3 tabs and Space, "Отмена" is pressed and the result must be
// IDCANCEL.
struct FocusedKeyCase {
    const char* label;
    int tabs; // Tab presses from the name edit
    int key;  // then this key
    int result;
};

class FrameFocusedKey : public ::testing::TestWithParam<FocusedKeyCase> { };

// The name edit and the check box come first; two Tabs reach "Ок", three "Отмена".
TEST_P(FrameFocusedKey, EnterAndSpacePressTheFocusedKey)
{
    test::MessageLog log;
    CGroupDlg dialog;
    ScopedModalHandler handler([](QDialog& d) {
        Control<QLineEdit>(d, kCtlName).setText(QStringLiteral("Склад"));
        for (int i = 0; i < GetParam().tabs; ++i)
            test::PressKey(*d.focusWidget(), Qt::Key_Tab);
        // Sent to whichever widget the Tabs have reached, as a keyboard would do, and not to the
        // dialog itself.
        test::PressKey(*d.focusWidget(), GetParam().key);
    });
    EXPECT_EQ(RunModal(dialog), GetParam().result);
    EXPECT_TRUE(log.shown.empty());
}

// Enter outside the keys acts as "Ок", the default, but on "Отмена" it presses that key instead.
// Escape cancels even with the focus on "Ок".
INSTANTIATE_TEST_SUITE_P(Keys, FrameFocusedKey,
    ::testing::Values(FocusedKeyCase{"EnterInTheEdit", 0, Qt::Key_Return, IDOK},
        FocusedKeyCase{"EnterOnTheCheckBox", 1, Qt::Key_Return, IDOK},
        FocusedKeyCase{"EnterOnOk", 2, Qt::Key_Return, IDOK},
        FocusedKeyCase{"EnterOnCancel", 3, Qt::Key_Return, IDCANCEL},
        FocusedKeyCase{"SpaceOnOk", 2, Qt::Key_Space, IDOK},
        FocusedKeyCase{"SpaceOnCancel", 3, Qt::Key_Space, IDCANCEL},
        FocusedKeyCase{"EscapeOnOk", 2, Qt::Key_Escape, IDCANCEL}),
    [](const ::testing::TestParamInfo<FocusedKeyCase>& p) { return std::string(p.param.label); });

TEST(FrameKeys, EnterActsAsOk)
{
    test::MessageLog log;
    CGroupDlg dialog;
    ScopedModalHandler handler([](QDialog& d) {
        auto& name = Control<QLineEdit>(d, kCtlName);
        name.setText(QStringLiteral("Склад"));
        test::PressKey(name, Qt::Key_Return);
    });
    EXPECT_EQ(RunModal(dialog), IDOK);
    // The name is read after the modal run has ended, so the dialog has to keep what was entered
    // once it is closed.
    EXPECT_EQ(dialog.Name(), QStringLiteral("Склад"));
}

} // namespace
} // namespace tovi
