// The four commands of the "&Камера" menu with scripted editors.
#include <cctype>
#include <filesystem>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>

#include <gtest/gtest.h>

#include "dialogs/CCameraDlg.h"
#include "dialogs/CGroupDlg.h"
#include "platform/system/ExtensionSettings.h"
#include "platform/system/WallSettings.h"
#include "tests/support/CToviDlgProbe.h"
#include "tests/treewnd/TreeWindowFixture.h"

namespace tovi::test {
namespace {

namespace fs = std::filesystem;

// Tree: group G holding camera C1, camera C2 at the top level; records in that order.
class EditingTest : public TreeWindowTest {
protected:
    // Null until SetUp has run. Tests that need a second start reset it first, so two windows
    // never work on the same folder at once.
    std::unique_ptr<CToviDlg> window;

    // The files have to be written before Start, because the window takes its records and its tree
    // from them. A failed assertion here makes gtest skip the test body, so the tests may use the
    // window without checking it again.
    void SetUp() override
    {
        WriteCameras({CameraRecord::Group(u"G"), Cam(u"C1", u"10.0.0.1"), Cam(u"C2", u"10.0.0.2")});
        // The tab puts C1 under G. The camera table is a flat list and doesn't hold this nesting,
        // which is why both files are needed.
        WriteOutlineText(u"G\r\n\tC1\r\nC2\r\n");
        window = Start();
        ASSERT_TRUE(window);
    }

    // Reads the table in index order and leaves groups, repeated names and records without a tree
    // item in. Comparing the whole list therefore checks count and order as well as names.
    std::vector<std::u16string> RecordNames() const
    {
        std::vector<std::u16string> names;
        for (std::int32_t i = 0; i < CToviDlgProbe::Cameras(*window).Count(); ++i)
            names.push_back(CToviDlgProbe::Cameras(*window).At(i).Name());
        return names;
    }

