/*
 * Drives the settings dialog as a user would, then checks the record it holds and the file it
 * writes. A test gives the dialog a record, a path and camera names and runs it modally, while a
 * script works the controls and ends the run with a soft key. The password prompt opens as a
 * second modal dialog on top, and the fixture sends it to a separate answer function. The prefix
 * search and the sorted insertion, which decide the selection and order of the camera lists, are
 * also tested on their own, on plain string lists.
 */
#include <QCheckBox>
#include <QComboBox>

#include <gtest/gtest.h>

#include "dialogs/CSettingsDlg.h"
#include "dialogs/SortedList.h"
#include "store/StoreFiles.h"
#include "tests/dialogs/DialogTestKit.h"
#include "tests/support/CDialogFrameProbe.h"
#include "tests/support/store/TempDir.h"

namespace tovi {
namespace {

using test::Control;
using test::MessageLog;

QStringList Entries(QComboBox& list)
{
    QStringList entries;
    for (int i = 0; i < list.count(); ++i)
        entries.push_back(list.itemText(i));
    return entries;
}

// A record as read from an earlier file: spare bytes and the units after NULs set.
SettingsRecord EarlierRecord(std::int32_t usePassword)
{
    // The filler runs from 0xA0 to 0xA6 and is never zero, so a byte that gets cleared or shifted
    // on the way to the file shows up in a comparison. It has to go in before the setters, which
    // then lay the real fields over it.
    std::vector<std::uint8_t> bytes(SettingsRecord::Size, 0);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(0xA0 + i % 7);
    SettingsRecord record = SettingsRecord::FromBytes(bytes);
    record.SetUsePassword(usePassword);
    record.SetPassword(u"Xq7-прежний");
    record.SetTopLeftCamera(u"Двор");
    record.SetTopRightCamera(u"Ворота");
    // The empty name is deliberate input for the prefix search, where it matches whatever entry is
    // tried first.
    record.SetBottomCamera(u"");
    return record;
}

// googletest builds a fresh fixture for each test, so the settings file does not exist until a
// test or the dialog writes it.
class SettingsDlgTest : public ::testing::Test {
protected:
    std::filesystem::path File() const { return m_folder / "Tovi.pdb"; }

    // Runs the dialog on record and names; script acts on the shown dialog.
    int Run(CSettingsDlg& dialog, const SettingsRecord& record, const QStringList& names,
        const std::function<void(QDialog&)>& script)
    {
        dialog.SetSettings(record);
        dialog.SetSettingsFile(File());
        dialog.SetCameraNames(names);
        // One handler serves both dialogs, because the prompt opens while the settings dialog is
        // still running. The object name tells them apart, and the handler must stay in scope
        // until RunModal returns.
        ScopedModalHandler handler([&](QDialog& d) {
            if (d.objectName() == QLatin1String("CPasswordDlg")) {
                // A test that expects no prompt leaves the answer unset. A prompt that appears all
                // the same fails here, instead of throwing std::bad_function_call from an empty
                // function.
                ASSERT_TRUE(m_promptAnswer);
                m_promptAnswer(d);
                return;
            }
            script(d);
        });
        return RunModal(dialog);
    }

    std::vector<std::uint8_t> Written() const { return test::ReadBytes(File()); }

