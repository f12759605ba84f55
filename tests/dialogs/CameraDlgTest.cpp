/*
 * Runs the camera editor as a real modal dialog and checks what it accepts, refuses and returns. A
 * test builds a table and a dialog, installs a handler that plays the user, and then calls
 * RunModal, which runs the handler while the dialog is open. Message boxes are collected in a
 * MessageLog instead of being answered by hand, and the resulting record is read from the dialog
 * after the run. Controls are found by numeric ids, which are also their object names. The
 * template tests nest a second modal run, the picker, inside the editor's.
 */
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "dialogs/CCameraDlg.h"
#include "dialogs/CLimitedEdit.h"
#include "dialogs/CTemplateDlg.h"
#include "store/CameraTable.h"
#include "tests/dialogs/DialogTestKit.h"
#include "tests/support/store/TempDir.h"

namespace tovi {
namespace {

using test::Control;
using test::MessageLog;

// Two cameras with a group between them: the group is there because its name also counts as taken.
// One address has a port and the other has none, which lets the cases below differ by port alone.
CameraTable SampleTable()
{
    CameraTable table;
    table.Append(CameraRecord::Camera(u"Двор", u"10.0.0.5:8080", u"image.jpg", u"admin", u"secret"));
    table.Append(CameraRecord::Group(u"Склад"));
    table.Append(CameraRecord::Camera(u"Ворота", u"10.0.0.7", u"", u"", u""));
    return table;
}

// One press of OK with a given name and address. The last two fields are read only in some cases:
// messageType when a message is expected, focusAfter when the dialog stays open; accepted cases
// therefore leave them 0.
struct OkCase {
    const char* label;
    bool bEdit;
    const char16_t* name;
    const char16_t* address;
    int expectedResult;      // IDOK, or 0 when the dialog stays open
    const char16_t* message; // empty: no message
    int messageType;
    int focusAfter; // control id that has the focus afterwards
};

class CameraDlgOk : public ::testing::TestWithParam<OkCase> { };

TEST_P(CameraDlgOk, RunsTheChecksInOrder)
{
    const OkCase& c = GetParam();
    const CameraTable table = SampleTable();
    test::TempDir folder;
    CCameraDlg dialog(nullptr, table, c.bEdit, folder.Path());
    MessageLog log;
    // Stays -1 if the handler never runs, which fails both the 0 and the 1 expected below.
    int stillOpen = -1;
    ScopedModalHandler handler([&](QDialog& d) {
        Control<QLineEdit>(d, kCtlName).setText(QString::fromUtf16(c.name));
        Control<QLineEdit>(d, kCtlAddress).setText(QString::fromUtf16(c.address));
        // The focus is parked on a field that these checks never complain about, so afterwards it
        // tells whether the dialog moved it. The missing-text messages leave it here, while the
        // not-unique ones move it to the field at fault.
        Control<QLineEdit>(d, kCtlUser).setFocus();
        test::PressSoftKey(d, str::Ok);
        stillOpen = d.isVisible() ? 1 : 0;
        if (d.isVisible()) {
            const int id = d.focusWidget() ? d.focusWidget()->objectName().toInt() : -1;
            EXPECT_EQ(id, c.focusAfter);
        }
    });
    const int result = RunModal(dialog);
    const QString message = QString::fromUtf16(c.message);
    if (message.isEmpty()) {
        // The streamed text is evaluated only when the check fails, so front() is not called on an
        // empty log.
        EXPECT_TRUE(log.shown.empty()) << log.shown.front().text.toStdString();
    } else {
        // Must be an ASSERT: the lines after it index the first message.
        ASSERT_EQ(log.shown.size(), 1u);
        EXPECT_EQ(log.shown[0].text, message);
        EXPECT_EQ(log.shown[0].type, c.messageType);
        EXPECT_EQ(log.shown[0].owner, &dialog);
    }
    if (c.expectedResult == IDOK) {
        EXPECT_EQ(stillOpen, 0);
        EXPECT_EQ(result, IDOK);
        // Read after the dialog has closed, so the record has to hold the texts itself. They are
        // compared exactly: the name with a trailing space must come back with that space.
        const CameraRecord camera = dialog.Camera();
        EXPECT_TRUE(camera.IsCamera());
        EXPECT_EQ(camera.Name(), std::u16string(c.name));
        EXPECT_EQ(camera.Address(), std::u16string(c.address));
    } else {
        EXPECT_EQ(stillOpen, 1);
        // The handler returned with the dialog still open, and such a run ends as a cancel.
        EXPECT_EQ(result, IDCANCEL);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CameraDlgOk,
    ::testing::Values(OkCase{"EmptyNameBeforeEmptyAddress", false, u"", u"", 0, u"Задайте название камеры",
                          MB_OK, kCtlUser},
        OkCase{"NameOfACamera", false, u"Двор", u"10.0.0.9", 0, u"Название камеры \"Двор\" не уникально",
            MB_ICONHAND, kCtlName},
        OkCase{"NameOfAGroup", false, u"Склад", u"10.0.0.9", 0, u"Название камеры \"Склад\" не уникально",
            MB_ICONHAND, kCtlName},
        OkCase{"DuplicateNameBeforeEmptyAddress", false, u"Двор", u"", 0,
            u"Название камеры \"Двор\" не уникально", MB_ICONHAND, kCtlName},
        OkCase{"EmptyAddress", false, u"Новая", u"", 0, u"Укажите IP адрес камеры", MB_OK, kCtlUser},
        OkCase{"AddressInUse", false, u"Новая", u"10.0.0.7", 0, u"IP адрес камеры \"10.0.0.7\" не уникален",
            MB_ICONHAND, kCtlAddress},
        OkCase{"NameDiffersInCase", false, u"двор", u"10.0.0.9", IDOK, u"", 0, 0},
        OkCase{"NameWithTrailingSpace", false, u"Двор ", u"10.0.0.5:8081", IDOK, u"", 0, 0},
        OkCase{"EditingKeepsOthersNameAndAddress", true, u"Ворота", u"10.0.0.5:8080", IDOK, u"", 0, 0},
        OkCase{
            "EditingStillNeedsAName", true, u"", u"10.0.0.5", 0, u"Задайте название камеры", MB_OK, kCtlUser},
        OkCase{"PercentInNameStaysText", false, u"%s%d", u"10.0.0.5:8080", 0,
            u"IP адрес камеры \"10.0.0.5:8080\" не уникален", MB_ICONHAND, kCtlAddress}),
    [](const ::testing::TestParamInfo<OkCase>& p) { return std::string(p.param.label); });

// With nothing in the table to clash with, the two required texts are enough, and the fields left
// alone come back as empty strings rather than defaults.
TEST(CameraDlg, EmptyTableNeedsOnlyNameAndAddress)
{
    const CameraTable table;
    test::TempDir folder;
    CCameraDlg dialog(nullptr, table, false, folder.Path());
    MessageLog log;
    ScopedModalHandler handler([&](QDialog& d) {
        test::TypeText(Control<QLineEdit>(d, kCtlName), QStringLiteral("Касса"));
        test::TypeText(Control<QLineEdit>(d, kCtlAddress), QStringLiteral("cam.local:81"));
        test::PressSoftKey(d, str::Ok);
    });
    EXPECT_EQ(RunModal(dialog), IDOK);
    EXPECT_TRUE(log.shown.empty());
    const CameraRecord camera = dialog.Camera();
    EXPECT_EQ(camera.Name(), u"Касса");
    EXPECT_EQ(camera.Address(), u"cam.local:81");
    EXPECT_TRUE(camera.JpegPath().empty());
    EXPECT_TRUE(camera.User().empty());
    EXPECT_TRUE(camera.Password().empty());
}

// The limit is the number of characters the control still accepts; the next key must be dropped.
struct LimitCase {
    int id;
    int limit;
};

class CameraDlgLimit : public ::testing::TestWithParam<LimitCase> { };

TEST_P(CameraDlgLimit, TakesTheMaximumAndRefusesOneMoreKey)
{
    const CameraTable table;
    test::TempDir folder;
    CCameraDlg dialog(nullptr, table, false, folder.Path());
    MessageLog log;
    // All 'a', with a 'b' typed as the extra key, so the test can tell a refused key from one that
    // replaced an earlier character. For a limit of 15, the field must hold fifteen 'a' and no
    // 'b'.
    const QString full(GetParam().limit, QLatin1Char('a'));
    ScopedModalHandler handler([&](QDialog& d) {
        // Name and address are needed to pass; the control under test gets limit + 1 keys.
        if (GetParam().id != kCtlName)
            Control<QLineEdit>(d, kCtlName).setText(QStringLiteral("n"));
        if (GetParam().id != kCtlAddress)
            Control<QLineEdit>(d, kCtlAddress).setText(QStringLiteral("h"));
        auto& edit = Control<QLineEdit>(d, GetParam().id);
        test::TypeText(edit, full + QLatin1Char('b'));
        EXPECT_EQ(edit.text(), full);
        test::PressSoftKey(d, str::Ok);
    });
    ASSERT_EQ(RunModal(dialog), IDOK);
    EXPECT_TRUE(log.shown.empty());
    const CameraRecord camera = dialog.Camera();
    // The path is the fallback branch, so a case for another control needs its own branch here or
    // it would be compared with the path.
    const std::u16string taken = GetParam().id == kCtlName ? camera.Name()
        : GetParam().id == kCtlAddress                     ? camera.Address()
        : GetParam().id == kCtlUser                        ? camera.User()
        : GetParam().id == kCtlPassword                    ? camera.Password()
                                                           : camera.JpegPath();
    // The full-length text must also survive the trip into the record, not just fit in the
    // control.
    EXPECT_EQ(taken, full.toStdU16String());
}

// The id becomes part of the test name, and test names must be unique, so a control can appear
// only once in this list.
INSTANTIATE_TEST_SUITE_P(Fields, CameraDlgLimit,
    ::testing::Values(LimitCase{kCtlName, 15}, LimitCase{kCtlAddress, 127}, LimitCase{kCtlUser, 15},
        LimitCase{kCtlPassword, 15}, LimitCase{kCtlJpegPath, 31}),
    [](const ::testing::TestParamInfo<LimitCase>& p) { return "Control" + std::to_string(p.param.id); });

TEST(CameraDlg, EditingModeLoadsTheRecordKeepsTheTitleAndMasksThePassword)
{
    const CameraTable table = SampleTable();
    test::TempDir folder;
    // Editing mode is essential here: the loaded name and address are already in the table, and OK
    // would otherwise refuse them as duplicates.
    CCameraDlg dialog(nullptr, table, true, folder.Path());
    dialog.SetCamera(table.At(0));
    MessageLog log;
    ScopedModalHandler handler([&](QDialog& d) {
        // The title is the one for adding a camera, and it is expected to stay so while editing.
        EXPECT_EQ(Control<QLabel>(d, kCtlTitle).text(), QStringLiteral("Добавить камеру"));
        EXPECT_EQ(Control<QLineEdit>(d, kCtlName).text(), QStringLiteral("Двор"));
        EXPECT_EQ(Control<QLineEdit>(d, kCtlAddress).text(), QStringLiteral("10.0.0.5:8080"));
        EXPECT_EQ(Control<QLineEdit>(d, kCtlJpegPath).text(), QStringLiteral("image.jpg"));
        EXPECT_EQ(Control<QLineEdit>(d, kCtlUser).text(), QStringLiteral("admin"));
        auto& password = Control<QLineEdit>(d, kCtlPassword);
        EXPECT_EQ(password.text(), QStringLiteral("secret"));
        EXPECT_EQ(password.echoMode(), QLineEdit::Password);
        // text() returns the real password even when masked; displayText() is what the user sees,
        // so the masking is checked there.
        EXPECT_FALSE(password.displayText().contains(QStringLiteral("secret")));
        EXPECT_EQ(d.focusWidget(), FindControl<QWidget>(d, kCtlName));
        test::PressSoftKey(d, str::Ok);
    });
    EXPECT_EQ(RunModal(dialog), IDOK);
    EXPECT_TRUE(log.shown.empty());
    // Untouched texts come back as they went in.
    EXPECT_TRUE(dialog.Camera() == table.At(0));
}

// The handler presses nothing, so the run's result is of no interest and is ignored.
TEST(CameraDlg, TabOrderFollowsTheTemplate)
{
    const CameraTable table;
    test::TempDir folder;
    CCameraDlg dialog(nullptr, table, false, folder.Path());
    ScopedModalHandler handler([&](QDialog& d) {
        std::vector<int> order;
        QWidget* w = FindControl<QWidget>(d, kCtlName);
        // The focus chain is a ring, so the walk needs a fixed number of steps; six covers the
        // five fields and the template button.
        for (int i = 0; i < 6 && w; ++i) {
            order.push_back(w->objectName().toInt());
            // Steps over widgets that Tab does not stop at, such as labels, which sit in the same
            // chain. The step comes before the test, or the loop would stay on the current widget.
            do
                w = w->nextInFocusChain();
            while (w && !(w->focusPolicy() & Qt::TabFocus));
        }
        EXPECT_EQ(order,
            (std::vector<int>{
                kCtlName, kCtlAddress, kCtlUser, kCtlPassword, kCtlJpegPath, kCtlTemplateButton}));
    });
    RunModal(dialog);
}

// The picker's answers, each as a script of the nested run.
enum class PickerAnswer { FirstRowOk, LongRowOk, KeyDownOk, NoRowOk, Cancel };

// Shares a template file with two rows: row 0 has a path that fits the field, and row 1 a path of
// 32 characters, one over the limit of 31.
class CameraDlgTemplate : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::WriteTemplates(m_folder.Path(),
            {{u"Axis 2100", u"axis-cgi/jpg/image.cgi"}, {u"Long", std::u16string(32, u'p')}});
    }