    // Answers a group editor with the name (and the root check box), or cancels it.
    static ModalHandler GroupAnswer(const QString& name, bool root, bool* ran = nullptr)
    {
        // Captures by value because the handler runs after this function has returned, when the
        // string behind the name reference may be gone. Only the pointer ran is copied, so the
        // bool it points to must outlive the handler.
        return [=](QDialog& dialog) {
            ASSERT_NE(qobject_cast<CGroupDlg*>(&dialog), nullptr);
            if (ran)
                *ran = true;
            Type(dialog, kCtlName, name);
            FindControl<QCheckBox>(dialog, kCtlAddToRoot)->setChecked(root);
            PressOk(dialog);
        };
    }
    // Fills the five text fields and presses OK, so the list needs at least five entries, empty
    // ones included. The turn list and the mirror box are left as the editor loaded them, and the
    // turn test depends on that.
    static ModalHandler CameraAnswer(const QStringList& texts) // name, address, path, user, password
    {
        return [=](QDialog& dialog) {
            ASSERT_NE(qobject_cast<CCameraDlg*>(&dialog), nullptr);
            // The order must match the order of the texts, since the loop pairs them by index:
            // texts[2] goes into the picture path, texts[4] into the password.
            const int ids[] = {kCtlName, kCtlAddress, kCtlJpegPath, kCtlUser, kCtlPassword};
            for (int i = 0; i < 5; ++i)
                Type(dialog, ids[i], texts[i]);
            PressOk(dialog);
        };
    }
};

// One row of the placement rules. The paths are tested by their first character, so "no item" must
// be an empty string and never null.
struct PlacementCase {
    const char* what;
    int command;
    const char* selected; // path of the selected item, "" for none
    bool root;
    const char* parent; // "" for the top level
};

// SetUp runs again for each case, so each one starts from the same three records and two top-level
// items.
class PlacementTest : public EditingTest, public ::testing::WithParamInterface<PlacementCase> { };

// Runs one add command and looks for the new item at the end of the expected parent. With G
// selected, G has two children afterwards and the new one is child 1. With the root box ticked,
// the top level has three items and the new one is item 2. In both cases the record is appended to
// the table at index 3.
TEST_P(PlacementTest, NewItemGoesWhereTheSelectionAndCheckBoxSay)
{
    const PlacementCase& c = GetParam();
    Select(*window, *c.selected ? Item(*window, QString::fromUtf8(c.selected)) : nullptr);
    const bool group = c.command == kCmdAddGroup;
    // Must be in place before the command runs, because the editor opens and is answered inside
    // RunCommand. The root flag reaches only the group editor.
    ScopedModalHandler modal(group
            ? GroupAnswer(QStringLiteral("New"), c.root)
            : CameraAnswer({QStringLiteral("New"), QStringLiteral("10.0.0.9:8080"),
                QStringLiteral("snap.jpg"), QStringLiteral("u"), QStringLiteral("p")}));
    window->RunCommand(c.command);

    QTreeWidgetItem* parent = *c.parent ? Item(*window, QString::fromUtf8(c.parent)) : nullptr;
    // If nothing were there, count - 1 would be -1, for which Qt returns null. The assertion below
    // then stops the test before the item is used.
    const int count = parent ? parent->childCount() : CToviDlgProbe::Tree(*window).topLevelItemCount();
    QTreeWidgetItem* last
        = parent ? parent->child(count - 1) : CToviDlgProbe::Tree(*window).topLevelItem(count - 1);
    ASSERT_NE(last, nullptr) << c.what;
    EXPECT_EQ(last->text(0), QStringLiteral("New")) << c.what << ": last child of the chosen parent";
    // Groups carry image 1 and bold text, cameras image 0 and normal text.
    EXPECT_EQ(CameraTreeWidget::Image(last), group ? 1 : 0) << c.what;
    EXPECT_EQ(CameraTreeWidget::IsBold(last), group) << c.what;
    // Adding must not move the selection to the new item, nor leave the group that received it
    // open.
    EXPECT_FALSE(last->isSelected()) << c.what;
    if (parent) {
        EXPECT_FALSE(parent->isExpanded()) << c.what;
    }

    // Asserted rather than expected, because At(3) below is valid only with four records.
    ASSERT_EQ(CToviDlgProbe::Cameras(*window).Count(), 4);
    const CameraRecord& record = CToviDlgProbe::Cameras(*window).At(3);
    EXPECT_EQ(record.Name(), u"New");
    EXPECT_EQ(record.IsGroup(), group);
    if (!group) {
        EXPECT_EQ(record.Address(), u"10.0.0.9:8080");
        EXPECT_EQ(record.JpegPath(), u"snap.jpg");
        EXPECT_EQ(record.User(), u"u");
        EXPECT_EQ(record.Password(), u"p");
    }
}

// Only a selected group becomes the parent. Selecting G/C1 puts the new item at the top level, not
// beside C1 in G, and the root box overrides a selected group.
INSTANTIATE_TEST_SUITE_P(Rules, PlacementTest,
    ::testing::Values(PlacementCase{"group, camera selected", kCmdAddGroup, "C2", false, ""},
        PlacementCase{"group, group selected", kCmdAddGroup, "G", false, "G"},
        PlacementCase{"group, group selected, root ticked", kCmdAddGroup, "G", true, ""},
        PlacementCase{"group, camera in a group selected", kCmdAddGroup, "G/C1", false, ""},
        PlacementCase{"group, nothing selected", kCmdAddGroup, "", false, ""},
        PlacementCase{"camera, camera in a group selected", kCmdAddCamera, "G/C1", false, ""},
        PlacementCase{"camera, nothing selected", kCmdAddCamera, "", false, ""},
        PlacementCase{"camera, group selected", kCmdAddCamera, "G", false, "G"}));

// One handler serves all three commands, since both editors have the name field. A name is typed
// before Cancel, so an editor that passed its text on too early would show up as a changed record.
TEST_F(EditingTest, CancelledEditorsChangeNothing)
{
    Select(*window, Item(*window, QStringLiteral("G")));
    ScopedModalHandler modal([](QDialog& dialog) {
        Type(dialog, kCtlName, QStringLiteral("X"));
        PressCancel(dialog);
    });
    // G stays selected throughout, so the edit command has something to edit and opens an editor
    // as the two add commands do.
    for (const int command : {kCmdAddGroup, kCmdAddCamera, kCmdEdit}) {
        window->RunCommand(command);
        EXPECT_EQ(RecordNames(), (std::vector<std::u16string>{u"G", u"C1", u"C2"})) << command;
        EXPECT_EQ(CToviDlgProbe::Tree(*window).topLevelItemCount(), 2) << command;
        EXPECT_EQ(Item(*window, QStringLiteral("G"))->childCount(), 1) << command;
    }
}

TEST_F(EditingTest, AddingRefusesNamesOfEveryRecordAndTheGroupEditorGetsThem)
{
    ScopedMessages messages;
    // OK is refused and leaves the editor open, so the handler has to press Cancel afterwards to
    // end it. The name belongs to a camera while a group is being added, which shows that both
    // kinds share one set of names.
    ScopedModalHandler modal([&](QDialog& dialog) {
        Type(dialog, kCtlName, QStringLiteral("C1")); // a camera's name for a new group
        PressOk(dialog);
        EXPECT_TRUE(dialog.isVisible()) << "the editor refuses a name in use";
        PressCancel(dialog);
    });
    window->OnAddGroup();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("Название камеры \"C1\" не уникально"));
    EXPECT_EQ(CToviDlgProbe::Cameras(*window).Count(), 3);
}

// The record is replaced at index 0 and the item stays first at the top level with C1 still under
// it. Bold text and the group image are checked again because an edit could reset them.
TEST_F(EditingTest, RenamingAGroupKeepsItsPlaceAndChildren)
{
    Select(*window, Item(*window, QStringLiteral("G")));
    QString shownName;
    ScopedModalHandler modal([&](QDialog& dialog) {
        // Read before typing, otherwise it would return the new name instead of the one the editor
        // was opened with.
        shownName = FindControl<QLineEdit>(dialog, kCtlName)->text();
        Type(dialog, kCtlName, QStringLiteral("Renamed"));
        FindControl<QCheckBox>(dialog, kCtlAddToRoot)->setChecked(true); // ignored when editing
        PressOk(dialog);
    });
    window->OnEdit();
    EXPECT_EQ(shownName, QStringLiteral("G"));
    QTreeWidgetItem* item = CToviDlgProbe::Tree(*window).topLevelItem(0);
    EXPECT_EQ(item->text(0), QStringLiteral("Renamed"));
    ASSERT_EQ(item->childCount(), 1);
    EXPECT_EQ(item->child(0)->text(0), QStringLiteral("C1"));
    EXPECT_TRUE(CameraTreeWidget::IsBold(item));
    EXPECT_EQ(CameraTreeWidget::Image(item), 1);
    EXPECT_EQ(RecordNames(), (std::vector<std::u16string>{u"Renamed", u"C1", u"C2"}));
    EXPECT_TRUE(CToviDlgProbe::Cameras(*window).At(0).IsGroup());
}

// Unlike adding, editing accepts a name in use, so C2 can become a second C1. The rest of the test
// follows what this does to delete and edit, which find records by name.
TEST_F(EditingTest, EditingACameraReplacesItsRecordAndMayTakeANameInUse)
{
    Select(*window, Item(*window, QStringLiteral("C2")));
    QStringList shown;
    ScopedModalHandler modal([&](QDialog& dialog) {
        // Collects what the editor was filled with before CameraAnswer overwrites it, in the same
        // field order.
        for (const int id : {kCtlName, kCtlAddress, kCtlJpegPath, kCtlUser, kCtlPassword})
            shown << FindControl<QLineEdit>(dialog, id)->text();
        CameraAnswer({QStringLiteral("C1"), QStringLiteral("10.0.0.1"), QStringLiteral("other.jpg"),
            QStringLiteral("admin"), QStringLiteral("secret")})(dialog);
    });
    window->OnEdit();
    EXPECT_EQ(shown,
        (QStringList{QStringLiteral("C2"), QStringLiteral("10.0.0.2"), QStringLiteral("snap.jpg"),
            QStringLiteral("user"), QStringLiteral("pw")}));
    // Tree and table positions differ: C2 is top-level item 1 because C1 sits inside G, but its
    // record is number 2 because the table counts C1 too.
    EXPECT_EQ(CToviDlgProbe::Tree(*window).topLevelItem(1)->text(0), QStringLiteral("C1"));
    const CameraRecord& record = CToviDlgProbe::Cameras(*window).At(2);
    EXPECT_TRUE(record.IsCamera());
    EXPECT_EQ(record.Name(), u"C1");
    EXPECT_EQ(record.JpegPath(), u"other.jpg");
    EXPECT_EQ(record.User(), u"admin");

    // Two items share one name now: deleting either removes both records, the other item stays.
    ScopedMessages yes(IDYES);
    Select(*window, CToviDlgProbe::Tree(*window).topLevelItem(1));
    window->OnDelete();
    EXPECT_EQ(RecordNames(), (std::vector<std::u16string>{u"G"}));
    EXPECT_NE(Item(*window, QStringLiteral("G/C1")), nullptr);

    // Editing the remaining item now finds no record: nothing happens, no editor opens.
    bool ran = false;
    ScopedModalHandler none([&](QDialog&) { ran = true; });
    Select(*window, Item(*window, QStringLiteral("G/C1")));
    window->OnEdit();
    EXPECT_FALSE(ran);
    // The single box is the question asked by the delete. The edit that found no record added
    // none.
    EXPECT_TRUE(yes.shown.size() == 1u);
}

// A camera's turn lives in Tovi.ini under its picture's address: the editor shows it, a rename
// keeps it, a delete that moves the record's index keeps it, and a new address takes it along.
TEST_F(EditingTest, ATurnSurvivesRenameAndDeleteAndFollowsTheAddress)
{
    // Written after the window has started, so the editor must look the turn up when it opens. The
    // key is the address together with the picture path, not the name or the index.
    ASSERT_TRUE(
        WriteCameraTurn(Extension(), QStringLiteral("10.0.0.2"), QStringLiteral("snap.jpg"), {90, true}));
    // The list's item data holds the degrees, so the result doesn't depend on the order of the
    // entries.
    const auto shownTurn = [](QDialog& dialog) {
        return CameraTurnSetting{FindControl<QComboBox>(dialog, kCtlTurn)->currentData().toInt(),
            FindControl<QCheckBox>(dialog, kCtlMirror)->isChecked()};
    };
    CameraTurnSetting shown;
    {
        Select(*window, Item(*window, QStringLiteral("C2")));
        ScopedModalHandler modal([&](QDialog& dialog) {
            shown = shownTurn(dialog);
            CameraAnswer({QStringLiteral("Ворота"), QStringLiteral("10.0.0.2"), QStringLiteral("snap.jpg"),
                QStringLiteral("user"), QStringLiteral("pw")})(dialog);
        });
        window->OnEdit();
    }
    EXPECT_EQ(shown, (CameraTurnSetting{90, true}));
    {
        ScopedMessages yes(IDYES);
        Select(*window, Item(*window, QStringLiteral("G")));
        // Removes record 0, so the renamed camera moves from index 2 to index 1. A turn stored by
        // index would now belong to another record.
        window->OnDelete();
    }
    ASSERT_EQ(RecordNames(), (std::vector<std::u16string>{u"C1", u"Ворота"}));
    {
        // What a later run reads from the file.
        ExtensionSettings file;
        // A separate object reads the file itself, so a turn held only in the running window's
        // memory would not pass.
        file.Open(QString::fromStdString((dir / "Tovi.ini").string()));
        EXPECT_EQ(ReadCameraTurn(file, QStringLiteral("10.0.0.2"), QStringLiteral("snap.jpg")),
            (CameraTurnSetting{90, true}));
    }
    {
        Select(*window, Item(*window, QStringLiteral("Ворота")));
        ScopedModalHandler modal([&](QDialog& dialog) {
            shown = shownTurn(dialog);
            auto* list = FindControl<QComboBox>(dialog, kCtlTurn);
            // Has to come before CameraAnswer, which presses OK. The mirror box isn't touched, so
            // its stored value goes along with the new 180.
            list->setCurrentIndex(list->findData(180));
            CameraAnswer({QStringLiteral("Ворота 2"), QStringLiteral("10.0.0.8"), QStringLiteral("snap.jpg"),
                QStringLiteral("user"), QStringLiteral("pw")})(dialog);
        });
        window->OnEdit();
    }
    EXPECT_EQ(shown, (CameraTurnSetting{90, true}));
    EXPECT_EQ(ReadCameraTurn(Extension(), QStringLiteral("10.0.0.8"), QStringLiteral("snap.jpg")),
        (CameraTurnSetting{180, true}));
    // The entry under the old address must be gone, so reading it gives the default setting.
    EXPECT_EQ(ReadCameraTurn(Extension(), QStringLiteral("10.0.0.2"), QStringLiteral("snap.jpg")),
        CameraTurnSetting{});
}

TEST_F(EditingTest, EditWithoutSelectionSaysSoDeleteWithoutSelectionIsSilent)
{
    Select(*window, nullptr);
    // Yes is prepared although no question is expected: if delete did ask, the extra box would be
    // counted below.
    ScopedMessages messages(IDYES);
    window->OnEdit();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("Не выделена камера для редактирования"));
    EXPECT_EQ(messages.shown[0].type, MB_ICONHAND);
    window->OnDelete();
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(CToviDlgProbe::Cameras(*window).Count(), 3);
}