    test::TempDir m_folder;
    // Set before Run by tests whose taps open the password prompt, and called once for each prompt
    // shown.
    std::function<void(QDialog&)> m_promptAnswer;
    MessageLog m_log;
};

// The names come in unsorted and without "<нет>", which the dialog adds itself. "Двор" sorts
// before "двор-2", so the search for the saved "Двор" passes "Альфа" and "Ворота" and stops at the
// exact name before it reaches the longer one.
TEST_F(SettingsDlgTest, ListsAreSortedAndSelectBySavedNames)
{
    CSettingsDlg dialog;
    Run(dialog, EarlierRecord(0),
        {QStringLiteral("Ворота"), QStringLiteral("двор-2"), QStringLiteral("Двор"), QStringLiteral("Альфа")},
        [](QDialog& d) {
            const QStringList expected{QStringLiteral("<нет>"), QStringLiteral("Альфа"),
                QStringLiteral("Ворота"), QStringLiteral("Двор"), QStringLiteral("двор-2")};
            for (int id : {kCtlTopLeftCamera, kCtlTopRightCamera, kCtlBottomCamera})
                EXPECT_EQ(Entries(Control<QComboBox>(d, id)), expected) << id;
            EXPECT_EQ(Control<QComboBox>(d, kCtlTopLeftCamera).currentText(), QStringLiteral("Двор"));
            EXPECT_EQ(Control<QComboBox>(d, kCtlTopRightCamera).currentText(), QStringLiteral("Ворота"));
            // An empty saved name is a prefix of everything: the search's first try wins.
            EXPECT_EQ(Control<QComboBox>(d, kCtlBottomCamera).currentText(), QStringLiteral("Альфа"));
            EXPECT_EQ(d.focusWidget(), FindControl<QWidget>(d, kCtlUsePassword));
            test::PressSoftKey(d, str::Cancel);
        });
}

// The label doubles as the test name suffix, so it must be unique and made of letters, digits or
// underscores. The expected value is an index into entries, or -1 when nothing matches.
struct PrefixCase {
    const char* label;
    QStringList entries;
    QString prefix;
    qsizetype expected;
};

class PrefixSearch : public ::testing::TestWithParam<PrefixCase> { };

// The search tries indexes 1, 2 and so on to the end, and index 0 last. For "1c" in {"1cam",
// "<нет>", "cam"} it rejects 1 and 2 and then finds 0. Starting at the second entry keeps "<нет>"
// from being taken while a camera also matches.
TEST_P(PrefixSearch, StartsAtTheSecondEntryAndWraps)
{
    EXPECT_EQ(FindPrefixFromSecond(GetParam().entries, GetParam().prefix), GetParam().expected);
}

// A saved name matches any entry that begins with it, so "Двор" still finds a camera now called
// "Двор-2". With a single entry there is no second one to start at and the search goes straight to
// index 0, while an empty list gives -1.
INSTANTIATE_TEST_SUITE_P(Cases, PrefixSearch,
    ::testing::Values(PrefixCase{"RenamedCameraFindsALongerName",
                          {QStringLiteral("<нет>"), QStringLiteral("Двор-2"), QStringLiteral("Улица")},
                          QStringLiteral("Двор"), 1},
        PrefixCase{
            "IgnoresCase", {QStringLiteral("<нет>"), QStringLiteral("ДВОР")}, QStringLiteral("двор"), 1},
        PrefixCase{"WrapsToTheFirstEntry",
            {QStringLiteral("1cam"), QStringLiteral("<нет>"), QStringLiteral("cam")}, QStringLiteral("1c"),
            0},
        PrefixCase{"NothingFound", {QStringLiteral("<нет>"), QStringLiteral("a")}, QStringLiteral("b"), -1},
        PrefixCase{"EmptyPrefixTakesTheSecond",
            {QStringLiteral("<нет>"), QStringLiteral("a"), QStringLiteral("b")}, QString(), 1},
        PrefixCase{"AloneTheNoneEntry", {QStringLiteral("<нет>")}, QString(), 0},
        PrefixCase{
            "SavedNoneEntry", {QStringLiteral("<нет>"), QStringLiteral("a")}, QStringLiteral("<нет>"), 0},
        PrefixCase{"EqualNamesTakeTheFirst",
            {QStringLiteral("<нет>"), QStringLiteral("a"), QStringLiteral("a")}, QStringLiteral("a"), 1},
        PrefixCase{"EmptyList", {}, QStringLiteral("a"), -1}),
    [](const ::testing::TestParamInfo<PrefixCase>& p) { return std::string(p.param.label); });

// The position returned is the one behind any equal entries. "b" into {"a", "B", "c"} gives 2,
// after "B", and "A" into {"a", "b"} gives 1, after "a". Names that differ only in case therefore
// stay in the order they were added.
TEST(SortedList, EqualEntriesKeepTheirOrderAndCaseIsIgnored)
{
    EXPECT_EQ(SortedInsertPosition(
                  {QStringLiteral("a"), QStringLiteral("B"), QStringLiteral("c")}, QStringLiteral("b")),
        2);
    EXPECT_EQ(SortedInsertPosition({QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("A")), 1);
    EXPECT_EQ(SortedInsertPosition({}, QStringLiteral("x")), 0);
}

struct CollationCase {
    const char* label;
    std::vector<std::u16string> added;  // in the order the names come in
    std::vector<std::u16string> sorted; // Russian alphabetical order, letter case ignored
};

class RussianOrder : public ::testing::TestWithParam<CollationCase> { };

// Builds the list one name at a time, asking for each position against the entries already placed.
// This is right only while the list is sorted before each insertion, so one wrong position can
// upset the ones after it.
TEST_P(RussianOrder, EntriesStandInAlphabeticalOrder)
{
    QStringList entries;
    for (const std::u16string& name : GetParam().added) {
        const QString entry = QString::fromStdU16String(name);
        entries.insert(SortedInsertPosition(entries, entry), entry);
    }
    std::vector<std::u16string> sorted;
    for (const QString& entry : entries)
        sorted.push_back(entry.toStdU16String());
    EXPECT_EQ(sorted, GetParam().sorted);
}

// "Ёлка" precedes "Ель" because ё counts as е and к comes before ь. Where ё is the only
// difference, the word with е goes first whatever the order of arrival: "Дёготь" is added before
// "Деготь" and ends up behind it. Digits compare one by one and not as numbers, so "10 этаж"
// stands before "2 этаж". Cyrillic names come before Latin ones.
INSTANTIATE_TEST_SUITE_P(Cases, RussianOrder,
    ::testing::Values(
        // "ё" is an "е" for the order, not a letter after "я".
        CollationCase{
            "YoWithYe", {u"Яма", u"Ёлка", u"Жук", u"Ель", u"Еж"}, {u"Еж", u"Ёлка", u"Ель", u"Жук", u"Яма"}},
        CollationCase{"YoInTheMiddle", {u"Дверь", u"Дёготь", u"Деготь", u"Дятел"},
            {u"Дверь", u"Деготь", u"Дёготь", u"Дятел"}},
        CollationCase{"DigitsBeforeLetters", {u"Склад", u"2 этаж", u"Камера 2", u"10 этаж"},
            {u"10 этаж", u"2 этаж", u"Камера 2", u"Склад"}},
        CollationCase{"CaseIgnoredEqualsKeepTheirOrder", {u"двор", u"ДВОР-2", u"Альфа", u"Двор"},
            {u"Альфа", u"двор", u"Двор", u"ДВОР-2"}},
        CollationCase{"LatinAndCyrillicEachInTheirAlphabet",
            {u"Vorota", u"Ворота", u"axis", u"Ангар", u"Bird"},
            {u"Ангар", u"Ворота", u"axis", u"Bird", u"Vorota"}}),
    [](const ::testing::TestParamInfo<CollationCase>& p) { return std::string(p.param.label); });

// The third argument is the number of leading entries that sorting must not touch. With one
// pinned, "(запас)" and "1-й этаж" get position 1 and never 0, and "Ёлка" goes behind "Ворота" at
// 2.
TEST(SortedList, PinnedEntriesStayInFront)
{
    const QString none = QStringLiteral("<нет>");
    const QString gate = QStringLiteral("Ворота");
    EXPECT_EQ(SortedInsertPosition({none}, QStringLiteral("(запас)"), 1), 1);
    EXPECT_EQ(SortedInsertPosition({none, gate}, QStringLiteral("1-й этаж"), 1), 1);
    EXPECT_EQ(SortedInsertPosition({none, gate}, QStringLiteral("Ёлка"), 1), 2);
    // A pinned count larger than the list is cut to its size: with 5 pinned out of 2, the new
    // entry goes to the end, at 2.
    EXPECT_EQ(SortedInsertPosition({QStringLiteral("b"), QStringLiteral("a")}, QStringLiteral("a"), 5), 2);
}

TEST_F(SettingsDlgTest, NoneHeadsTheListsAboveDigitsAndPunctuation)
{
    CSettingsDlg dialog;
    Run(dialog, EarlierRecord(0),
        {QStringLiteral("Яма"), QStringLiteral("1-й этаж"), QStringLiteral("Ёлка"), QStringLiteral("(запас)"),
            QStringLiteral("Ель"), QStringLiteral("Gate")},
        [](QDialog& d) {
            const QStringList expected{QStringLiteral("<нет>"), QStringLiteral("(запас)"),
                QStringLiteral("1-й этаж"), QStringLiteral("Ёлка"), QStringLiteral("Ель"),
                QStringLiteral("Яма"), QStringLiteral("Gate")};
            // The lists are filled alike, whatever each one has saved. Only the selection differs
            // between them.
            for (int id : {kCtlTopLeftCamera, kCtlTopRightCamera, kCtlBottomCamera})
                EXPECT_EQ(Entries(Control<QComboBox>(d, id)), expected) << id;
            // No saved camera matches "Двор" or "Ворота": the selection stays on "<нет>".
            EXPECT_EQ(Control<QComboBox>(d, kCtlTopLeftCamera).currentIndex(), 0);
            // The bottom list is left out here, since its saved name is empty and an empty name
            // selects the second entry, not "<нет>".
            EXPECT_EQ(Control<QComboBox>(d, kCtlTopRightCamera).currentIndex(), 0);
            test::PressSoftKey(d, str::Cancel);
        });
}

// Starts from state 2, which the check box shows as partially checked. Nobody taps the box, so
// neither the state nor the password may change when OK writes the record.
TEST_F(SettingsDlgTest, ThreeTimesNoneIsWrittenByteForByteWithSpareAndStateTwoKept)
{
    const SettingsRecord earlier = EarlierRecord(2);
    CSettingsDlg dialog;
    const int result
        = Run(dialog, earlier, {QStringLiteral("Двор"), QStringLiteral("Ворота")}, [](QDialog& d) {
              EXPECT_EQ(Control<QCheckBox>(d, kCtlUsePassword).checkState(), Qt::PartiallyChecked);
              for (int id : {kCtlTopLeftCamera, kCtlTopRightCamera, kCtlBottomCamera})
                  Control<QComboBox>(d, id).setCurrentIndex(0);
              test::PressSoftKey(d, str::Ok);
          });
    ASSERT_EQ(result, IDOK);
    EXPECT_TRUE(m_log.shown.empty());
    // The expected record is a copy of the earlier one with only the three names replaced. The
    // byte comparison thus also covers the spare bytes and whatever stands behind the end of each
    // text. Choosing "<нет>" stores that text itself, not an empty name.
    SettingsRecord expected = earlier;
    expected.SetTopLeftCamera(u"<нет>");
    expected.SetTopRightCamera(u"<нет>");
    expected.SetBottomCamera(u"<нет>");
    const auto bytes = expected.Bytes();
    EXPECT_EQ(Written(), std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    EXPECT_EQ(dialog.Settings(), expected);
    SettingsRecord reread;
    ASSERT_TRUE(ReadSettingsFile(File(), reread));
    EXPECT_EQ(reread.UsePassword(), 2);
    EXPECT_EQ(reread.Password(), u"Xq7-прежний");
    EXPECT_EQ(reread.Spare(), earlier.Spare());
    EXPECT_EQ(reread.TopLeftCamera(), u"<нет>");
}

// No prompt answer is set, so this also proves that a checked box left alone does not ask for the
// password again.
TEST_F(SettingsDlgTest, UntouchedPasswordAndTheSameCameraTwiceAreKept)
{
    CSettingsDlg dialog;
    const int result
        = Run(dialog, EarlierRecord(1), {QStringLiteral("Двор"), QStringLiteral("Ворота")}, [](QDialog& d) {
              EXPECT_EQ(Control<QCheckBox>(d, kCtlUsePassword).checkState(), Qt::Checked);
              auto& bottom = Control<QComboBox>(d, kCtlBottomCamera);
              // Looked up by text because the lists are sorted: "Двор" is given first but stands
              // at index 2, behind "<нет>" and "Ворота". The top left list already has it, and one
              // camera may be chosen in two lists.
              bottom.setCurrentIndex(bottom.findText(QStringLiteral("Двор")));
              test::PressSoftKey(d, str::Ok);
          });
    ASSERT_EQ(result, IDOK);
    EXPECT_EQ(dialog.Settings().UsePassword(), 1);
    EXPECT_EQ(dialog.Settings().Password(), u"Xq7-прежний");
    EXPECT_EQ(dialog.Settings().TopLeftCamera(), u"Двор");
    EXPECT_EQ(dialog.Settings().BottomCamera(), u"Двор");
}

// Index 1 is the only camera, right behind "<нет>". Its name has 18 letters, and the record keeps
// the first 15, "a" to "o". The password has a limit of its own, 16 characters, covered by the
// PasswordSwitch cases.
TEST_F(SettingsDlgTest, LongNamesAreCutToFifteen)
{
    CSettingsDlg dialog;
    Run(dialog, SettingsRecord(), {QStringLiteral("abcdefghijklmnopqr")}, [](QDialog& d) {
        Control<QComboBox>(d, kCtlTopLeftCamera).setCurrentIndex(1);
        test::PressSoftKey(d, str::Ok);
    });
    EXPECT_EQ(dialog.Settings().TopLeftCamera(), u"abcdefghijklmno");
}

struct SwitchCase {
    const char* label;
    // The stored state the dialog starts from: 0 is off, 1 is on and 2 is undetermined.
    std::int32_t before;
    bool promptOk; // the prompt's answer when it is asked
    // Typed before either key is pressed, so a cancelled prompt has text to discard. Cases that
    // expect no prompt do not use it.
    const char16_t* typed;
    std::int32_t expectedUse;
    const char16_t* expectedPassword;
    int promptsAsked;
};

class PasswordSwitch : public SettingsDlgTest, public ::testing::WithParamInterface<SwitchCase> { };

// One tap must settle the state, the password and the number of prompts. The record always starts
// with an old password, even when the state is 0, so an empty expected password means that the
// dialog cleared it.
TEST_P(PasswordSwitch, OneTapOnTheCheckBox)
{
    const SwitchCase& c = GetParam();
    int asked = 0;
    m_promptAnswer = [&](QDialog& prompt) {
        ++asked;
        EXPECT_TRUE(CDialogFrameProbe::KeepsTemplateSize(static_cast<CDialogFrame&>(prompt)));
        EXPECT_EQ(prompt.windowTitle(), QStringLiteral("Пароль"));
        test::TypeText(Control<QLineEdit>(prompt, kCtlPassword), QString::fromUtf16(c.typed));
        test::PressSoftKey(prompt, c.promptOk ? str::Ok : str::Cancel);
    };
    CSettingsDlg dialog;
    const int result = Run(dialog, EarlierRecord(c.before), {}, [&](QDialog& d) {
        auto& box = Control<QCheckBox>(d, kCtlUsePassword);
        // The click returns only after the prompt it may open has been answered, so the state
        // checked next is already final.
        box.click();
        EXPECT_EQ(box.checkState(), c.expectedUse == 1 ? Qt::Checked : Qt::Unchecked);
        test::PressSoftKey(d, str::Ok);
    });
    ASSERT_EQ(result, IDOK);
    EXPECT_EQ(asked, c.promptsAsked);
    SettingsRecord reread;
    ASSERT_TRUE(ReadSettingsFile(File(), reread));
    EXPECT_EQ(reread.UsePassword(), c.expectedUse);
    EXPECT_EQ(reread.Password(), std::u16string(c.expectedPassword));
}

// Cancelling the prompt puts the box back to unchecked and leaves no password, neither the typed
// one nor the old one. Switching off clears it without asking. A tap on the undetermined state
// leads to on, not off, and so asks. Of 17 typed characters the first 16 are kept.
INSTANTIATE_TEST_SUITE_P(Taps, PasswordSwitch,
    ::testing::Values(SwitchCase{"OnAndOk", 0, true, u"новый", 1, u"новый", 1},
        SwitchCase{"OnWithEmptyPassword", 0, true, u"", 1, u"", 1},
        SwitchCase{"OnAndPromptCancelled", 0, false, u"typed", 0, u"", 1},
        SwitchCase{"Off", 1, true, u"", 0, u"", 0},
        SwitchCase{"FromUndeterminedAsksForOne", 2, true, u"p", 1, u"p", 1},
        SwitchCase{"SixteenCharacters", 0, true, u"0123456789abcdefZ", 1, u"0123456789abcdef", 1}),
    [](const ::testing::TestParamInfo<SwitchCase>& p) { return std::string(p.param.label); });

TEST_F(SettingsDlgTest, OffThenOnAsksForANewPassword)
{
    m_promptAnswer = [](QDialog& prompt) {
        test::TypeText(Control<QLineEdit>(prompt, kCtlPassword), QStringLiteral("второй"));
        test::PressSoftKey(prompt, str::Ok);
    };
    CSettingsDlg dialog;
    Run(dialog, EarlierRecord(1), {}, [&](QDialog& d) {
        auto& box = Control<QCheckBox>(d, kCtlUsePassword);
        box.click();
        // The password is cleared at the tap, not at OK. The second tap therefore cannot bring
        // back the old one and has to ask for a new one.
        EXPECT_EQ(static_cast<CSettingsDlg&>(d).Settings().Password(), u"");
        box.click();
        test::PressSoftKey(d, str::Ok);
    });
    EXPECT_EQ(dialog.Settings().UsePassword(), 1);
    EXPECT_EQ(dialog.Settings().Password(), u"второй");
}

// The tap changes the settings while the dialog is open, yet the file must not be touched. Its
// three bytes stand in for any earlier content, so even a rewrite with the old record would be
// noticed.
TEST_F(SettingsDlgTest, CancelWritesNothing)
{
    m_promptAnswer = [](QDialog& prompt) { test::PressSoftKey(prompt, str::Ok); };
    test::WriteBytes(File(), {1, 2, 3});
    CSettingsDlg dialog;
    const int result = Run(dialog, EarlierRecord(0), {QStringLiteral("Двор")}, [](QDialog& d) {
        Control<QCheckBox>(d, kCtlUsePassword).click();
        test::PressSoftKey(d, str::Cancel);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(Written(), (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST_F(SettingsDlgTest, UnwritableFileIsReportedAndTheDialogStaysOpen)
{
    // A file where the folder should be: no user, root included, can write below it.
    test::WriteBytes(m_folder / "notafolder", {0});
    const std::filesystem::path file = m_folder / "notafolder" / "Tovi.pdb";
    CSettingsDlg dialog;
    // Set up by hand because Run would put the fixture's own path in place of this one.
    dialog.SetSettings(EarlierRecord(0));
    dialog.SetSettingsFile(file);
    bool stayedOpen = false;
    ScopedModalHandler handler([&](QDialog& d) {
        // OK fails to write and must leave the dialog running. Visibility is read between the two
        // key presses, and the Cancel after it is what lets RunModal return.
        test::PressSoftKey(d, str::Ok);
        stayedOpen = d.isVisible();
        test::PressSoftKey(d, str::Cancel);
    });
    EXPECT_EQ(RunModal(dialog), IDCANCEL);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(m_log.shown.size(), 1u);
    EXPECT_EQ(m_log.shown[0].type, MB_ICONHAND);
    EXPECT_TRUE(m_log.shown[0].text.contains(QString::fromStdString(file.string())))
        << m_log.shown[0].text.toStdString();
    // The message has to give the system's own reason as well as the path, so the user can tell
    // what stands in the way.
    EXPECT_TRUE(m_log.shown[0].text.contains(
        QString::fromStdString(std::make_error_code(std::errc::not_a_directory).message())))
        << m_log.shown[0].text.toStdString();
    // The record that could not be saved holds this password, and the error text must not reveal
    // it.
    EXPECT_FALSE(m_log.shown[0].text.contains(QStringLiteral("Xq7-прежний")));
}

TEST_F(SettingsDlgTest, AFolderInTheFilesPlaceIsReportedInRussianAndStaysAFolder)
{
    const std::filesystem::path file = m_folder / "Tovi.pdb";
    std::filesystem::create_directory(file);
    CSettingsDlg dialog;
    dialog.SetSettings(EarlierRecord(0));
    dialog.SetSettingsFile(file);
    ScopedModalHandler handler([&](QDialog& d) {
        test::PressSoftKey(d, str::Ok);
        test::PressSoftKey(d, str::Cancel);
    });
    EXPECT_EQ(RunModal(dialog), IDCANCEL);
    ASSERT_EQ(m_log.shown.size(), 1u);
    EXPECT_EQ(m_log.shown[0].type, MB_ICONHAND);
    // This case has its own Russian wording in place of the system's reason, so the whole text is
    // compared.
    EXPECT_EQ(m_log.shown[0].text,
        QStringLiteral("Не удалось записать файл %1: на месте файла находится папка")
            .arg(QString::fromStdString(file.string())));
    // The folder is empty, so a plain remove ahead of the write would succeed in deleting it. It
    // must still be there afterwards.
    EXPECT_TRUE(std::filesystem::is_directory(file));
}

} // namespace
} // namespace tovi
