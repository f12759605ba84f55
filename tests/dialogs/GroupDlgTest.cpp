/*
 * Drives the group dialog through its key bar and checks what it accepts: an empty name and a name
 * already in use are refused with a message and the dialog stays open, Ок hands over the name and
 * the check box, and Отмена hands over nothing. Existing names or a starting name are set before
 * RunModal; results are read from the dialog after it returns.
 */
#include <QCheckBox>
#include <QLabel>

#include <gtest/gtest.h>

#include "dialogs/CGroupDlg.h"
#include "tests/dialogs/DialogTestKit.h"

namespace tovi {
namespace {

using test::Control;
using test::MessageLog;

struct GroupCase {
    const char* label;
    std::vector<std::u16string> existing;
    const char16_t* name;
    bool accepted;
    // Empty for a name that is accepted: the test then expects no message box and reads the name
    // back instead.
    const char16_t* message;
    int messageType;
};

class GroupDlgOk : public ::testing::TestWithParam<GroupCase> { };

TEST_P(GroupDlgOk, ChecksEmptyThenDuplicate)
{
    const GroupCase& c = GetParam();
    CGroupDlg dialog;
    dialog.SetExistingNames(c.existing);
    MessageLog log;
    ScopedModalHandler handler([&](QDialog& d) {
        Control<QLineEdit>(d, kCtlName).setText(QString::fromUtf16(c.name));
        // Takes the focus off the name first; otherwise the move back to it after a duplicate
        // could not be seen.
        Control<QCheckBox>(d, kCtlAddToRoot).setFocus();
        test::PressSoftKey(d, str::Ok);
        if (d.isVisible()) {
            // Only the duplicate moves the focus to the name.
            QWidget* expected = c.messageType == MB_ICONHAND ? FindControl<QWidget>(d, kCtlName)
                                                             : FindControl<QWidget>(d, kCtlAddToRoot);
            EXPECT_EQ(d.focusWidget(), expected);
        }
    });
    // A refused Ок leaves the dialog open when the script ends, and RunModal is then expected to
    // return IDCANCEL.
    const int result = RunModal(dialog);
    EXPECT_EQ(result, c.accepted ? IDOK : IDCANCEL);
    const QString message = QString::fromUtf16(c.message);
    if (message.isEmpty()) {
        EXPECT_TRUE(log.shown.empty());
        EXPECT_EQ(dialog.Name(), QString::fromUtf16(c.name));
    } else {
        ASSERT_EQ(log.shown.size(), 1u);
        EXPECT_EQ(log.shown[0].text, message);
        EXPECT_EQ(log.shown[0].type, c.messageType);
    }
}

// The comparison is case-sensitive, so склад passes beside Склад. The last row has 21 letters, the
// most the edit takes.
INSTANTIATE_TEST_SUITE_P(Cases, GroupDlgOk,
    ::testing::Values(GroupCase{"EmptyName", {u"Двор"}, u"", false, u"Задайте название группы", MB_OK},
        GroupCase{"NameOfACamera", {u"Склад", u"Двор"}, u"Двор", false,
            u"Название камеры \"Двор\" не уникально", MB_ICONHAND},
        GroupCase{"DiffersInCase", {u"Склад"}, u"склад", true, u"", 0},
        GroupCase{"NoExistingNames", {}, u"Склад", true, u"", 0},
        GroupCase{"TwentyOneCharacters", {u"Склад"}, u"abcdefghijklmnopqrstu", true, u"", 0}),
    [](const ::testing::TestParamInfo<GroupCase>& p) { return std::string(p.param.label); });

TEST(GroupDlg, NameStopsAtTwentyOneAndTheChoiceComesBack)
{
    CGroupDlg dialog;
    MessageLog log;
    ScopedModalHandler handler([&](QDialog& d) {
        EXPECT_EQ(d.focusWidget(), FindControl<QWidget>(d, kCtlName));
        auto& name = Control<QLineEdit>(d, kCtlName);
        // 22 characters are typed, key by key so that the edit's limit applies; the 22nd, the
        // exclamation mark, is dropped.
        test::TypeText(name, QStringLiteral("ГруппаКамерДвораСклад!"));
        EXPECT_EQ(name.text(), QStringLiteral("ГруппаКамерДвораСклад"));
        Control<QCheckBox>(d, kCtlAddToRoot).click();
        test::PressSoftKey(d, str::Ok);
    });
    EXPECT_EQ(RunModal(dialog), IDOK);
    EXPECT_EQ(dialog.Name(), QStringLiteral("ГруппаКамерДвораСклад"));
    EXPECT_EQ(dialog.AddToRoot(), 1);
}

TEST(GroupDlg, EditingShowsTheNameTitleAndCheckBox)
{
    CGroupDlg dialog;
    // No existing names are given, so the unchanged name passes and Ок closes the dialog.
    dialog.SetName(QStringLiteral("Склад"));
    MessageLog log;
    ScopedModalHandler handler([&](QDialog& d) {
        EXPECT_EQ(Control<QLabel>(d, kCtlTitle).text(), QStringLiteral("Добавить группу камер"));
        EXPECT_EQ(Control<QLineEdit>(d, kCtlName).text(), QStringLiteral("Склад"));
        auto& box = Control<QCheckBox>(d, kCtlAddToRoot);
        EXPECT_TRUE(box.isVisible());
        EXPECT_EQ(box.text(), QStringLiteral("Добавить группу в корень"));
        EXPECT_FALSE(box.isChecked());
        test::PressSoftKey(d, str::Ok);
    });
    EXPECT_EQ(RunModal(dialog), IDOK);
    EXPECT_EQ(dialog.AddToRoot(), 0);
}

TEST(GroupDlg, CancelTakesNothing)
{
    CGroupDlg dialog;
    dialog.SetExistingNames({u"Склад"});
    MessageLog log;
    ScopedModalHandler handler([&](QDialog& d) {
        // Ок would refuse this name as a duplicate. Отмена skips the check, and Name() stays empty
        // because the edit's text is not taken over.
        Control<QLineEdit>(d, kCtlName).setText(QStringLiteral("Склад"));
        test::PressSoftKey(d, str::Cancel);
    });
    EXPECT_EQ(RunModal(dialog), IDCANCEL);
    EXPECT_TRUE(log.shown.empty());
    EXPECT_TRUE(dialog.Name().isEmpty());
}

} // namespace
} // namespace tovi