// The same delete is refused first and then confirmed. After Yes only G's own record goes: C1
// loses its tree item together with G, but its record stays in the table.
TEST_F(EditingTest, DeleteAsksAndOnYesRemovesTheGroupItsItemsButNotTheirRecords)
{
    {
        ScopedMessages no(IDNO);
        Select(*window, Item(*window, QStringLiteral("G")));
        window->OnDelete();
        ASSERT_EQ(no.shown.size(), 1u);
        EXPECT_EQ(no.shown[0].text, QStringLiteral("Удалить?"));
        EXPECT_EQ(no.shown[0].type, MB_YESNO_QUESTION);
        EXPECT_EQ(CToviDlgProbe::Cameras(*window).Count(), 3);
        EXPECT_NE(Item(*window, QStringLiteral("G/C1")), nullptr);
    }
    ScopedMessages yes(IDYES);
    // G is not selected again, because a refused delete leaves the selection as it was.
    window->OnDelete();
    EXPECT_EQ(RecordNames(), (std::vector<std::u16string>{u"C1", u"C2"}));
    EXPECT_EQ(CToviDlgProbe::Tree(*window).topLevelItemCount(), 1);
    EXPECT_EQ(Item(*window, QStringLiteral("C2")), CToviDlgProbe::Tree(*window).topLevelItem(0));

    // The hidden camera's record still counts: a new camera may not take its name.
    ScopedMessages refused;
    ScopedModalHandler modal([](QDialog& dialog) {
        CameraAnswer({QStringLiteral("C1"), QStringLiteral("10.0.0.7"), QString(), QString(), QString()})(
            dialog);
        EXPECT_TRUE(dialog.isVisible());
    });
    window->OnAddCamera();
    EXPECT_EQ(CToviDlgProbe::Cameras(*window).Count(), 2);

    // And the camera file keeps it at the end of the run.
    window->done(IDCANCEL);
    CameraTable written;
    ReadCameraFile(dir / CameraFileName, written);
    ASSERT_EQ(written.Count(), 2);
    EXPECT_EQ(written.At(0).Name(), u"C1");
    // The outline is written from the tree and the camera file from the table, so C1 is missing
    // here although its record was saved.
    EXPECT_EQ(Bytes(OutlineFileName), Utf16Bytes(u"C2\r\n"));
}