    // Runs the editor with "prefilled" in the path, presses "..." and answers the picker.
    int Run(CCameraDlg& dialog, PickerAnswer answer, const std::function<void(QDialog&)>& after)
    {
        return RunWith(dialog, answer, after);
    }

    // One handler serves both dialogs. It runs first for the editor; pressing the template button
    // there opens the picker, whose modal run calls the same handler again and takes the
    // CTemplateDlg branch. The press returns once the picker has closed, so `after` sees the
    // editor with the picker's answer already applied.
    static int RunWith(CCameraDlg& dialog, PickerAnswer answer, const std::function<void(QDialog&)>& after)
    {
        ScopedModalHandler handler([&](QDialog& d) {
            if (d.objectName() == QLatin1String("CTemplateDlg")) {
                auto& list = Control<QTreeWidget>(d, kCtlTemplateList);
                // The list has the focus, but no row is current (which would draw it framed)
                // or selected before the user picks one.
                EXPECT_EQ(d.focusWidget(), &list);
                EXPECT_EQ(list.currentItem(), nullptr);
                EXPECT_TRUE(list.selectedItems().isEmpty());
                // With no current row, Down lands on the first one, so this answer must give the
                // same path as tapping row 0.
                if (answer == PickerAnswer::KeyDownOk)
                    test::PressKey(list, Qt::Key_Down);
                // The remaining answers tap nothing: Down has already chosen a row, and the other
                // two are meant to leave the list without a choice.
                const int row = answer == PickerAnswer::FirstRowOk ? 0
                    : answer == PickerAnswer::LongRowOk            ? 1
                                                                   : -1;
                // visualItemRect gives viewport coordinates, so the tap has to go to the viewport
                // and not to the list itself.
                if (row >= 0)
                    test::Tap(*list.viewport(), list.visualItemRect(list.topLevelItem(row)).center());
                test::PressSoftKey(d, answer == PickerAnswer::Cancel ? str::Cancel : str::Ok);
                // Leaves before the editor's steps, which look for controls the picker does not
                // have.
                return;
            }
            Control<QLineEdit>(d, kCtlName).setText(QStringLiteral("Новая"));
            Control<QLineEdit>(d, kCtlAddress).setText(QStringLiteral("10.1.1.1"));
            // A known text that differs from both templates, so an untouched path can be told from
            // a filled one.
            Control<QLineEdit>(d, kCtlJpegPath).setText(QStringLiteral("prefilled"));
            EXPECT_TRUE(PressButton(d, QString::number(kCtlTemplateButton)));
            after(d);
        });
        return RunModal(dialog);
    }

