/*
 * Runs the camera template picker on a temporary folder and checks what its list shows and which
 * path it hands back. A test writes template records or leaves the folder empty, shows the picker
 * modally, and lets a script tap rows, press keys or edit before a soft key closes it. The answer
 * rests on the selection mark, a single row that is separate from the highlighted rows and from
 * the current row. After the run the tests read the chosen path, and in some cases the mark
 * through a probe.
 */
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "dialogs/CTemplateDlg.h"
#include "tests/dialogs/DialogTestKit.h"
#include "tests/support/CTemplateDlgProbe.h"
#include "tests/support/store/TempDir.h"

namespace tovi {
namespace {

using test::Control;

// The right edge is halved in whole numbers and then reduced by 3: 200 gives 100 - 3 = 97, 201
// also halves to 100 and gives 97, and 7 gives 3 - 3 = 0.
TEST(TemplateDlg, ColumnWidthIsHalfTheRightEdgeLessThree)
{
    EXPECT_EQ(TemplateColumnWidth(200), 97);
    EXPECT_EQ(TemplateColumnWidth(201), 97);
    EXPECT_EQ(TemplateColumnWidth(7), 0);
}

class TemplateDlgTest : public ::testing::Test {
protected:
    // Runs the picker on the folder; script acts on the shown dialog and its list.
    int Run(CTemplateDlg& picker, const std::function<void(QDialog&, QTreeWidget&)>& script)
    {
        ScopedModalHandler handler([&](QDialog& d) { script(d, Control<QTreeWidget>(d, kCtlTemplateList)); });
        return RunModal(picker);
    }

    // visualItemRect answers in viewport coordinates, so the tap goes to the viewport and not to
    // the list, whose header and frame would shift the point.
    static void TapRow(QTreeWidget& list, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        test::Tap(*list.viewport(), list.visualItemRect(list.topLevelItem(row)).center(), modifiers);
    }