// The layout refers to a camera by name. Renaming C2 to C3 and then deleting it must leave that
// name as it was, even though no record carries it any more.
TEST_F(EditingTest, EditingNeverTouchesTheLayoutNames)
{
    SettingsRecord settings;
    settings.SetTopLeftCamera(u"C2");
    WriteSettings(settings);
    // The settings are read at the start, so the window has to be started again to pick up the
    // layout name.
    window.reset();
    window = Start();
    ASSERT_TRUE(window);
    Select(*window, Item(*window, QStringLiteral("C2")));
    ScopedModalHandler modal(
        CameraAnswer({QStringLiteral("C3"), QStringLiteral("10.0.0.3"), QString(), QString(), QString()}));
    window->OnEdit();
    ScopedMessages yes(IDYES);
    window->OnDelete();
    EXPECT_EQ(CToviDlgProbe::Settings(*window).TopLeftCamera(), u"C2");
}

// The confirmed flag serves twice: it picks the answers given to the boxes and editors, and it
// says whether both files must exist afterwards.
struct SaveCase {
    const char* what;
    int command;
    const char* selected;
    bool bConfirmed;
};

class SaveAfterEditTest : public EditingTest, public ::testing::WithParamInterface<SaveCase> { };

// The files are taken away after the start: only a write of this run can bring them back.
TEST_P(SaveAfterEditTest, AConfirmedEditIsOnDiskAtOnceAsTheEndWouldWriteIt)
{
    const SaveCase& c = GetParam();
    fs::remove(dir / CameraFileName);
    fs::remove(dir / OutlineFileName);
    Select(*window, Item(*window, QString::fromUtf8(c.selected)));
    // Answers the delete question. The add and edit commands are answered by the modal handler
    // below instead.
    ScopedMessages yes(c.bConfirmed ? IDYES : IDNO);
    ModalHandler answer;
    // Edit opens the editor that fits the selected item, so "G" needs the group answer and "G/C1"
    // the camera answer. The path is wrapped in std::string because comparing two char pointers
    // would compare addresses. For a confirmed delete the camera answer is set but no editor
    // opens.
    if (!c.bConfirmed)
        answer = [](QDialog& dialog) { PressCancel(dialog); };
    else if (c.command == kCmdAddGroup || (c.command == kCmdEdit && std::string(c.selected) == "G"))
        answer = GroupAnswer(QStringLiteral("Новая"), true);
    else
        answer = CameraAnswer({QStringLiteral("Новая"), QStringLiteral("10.0.0.9:8080"),
            QStringLiteral("snap.jpg"), QStringLiteral("u"), QStringLiteral("p")});
    {
        ScopedModalHandler modal(answer);
        window->RunCommand(c.command);
    }
    ASSERT_EQ(Exists(CameraFileName), c.bConfirmed) << c.what;
    ASSERT_EQ(Exists(OutlineFileName), c.bConfirmed) << c.what;
    if (!c.bConfirmed)
        return;
    // Taken before the window is destroyed, so that the files left by the end of the run can be
    // compared byte for byte with those of the edit.
    const auto cameras = Bytes(CameraFileName);
    const auto outline = Bytes(OutlineFileName);
    // A confirmed delete shows its question, so one box is allowed.
    EXPECT_TRUE(yes.shown.size() <= 1u) << "no failure box";
    window->DestroyWindow();
    EXPECT_EQ(Bytes(CameraFileName), cameras) << c.what;
    EXPECT_EQ(Bytes(OutlineFileName), outline) << c.what;
    // The store's temporary files start with a dot, so a name like that would be a leftover of an
    // unfinished write.
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}