    test::TempDir m_folder;
    CameraTable m_table;
};

TEST_F(CameraDlgTemplate, PickerFillsOnlyThePathOrLeavesIt)
{
    const std::vector<std::pair<PickerAnswer, QString>> cases{
        {PickerAnswer::FirstRowOk, QStringLiteral("axis-cgi/jpg/image.cgi")},
        {PickerAnswer::KeyDownOk, QStringLiteral("axis-cgi/jpg/image.cgi")},
        // "Ок" with no row chosen keeps what the user typed.
        {PickerAnswer::NoRowOk, QStringLiteral("prefilled")},
        {PickerAnswer::Cancel, QStringLiteral("prefilled")},
    };
    // A new dialog and log for each answer, so that a path filled in by one cannot pass for the
    // result of the next.
    for (const auto& [answer, expected] : cases) {
        CCameraDlg dialog(nullptr, m_table, false, m_folder.Path());
        MessageLog log;
        Run(dialog, answer, [&](QDialog& d) {
            EXPECT_EQ(Control<QLineEdit>(d, kCtlJpegPath).text(), expected);
            EXPECT_EQ(Control<QLineEdit>(d, kCtlName).text(), QStringLiteral("Новая"));
            EXPECT_EQ(Control<QLineEdit>(d, kCtlAddress).text(), QStringLiteral("10.1.1.1"));
        });
        EXPECT_TRUE(log.shown.empty());
    }
}

// The folder is left empty, so the picker opens with no rows and raises no failure; its OK then
// counts as no choice, and the typed path reaches the record.
TEST(CameraDlg, PickerWithoutATemplateFileKeepsTheTypedPath)
{
    const CameraTable table;
    test::TempDir folder;
    CCameraDlg dialog(nullptr, table, false, folder.Path());
    ScopedModalHandler handler([&](QDialog& d) {
        if (d.objectName() == QLatin1String("CTemplateDlg")) {
            EXPECT_EQ(Control<QTreeWidget>(d, kCtlTemplateList).topLevelItemCount(), 0);
            test::PressSoftKey(d, str::Ok);
            return;
        }
        Control<QLineEdit>(d, kCtlName).setText(QStringLiteral("Новая"));
        Control<QLineEdit>(d, kCtlAddress).setText(QStringLiteral("10.1.1.1"));
        test::TypeText(Control<QLineEdit>(d, kCtlJpegPath), QStringLiteral("snapshot.cgi"));
        EXPECT_TRUE(PressButton(d, QString::number(kCtlTemplateButton)));
        EXPECT_EQ(Control<QLineEdit>(d, kCtlJpegPath).text(), QStringLiteral("snapshot.cgi"));
        test::PressSoftKey(d, str::Ok);
    });
    ASSERT_EQ(RunModal(dialog), IDOK);
    EXPECT_EQ(dialog.Camera().JpegPath(), u"snapshot.cgi");
}

// The picker can put in a text longer than the keyboard could, so the length has to be checked
// again at OK.
TEST_F(CameraDlgTemplate, PathLongerThanTheFieldIsRefusedUntilShortened)
{
    CCameraDlg dialog(nullptr, m_table, false, m_folder.Path());
    MessageLog log;
    const int result = Run(dialog, PickerAnswer::LongRowOk, [&](QDialog& d) {
        auto& path = Control<QLineEdit>(d, kCtlJpegPath);
        // An ASSERT inside the handler leaves only the handler. The dialog then stays open, the
        // run ends as a cancel, and the IDOK check after it fails too.
        ASSERT_EQ(path.text().size(), 32);
        // Moves the focus away first, so that finding it on the path later proves the dialog
        // brought it back.
        Control<QLineEdit>(d, kCtlUser).setFocus();
        test::PressSoftKey(d, str::Ok);
        ASSERT_TRUE(d.isVisible());
        ASSERT_EQ(log.shown.size(), 1u);
        EXPECT_EQ(log.shown[0].text, QStringLiteral("Введите не более 31 символов."));
        EXPECT_EQ(log.shown[0].type, MB_ICONEXCLAMATION);
        EXPECT_EQ(d.focusWidget(), &path);
        // The refused text is selected for retyping. Typing at its end cannot make it longer;
        // one deletion makes it fit, and it cannot grow again.
        EXPECT_EQ(path.selectedText().size(), 32);
        // Placing the cursor also drops the selection; otherwise the typed key would replace all
        // 32 characters. From here the length goes 32, 32 (key refused), 31 (backspace), 31 (key
        // refused), which OK accepts.
        path.setCursorPosition(32);
        test::TypeText(path, QStringLiteral("x"));
        EXPECT_EQ(path.text().size(), 32);
        test::PressKey(path, Qt::Key_Backspace);
        test::TypeText(path, QStringLiteral("x"));
        EXPECT_EQ(path.text(), QString(31, QLatin1Char('p')));
        test::PressSoftKey(d, str::Ok);
    });
    EXPECT_EQ(result, IDOK);
    // Still the one message from the first OK: the second press raised none.
    EXPECT_EQ(log.shown.size(), 1u);
    EXPECT_EQ(dialog.Camera().JpegPath(), std::u16string(31, u'p'));
}

TEST(CameraDlg, CancelClosesWithoutChecks)
{
    const CameraTable table = SampleTable();
    test::TempDir folder;
    CCameraDlg dialog(nullptr, table, false, folder.Path());
    // The empty address here and the name emptied below would both be refused by OK, so a silent
    // close shows that Cancel skips the checks.
    dialog.SetCamera(CameraRecord::Camera(u"Двор", u"", u"", u"", u""));
    MessageLog log;
    ScopedModalHandler handler([&](QDialog& d) {
        Control<QLineEdit>(d, kCtlName).setText(QString());
        test::PressSoftKey(d, str::Cancel);
    });
    EXPECT_EQ(RunModal(dialog), IDCANCEL);
    EXPECT_TRUE(log.shown.empty());
    // The record is still the one given to SetCamera; the emptied name field was not copied into
    // it.
    EXPECT_EQ(dialog.Camera().Name(), u"Двор");
}

} // namespace
} // namespace tovi