    test::TempDir m_folder;
};

// OK without a row still ends with IDOK. The result code alone does not say that a template was
// picked, so a caller has to look at HasChoice or test the path for being empty.
TEST_F(TemplateDlgTest, NoFileGivesAnEmptyListAndOkAnEmptyPath)
{
    CTemplateDlg picker(nullptr, m_folder.Path());
    const int result = Run(picker, [](QDialog& d, QTreeWidget& list) {
        EXPECT_EQ(list.topLevelItemCount(), 0);
        EXPECT_EQ(d.focusWidget(), &list);
        test::PressSoftKey(d, str::Ok);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_FALSE(picker.HasChoice());
    EXPECT_TRUE(picker.ChosenPath().isEmpty());
}

TEST_F(TemplateDlgTest, ThreeRecordsInFileOrderWithHeadersAndWidths)
{
    // "Zeta" ahead of "Альфа" shows that the rows keep the file's order, unlike the sorted camera
    // lists of the settings dialog. A record with an empty model still gets its row, so row
    // numbers and records stay in step.
    test::WriteTemplates(
        m_folder.Path(), {{u"Zeta", u"z.jpg"}, {u"", u"empty-model.jpg"}, {u"Альфа", u"a/b.cgi"}});
    CTemplateDlg picker(nullptr, m_folder.Path());
    Run(picker, [](QDialog& d, QTreeWidget& list) {
        ASSERT_EQ(list.topLevelItemCount(), 3);
        const QStringList models{QStringLiteral("Zeta"), QString(), QStringLiteral("Альфа")};
        const QStringList paths{
            QStringLiteral("z.jpg"), QStringLiteral("empty-model.jpg"), QStringLiteral("a/b.cgi")};
        for (int row = 0; row < 3; ++row) {
            EXPECT_EQ(list.topLevelItem(row)->text(0), models[row]);
            EXPECT_EQ(list.topLevelItem(row)->text(1), paths[row]);
        }
        EXPECT_EQ(list.headerItem()->text(0), QStringLiteral("Модель камеры"));
        EXPECT_EQ(list.headerItem()->text(1), QStringLiteral("Вызов JPEG"));
        // The width is computed from the right edge in the dialog's coordinates, the list's x plus
        // its width, and not from the width alone. A list at x 4 that is 196 wide has its edge at
        // 200 and gets two columns of 97.
        const int width = TemplateColumnWidth(list.geometry().x() + list.geometry().width());
        EXPECT_EQ(list.header()->sectionSize(0), width);
        EXPECT_EQ(list.header()->sectionSize(1), width);
        EXPECT_TRUE(list.selectedItems().isEmpty());
        EXPECT_EQ(Control<QLabel>(d, kCtlTemplateHint).text(), QStringLiteral("Выберите модель камеры"));
        test::PressSoftKey(d, str::Cancel);
    });
}

// U+FEFF at the start of a text can be taken for a byte order mark and dropped while decoding.
// Here it belongs to the stored model and path, so it has to reach both the list and the returned
// path.
TEST_F(TemplateDlgTest, AModelAndPathStartingWithTheMarkKeepIt)
{
    test::WriteTemplates(m_folder.Path(), {{u"\uFEFFМодель", u"\uFEFFp.jpg"}});
    CTemplateDlg picker(nullptr, m_folder.Path());
    Run(picker, [](QDialog& d, QTreeWidget& list) {
        ASSERT_EQ(list.topLevelItemCount(), 1);
        EXPECT_EQ(list.topLevelItem(0)->text(0), QStringLiteral("\uFEFFМодель"));
        EXPECT_EQ(list.topLevelItem(0)->text(1), QStringLiteral("\uFEFFp.jpg"));
        TapRow(list, 0);
        test::PressSoftKey(d, str::Ok);
    });
    EXPECT_EQ(picker.ChosenPath(), QStringLiteral("\uFEFFp.jpg"));
}

// The taps are played in order, each with its keyboard modifiers. The expected mark is a row
// number, or -1 when no row is chosen.
struct MarkCase {
    const char* label;
    std::vector<std::pair<int, Qt::KeyboardModifiers>> taps;
    int expectedMark;
    int selectedCount;
};

class TemplateDlgMark : public TemplateDlgTest, public ::testing::WithParamInterface<MarkCase> { };

// Several rows can be highlighted, but OK returns one path, the one at the mark. The mark is read
// after the dialog has closed, so it must outlive the list on screen.
TEST_P(TemplateDlgMark, OkReturnsThePathAtTheSelectionMark)
{
    test::WriteTemplates(m_folder.Path(), {{u"A", u"a.jpg"}, {u"B", u"b.jpg"}, {u"C", u"c.jpg"}});
    CTemplateDlg picker(nullptr, m_folder.Path());
    const int result = Run(picker, [](QDialog& d, QTreeWidget& list) {
        for (const auto& [row, modifiers] : GetParam().taps)
            TapRow(list, row, modifiers);
        EXPECT_EQ(list.selectedItems().size(), GetParam().selectedCount);
        test::PressSoftKey(d, str::Ok);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(CTemplateDlgProbe::SelectionMark(picker), GetParam().expectedMark);
    EXPECT_EQ(picker.HasChoice(), GetParam().expectedMark >= 0);
    const QStringList paths{QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")};
    EXPECT_EQ(picker.ChosenPath(), GetParam().expectedMark < 0 ? QString() : paths[GetParam().expectedMark]);
}

// A Control tap moves the mark to the tapped row: row 2 and then row 0 highlights two rows with
// the mark on 0. A Shift tap extends the highlight and leaves the mark where it was: row 2 and
// then row 0 highlights three rows, yet the mark stays on 2 and OK returns "c.jpg".
INSTANTIATE_TEST_SUITE_P(Taps, TemplateDlgMark,
    ::testing::Values(MarkCase{"NoTap", {}, -1, 0}, MarkCase{"OneRow", {{1, Qt::NoModifier}}, 1, 1},
        MarkCase{"ControlAddsARow", {{2, Qt::NoModifier}, {0, Qt::ControlModifier}}, 0, 2},
        MarkCase{"ShiftExtendsFromTheMark", {{1, Qt::NoModifier}, {2, Qt::ShiftModifier}}, 1, 2},
        MarkCase{"ShiftUpward", {{2, Qt::NoModifier}, {0, Qt::ShiftModifier}}, 2, 3}),
    [](const ::testing::TestParamInfo<MarkCase>& p) { return std::string(p.param.label); });

// An item view can make a row current when it gains the focus. That must not count as a choice, or
// OK without a tap would return the first path.
TEST_F(TemplateDlgTest, FocusAloneChoosesNoRow)
{
    test::WriteTemplates(m_folder.Path(), {{u"A", u"a.jpg"}, {u"B", u"b.jpg"}});
    CTemplateDlg picker(nullptr, m_folder.Path());
    Run(picker, [](QDialog& d, QTreeWidget& list) {
        list.setFocus();
        // setFocus sends no event when the list already has the focus, so a focus-in with the Tab
        // reason is delivered by hand.
        QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(&list, &focusIn);
        test::PressSoftKey(d, str::Ok);
    });
    EXPECT_EQ(CTemplateDlgProbe::SelectionMark(picker), -1);
    EXPECT_TRUE(picker.ChosenPath().isEmpty());
}

// The tap sets the mark to 0 and Down moves it to 1. Shift+Down only extends the highlight to row
// 2, so the mark stays on 1 and the path is "b.jpg".
TEST_F(TemplateDlgTest, KeysMoveTheMark)
{
    test::WriteTemplates(m_folder.Path(), {{u"A", u"a.jpg"}, {u"B", u"b.jpg"}, {u"C", u"c.jpg"}});
    CTemplateDlg picker(nullptr, m_folder.Path());
    Run(picker, [](QDialog& d, QTreeWidget& list) {
        TapRow(list, 0);
        test::PressKey(list, Qt::Key_Down);
        test::PressKey(list, Qt::Key_Down, Qt::ShiftModifier);
        test::PressSoftKey(d, str::Ok);
    });
    EXPECT_EQ(picker.ChosenPath(), QStringLiteral("b.jpg"));
}

TEST_F(TemplateDlgTest, EditInPlaceRevertsToTheFileText)
{
    test::WriteTemplates(m_folder.Path(), {{u"Axis 2100", u"axis.jpg"}});
    CTemplateDlg picker(nullptr, m_folder.Path());
    Run(picker, [](QDialog& d, QTreeWidget& list) {
        QTreeWidgetItem* item = list.topLevelItem(0);
        // This makes the row current without a tap. The empty path at the end shows that neither
        // this nor the edit sets the mark.
        list.setCurrentItem(item);
        list.editItem(item, 0);
        auto* editor = list.viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        int commits = 0;
        // Counting the changes proves that the typed text did reach the item and was then taken
        // back. Without the count, an edit that never arrived would pass as well. The count is a
        // minimum, because restoring the text can raise the signal again.
        QObject::connect(&list, &QTreeWidget::itemChanged, &list, [&commits] { ++commits; });
        editor->setText(QStringLiteral("Changed"));
        test::PressKey(*editor, Qt::Key_Return);
        // Lets queued work finish before the text and the editor are checked.
        QCoreApplication::processEvents();
        EXPECT_GE(commits, 1);
        EXPECT_EQ(item->text(0), QStringLiteral("Axis 2100"));
        EXPECT_FALSE(editor->isVisible());
        // The path column opens no editor at all.
        list.editItem(item, 1);
        // An editor that has closed may still exist as a child of the viewport, so the test asks
        // whether one is visible and not whether one is found.
        for (const QLineEdit* open : list.viewport()->findChildren<QLineEdit*>())
            EXPECT_FALSE(open->isVisible());
        test::PressSoftKey(d, str::Ok);
    });
    EXPECT_TRUE(picker.ChosenPath().isEmpty());
}

// The tap sets a mark first, so the empty path comes from Cancel and not from a missing choice.
TEST_F(TemplateDlgTest, CancelReturnsNoPath)
{
    test::WriteTemplates(m_folder.Path(), {{u"A", u"a.jpg"}});
    CTemplateDlg picker(nullptr, m_folder.Path());
    const int result = Run(picker, [](QDialog& d, QTreeWidget& list) {
        TapRow(list, 0);
        test::PressSoftKey(d, str::Cancel);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(picker.ChosenPath().isEmpty());
}

} // namespace
} // namespace tovi