INSTANTIATE_TEST_SUITE_P(Edits, SaveAfterEditTest,
    ::testing::Values(SaveCase{"add group", kCmdAddGroup, "G", true},
        SaveCase{"add camera", kCmdAddCamera, "G", true}, SaveCase{"edit camera", kCmdEdit, "G/C1", true},
        SaveCase{"rename group", kCmdEdit, "G", true}, SaveCase{"delete", kCmdDelete, "C2", true},
        SaveCase{"add cancelled", kCmdAddCamera, "C2", false},
        SaveCase{"edit cancelled", kCmdEdit, "C2", false},
        SaveCase{"delete refused", kCmdDelete, "G", false}),
    [](const auto& param) {
        // gtest accepts only letters, digits and underscores in a case name, so "add group"
        // becomes "add_group". The cast is needed because isalnum is undefined for negative char
        // values.
        std::string name;
        for (const char ch : std::string(param.param.what))
            name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

// A first start shows how to add a camera until there is one; a group alone is no camera.
TEST_F(EditingTest, AnEmptyTreeTellsHowToAddACameraUntilTheFirstExists)
{
    const QString hint = QStringLiteral("Чтобы добавить камеру, нажмите Ctrl+N");
    EXPECT_EQ(CToviDlgProbe::Tree(*window).Hint(), QString()) << "cameras are there";
    // The old window goes before its files are removed, so it can't write them again.
    window.reset();
    std::filesystem::remove(dir / CameraFileName);
    std::filesystem::remove(dir / OutlineFileName);
    window = Start();
    ASSERT_TRUE(window);
    EXPECT_EQ(CToviDlgProbe::Tree(*window).Hint(), hint);
    {
        ScopedModalHandler modal(GroupAnswer(QStringLiteral("G"), true));
        window->OnAddGroup();
    }
    EXPECT_EQ(CToviDlgProbe::Tree(*window).Hint(), hint) << "a group alone";
    // With nothing selected the camera goes to the top level, where the path "C1" finds it below.
    Select(*window, nullptr);
    {
        ScopedModalHandler modal(CameraAnswer(
            {QStringLiteral("C1"), QStringLiteral("10.0.0.1"), QString(), QString(), QString()}));
        window->OnAddCamera();
    }
    EXPECT_EQ(CToviDlgProbe::Tree(*window).Hint(), QString());
    Select(*window, Item(*window, QStringLiteral("C1")));
    ScopedMessages yes(IDYES);
    // The group is still in the tree, so the hint must depend on the number of cameras, not on an
    // empty tree.
    window->OnDelete();
    EXPECT_EQ(CToviDlgProbe::Tree(*window).Hint(), hint) << "the last camera deleted";
}

} // namespace
} // namespace tovi::test
