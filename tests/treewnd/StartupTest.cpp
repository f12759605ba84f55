// The tree window's start-up, login gate and shutdown, on real files in a temporary folder.
#include <csignal>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

#include "dialogs/CPasswordDlg.h"
#include "tests/support/CDialogFrameProbe.h"
#include "tests/support/CToviDlgProbe.h"
#include "tests/support/WaitFor.h"
#include "tests/treewnd/TreeWindowFixture.h"
#include "treewnd/CameraTreeWidget.h"

namespace tovi::test {
namespace {

// Starting writes nothing: the camera file is still missing after the window is up and appears
// only once the exit command has run. The settings file is not created even then.
TEST_F(TreeWindowTest, FirstStartWithoutFilesWritesEmptyCameraFileAndOutlineOnly)
{
    int modalRuns = 0;
    ScopedModalHandler modal([&](QDialog&) { ++modalRuns; });
    auto window = Start();
    ASSERT_TRUE(window);
    EXPECT_EQ(modalRuns, 0) << "no password is asked without a settings file";
    EXPECT_EQ(CToviDlgProbe::Tree(*window).topLevelItemCount(), 0);
    EXPECT_EQ(CToviDlgProbe::Folder(*window), QString::fromStdString(dir.Folder()));
    // The expected path is the folder with the file name added directly, so the folder string must
    // already end in a separator.
    EXPECT_EQ(CToviDlgProbe::CameraFile(*window),
        QString::fromStdString(dir.Folder()) + QStringLiteral("Tovi.cdb"));
    EXPECT_EQ(CToviDlgProbe::OutlineFile(*window),
        QString::fromStdString(dir.Folder()) + QStringLiteral("Tovi.tdb"));
    EXPECT_EQ(CToviDlgProbe::SettingsFile(*window),
        QString::fromStdString(dir.Folder()) + QStringLiteral("Tovi.pdb"));
    EXPECT_EQ(window->size(), QSize(CToviDlg::kDefaultWidth, CToviDlg::kDefaultHeight));
    EXPECT_FALSE(Exists(CameraFileName));

    // Menu actions carry their command number as object name. Triggering one runs the whole
    // shutdown before it returns, so the files can be checked without waiting.
    window->findChild<QAction*>(QString::number(kCmdExit))->trigger(); // "Выход"
    EXPECT_FALSE(window->isVisible());
    ASSERT_TRUE(Exists(CameraFileName));
    ASSERT_TRUE(Exists(OutlineFileName));
    // No records and no tree items give files of zero bytes, with no header or byte order mark.
    EXPECT_TRUE(Bytes(CameraFileName).empty());
    EXPECT_TRUE(Bytes(OutlineFileName).empty());
    EXPECT_FALSE(Exists(SettingsFileName));
}

TEST_F(TreeWindowTest, RestartShowsGroupsBoldWithGroupIconAndKeepsUnnamedRecords)
{
    // The two files disagree in both directions: the last group has no line in the outline, and
    // the line "Никто" has no record. Neither may be dropped or repaired on the way through.
    WriteCameras({CameraRecord::Group(u"Офис"), Cam(u"Вход"), Cam(u"Двор"), Cam(u"Склад"),
        CameraRecord::Group(u"Пропавшая группа с именем")});
    WriteOutlineText(u"Офис\r\n\tВход\r\nДвор\r\nНикто\r\n");
    const auto cameraBytes = Bytes(CameraFileName);
    const auto outlineBytes = Bytes(OutlineFileName);
    {
        auto window = Start();
        ASSERT_TRUE(window);
        QTreeWidgetItem* office = Item(*window, QStringLiteral("Офис"));
        ASSERT_TRUE(office);
        EXPECT_EQ(CameraTreeWidget::Image(office), 1);
        EXPECT_TRUE(CameraTreeWidget::IsBold(office));
        EXPECT_FALSE(office->isExpanded());
        // The cache key identifies an icon's contents, so comparing keys tells the group icon from
        // the camera icon without looking at pixels.
        const qint64 groupIcon = office->icon(0).cacheKey();
        EXPECT_FALSE(office->icon(0).isNull());
        for (const char* camera : {"Офис/Вход", "Двор", "Никто"}) {
            QTreeWidgetItem* item = Item(*window, QString::fromUtf8(camera));
            ASSERT_TRUE(item) << camera;
            EXPECT_EQ(CameraTreeWidget::Image(item), 0) << camera;
            EXPECT_FALSE(CameraTreeWidget::IsBold(item)) << camera;
            EXPECT_FALSE(item->icon(0).isNull()) << camera;
            EXPECT_NE(item->icon(0).cacheKey(), groupIcon) << camera;
        }
        EXPECT_EQ(CToviDlgProbe::Cameras(*window).Count(), 5) << "records no line names are loaded too";
        EXPECT_EQ(CToviDlgProbe::CurrentCamera(*window), 0);
        EXPECT_EQ(CToviDlgProbe::LayoutCameras(*window), (std::array<std::int32_t, 3>{0, 0, 0}));
        // Closing rewrites both files from memory. The byte comparisons after the block therefore
        // show that loading and saving lose nothing, the unmatched record and the unmatched line
        // included.
        window->close();
    }
    EXPECT_EQ(Bytes(CameraFileName), cameraBytes);
    EXPECT_EQ(Bytes(OutlineFileName), outlineBytes);
}

TEST_F(TreeWindowTest, SeveralRecordsOfOneNameLastDecidesIconAnyGroupMakesBold)
{
    // A has a group record, then a camera record: the later one sets image 0, yet the group still
    // makes the item bold. B has them the other way round, so it gets image 1 and is bold as well.
    WriteCameras({CameraRecord::Group(u"A"), Cam(u"A"), Cam(u"B"), CameraRecord::Group(u"B")});
    WriteOutlineText(u"A\r\nB\r\n");
    auto window = Start();
    ASSERT_TRUE(window);
    EXPECT_EQ(CameraTreeWidget::Image(Item(*window, QStringLiteral("A"))), 0);
    EXPECT_TRUE(CameraTreeWidget::IsBold(Item(*window, QStringLiteral("A"))));
    EXPECT_EQ(CameraTreeWidget::Image(Item(*window, QStringLiteral("B"))), 1);
    EXPECT_TRUE(CameraTreeWidget::IsBold(Item(*window, QStringLiteral("B"))));
}

// One row of the login table: what the settings file holds, what the user enters, and whether a
// prompt and then the window are expected.
struct GateCase {
    const char* what;
    std::int32_t usePassword;
    std::u16string stored;
    bool prompted;
    const char* typed; // nullptr: "Отмена"
    bool admitted;
};

class LoginGateTest : public TreeWindowTest, public ::testing::WithParamInterface<GateCase> { };

// Each row writes all three store files first and compares their bytes after the window is gone. A
// refused start must leave them as they were, and an admitted run must write back the same
// contents.
TEST_P(LoginGateTest, AdmitsOrRefusesWithoutTouchingAnyFile)
{
    const GateCase& c = GetParam();
    SettingsRecord settings;
    settings.SetUsePassword(c.usePassword);
    settings.SetPassword(c.stored);
    WriteSettings(settings);
    WriteCameras({Cam(u"Вход")});
    WriteOutlineText(u"Вход\r\n");
    const auto cameraBytes = Bytes(CameraFileName);
    const auto outlineBytes = Bytes(OutlineFileName);
    const auto settingsBytes = Bytes(SettingsFileName);

    // The count is kept outside the handler so that a row without a password can prove that no
    // prompt came up at all.
    int prompts = 0;
    ScopedModalHandler modal([&](QDialog& dialog) {
        auto* prompt = qobject_cast<CPasswordDlg*>(&dialog);
        // A failed assertion here leaves only the lambda, not the test. The prompt then goes
        // uncounted, so a prompted row also fails at the count below.
        ASSERT_NE(prompt, nullptr);
        ++prompts;
        EXPECT_EQ(prompt->windowTitle(), QStringLiteral("Пароль"));
        EXPECT_TRUE(CDialogFrameProbe::KeepsTemplateSize(*prompt));
        if (!c.typed) {
            PressCancel(dialog);
            return;
        }
        Type(dialog, kCtlPassword, QString::fromUtf8(c.typed));
        PressOk(dialog);
    });
    ScopedMessages messages;
    {
        // An admitted window is not closed explicitly. Its destruction at the end of this block
        // has to run the shutdown and write the files.
        auto window = Start();
        EXPECT_EQ(prompts, c.prompted ? 1 : 0) << c.what;
        EXPECT_EQ(window != nullptr, c.admitted) << c.what;
        if (c.admitted) {
            EXPECT_TRUE(messages.shown.empty()) << c.what;
            // With the camera file removed, only a write at the end of the run can make the final
            // byte comparison succeed. Without this step, a shutdown that wrote nothing would pass
            // too.
            EXPECT_EQ(CToviDlgProbe::Tree(*window).topLevelItemCount(), 1);
            // Touch the files so that the shutdown's writing shows.
            std::filesystem::remove(dir / CameraFileName);
        } else {
            // This has to be fatal, because the checks after it index the first message.
            ASSERT_EQ(messages.shown.size(), 1u) << c.what;
            EXPECT_EQ(messages.shown[0].text, QStringLiteral("Неверный пароль!\nВход запрещен!"));
            EXPECT_EQ(messages.shown[0].type, MB_ICONHAND);
        }
    }
    EXPECT_EQ(Bytes(SettingsFileName), settingsBytes) << c.what;
    EXPECT_EQ(Bytes(OutlineFileName), outlineBytes) << c.what;
    EXPECT_EQ(Bytes(CameraFileName), cameraBytes)
        << c.what << (c.admitted ? ": rewritten at the end" : ": untouched");
}

// "secrets" would pass a comparison that stops at the stored length, and "SECRET" one that ignores
// case. An empty stored password still prompts and admits only an empty entry. In the last two
// rows no prompt appears, so their null entry is never used.
INSTANTIATE_TEST_SUITE_P(Passwords, LoginGateTest,
    ::testing::Values(GateCase{"right password", 1, u"secret", true, "secret", true},
        GateCase{"wrong password", 1, u"secret", true, "secrets", false},
        GateCase{"cancelled", 1, u"secret", true, nullptr, false},
        GateCase{"letter case counts", 1, u"secret", true, "SECRET", false},
        GateCase{"empty stored password, empty entry", 1, u"", true, "", true},
        GateCase{"empty stored password, some entry", 1, u"", true, "x", false},
        GateCase{"16 characters", 1, u"abcdefghijklmnop", true, "abcdefghijklmnop", true},
        GateCase{"switched off", 0, u"secret", false, nullptr, true},
        GateCase{"only 1 switches it on", 2, u"secret", false, nullptr, true}));

// One way to end the run, applied to a window that has already started; the label names the row in
// failure messages.
struct EndCase {
    const char* what;
    std::function<void(CToviDlg&)> end;
};

class EndOfRunTest : public TreeWindowTest, public ::testing::WithParamInterface<EndCase> { };

// Each way must leave the same two files and mark the window as written. The files are then
// deleted and the window is ended three more times, so that a second write would show as a file
// coming back.
TEST_P(EndOfRunTest, EveryWayOfEndingWritesTheSameFilesOnce)
{
    WriteCameras({CameraRecord::Group(u"G"), Cam(u"C1"), Cam(u"C2")});
    WriteOutlineText(u"G\r\n\tC1\r\nC2\r\n");
    TreeWindowEnvironment env = Env();
    // The fixture turns signal handling off by default. Without this line the raised signals would
    // meet their default action and kill the test process.
    env.handleSignals = true;
    auto window = Start(env);
    ASSERT_TRUE(window);
    // A change in memory that only the shutdown can bring to the files.
    delete Item(*window, QStringLiteral("C2"));
    GetParam().end(*window);
    // A raised signal reaches the window only later, through the event loop, so those rows have
    // not finished when the call above returns.
    WaitFor([&] { return CToviDlgProbe::HasWritten(*window); });
    EXPECT_FALSE(window->isVisible()) << GetParam().what;
    EXPECT_EQ(Bytes(OutlineFileName), Utf16Bytes(u"G\r\n\tC1\r\n")) << GetParam().what;
    // Deleting the tree item does not touch the camera table. The outline loses the line for C2,
    // but the camera file still holds three records of fixed size.
    EXPECT_EQ(Bytes(CameraFileName).size(), 3u * CameraRecord::Size) << GetParam().what;

    // Written once: nothing later brings the files back.
    std::filesystem::remove(dir / CameraFileName);
    std::filesystem::remove(dir / OutlineFileName);
    // An explicit destroy, another dialog result and the destructor each come after the files were
    // written, and none may write again.
    window->DestroyWindow();
    window->done(IDCANCEL);
    window.reset();
    EXPECT_FALSE(Exists(CameraFileName)) << GetParam().what;
    EXPECT_FALSE(Exists(OutlineFileName)) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Ways, EndOfRunTest,
    ::testing::Values(
        EndCase{"Выход", [](CToviDlg& w) { w.findChild<QAction*>(QString::number(kCmdExit))->trigger(); }},
        EndCase{"ok", [](CToviDlg& w) { w.done(IDOK); }},
        EndCase{"window closed", [](CToviDlg& w) { w.close(); }},
        EndCase{"session end", [](CToviDlg& w) { w.RequestEnd(); }},
        EndCase{"SIGTERM", [](CToviDlg&) { std::raise(SIGTERM); }}, EndCase{"SIGINT twice", [](CToviDlg&) {
                                                                                std::raise(SIGINT);
                                                                                // The second signal comes before the first has been
                                                                                // handled by the window. It must neither kill the
                                                                                // process nor start another write.
                                                                                std::raise(SIGINT);
                                                                            }}));

TEST_F(TreeWindowTest, SignalDuringTheLoginPromptEndsWithoutMessageOrWriting)
{
    SettingsRecord settings;
    settings.SetUsePassword(1);
    settings.SetPassword(u"secret");
    WriteSettings(settings);
    WriteCameras({Cam(u"C")});
    const auto cameraBytes = Bytes(CameraFileName);
    TreeWindowEnvironment env = Env();
    env.handleSignals = true;
    bool promptClosedBySignal = false;
    ScopedModalHandler modal([&](QDialog& dialog) {
        // The signal is raised while the prompt is open. The wait lets it be delivered, which has
        // to close the prompt without any button being pressed.
        std::raise(SIGTERM);
        WaitFor([&] { return !dialog.isVisible(); });
        promptClosedBySignal = !dialog.isVisible();
    });
    ScopedMessages messages;
    // The window is built directly because Start would destroy a refused window and return null,
    // and its refused state is checked below.
    CToviDlg window(env);
    EXPECT_FALSE(window.OnInitDialog());
    EXPECT_TRUE(promptClosedBySignal);
    EXPECT_TRUE(CToviDlgProbe::WasRefused(window));
    // A prompt closed by a signal refuses the start just as a cancelled one does, but the box
    // about a wrong password must not appear.
    EXPECT_TRUE(messages.shown.empty());
    // Finishing a refused window must not write. The outline never existed in this test, so its
    // absence shows that the shutdown's write was skipped.
    window.done(IDCANCEL);
    EXPECT_EQ(Bytes(CameraFileName), cameraBytes);
    EXPECT_FALSE(Exists(OutlineFileName));
}

TEST_F(TreeWindowTest, SignalPendingBeforeTheGateLetsNobodyIn)
{
    TreeWindowEnvironment env = Env();
    env.handleSignals = true;
    // The constructor must already have installed the signal handlers, since the raise comes
    // before OnInitDialog.
    CToviDlg window(env);
    std::raise(SIGTERM); // caught, but not yet handed to the UI thread
    // No settings file exists, so no password could refuse this start. No event loop has run since
    // the raise either, so OnInitDialog has to pick up the pending signal itself.
    EXPECT_FALSE(window.OnInitDialog());
    window.done(IDCANCEL);
    EXPECT_FALSE(Exists(CameraFileName));
    EXPECT_FALSE(Exists(OutlineFileName));
}

TEST_F(TreeWindowTest, EndRequestClosesTheDialogsAboveTheTreeWindowFirst)
{
    WriteCameras({Cam(u"C")});
    auto window = Start();
    ASSERT_TRUE(window);
    bool settingsClosed = false;
    // The end request comes from inside the running settings dialog. The dialog has to be hidden
    // by the time RequestEnd returns, so the flag is taken right after the call.
    ScopedModalHandler modal([&](QDialog& dialog) {
        window->RequestEnd();
        settingsClosed = !dialog.isVisible();
    });
    window->RunCommand(kCmdSettings);
    EXPECT_TRUE(settingsClosed);
    // The window's own end may follow only after the dialog's run has returned, so the write is
    // waited for and not expected at once.
    WaitFor([&] { return CToviDlgProbe::HasWritten(*window); });
    EXPECT_TRUE(CToviDlgProbe::HasWritten(*window));
    EXPECT_EQ(Bytes(CameraFileName).size(), CameraRecord::Size);
    EXPECT_FALSE(Exists(SettingsFileName)) << "a dialog closed by the end request saves nothing";
}

// Menus are compared entry by entry with their command numbers and texts, then the bar's buttons
// are compared by their position on screen.
TEST_F(TreeWindowTest, BottomBarHoldsBothMenusThenTheFourButtons)
{
    auto window = Start();
    ASSERT_TRUE(window);
    struct MenuCase {
        int button;
        const char* text;
        std::vector<std::pair<int, const char*>> entries; // command and text; 0 for a separator
    };
    const std::vector<MenuCase> menus{
        {str::FileMenu, "&Файл",
            {{kCmdSettings, "Настройки"}, {kCmdViewSettings, "Параметры просмотра"}, {0, ""},
                {kCmdHelp, "Помощь"}, {kCmdAbout, "О программе..."}, {0, ""}, {kCmdExit, "Выход"}}},
        {str::CameraMenu, "&Камера",
            {{kCmdAddGroup, "Добавить группу камер"}, {kCmdAddCamera, "Добавить камеру"},
                {kCmdEdit, "Редактировать"}, {kCmdDelete, "Удалить"}, {kCmdShowGroup, "Показать группу"}}}};
    for (const MenuCase& m : menus) {
        auto* button = window->findChild<QToolButton*>(QString::number(m.button));
        ASSERT_NE(button, nullptr) << m.button;
        EXPECT_EQ(button->text(), QString::fromUtf8(m.text));
        EXPECT_TRUE(button->isEnabled());
        ASSERT_NE(button->menu(), nullptr);
        const QList<QAction*> actions = button->menu()->actions();
        // The sizes must match before the loop, which uses the index of each action to read the
        // expected entries.
        ASSERT_EQ(actions.size(), static_cast<qsizetype>(m.entries.size())) << m.button;
        for (qsizetype i = 0; i < actions.size(); ++i) {
            const auto& [command, text] = m.entries[static_cast<std::size_t>(i)];
            // Command 0 stands for a separator, which must have neither an object name nor a text.
            EXPECT_EQ(actions[i]->isSeparator(), command == 0) << m.button << " " << i;
            EXPECT_EQ(actions[i]->objectName(), command == 0 ? QString() : QString::number(command));
            EXPECT_EQ(actions[i]->text(), QString::fromUtf8(text));
        }
    }
    // Bar order: the two menus, then the tool buttons of the tree window's toolbar.
    QList<QToolButton*> buttons;
    // The search returns buttons in object order and includes hidden ones, so the visible ones are
    // picked out and sorted to get the order the user sees.
    for (QToolButton* b : window->findChildren<QToolButton*>()) {
        if (b->isVisible())
            buttons.append(b);
    }
    // x() is relative to the parent widget, so this order is meaningful only while the buttons
    // share one parent.
    std::sort(buttons.begin(), buttons.end(), [](QToolButton* a, QToolButton* b) { return a->x() < b->x(); });
    QStringList order;
    for (QToolButton* b : buttons)
        order << b->objectName();
    EXPECT_EQ(order,
        (QStringList{QString::number(str::FileMenu), QString::number(str::CameraMenu),
            QString::number(kCmdView), QString::number(kCmdSettings), QString::number(kCmdAbout),
            QString::number(kCmdHelp)}));
    for (const int tool : {kCmdView, kCmdSettings, kCmdAbout, kCmdHelp})
        EXPECT_FALSE(window->findChild<QToolButton*>(QString::number(tool))->icon().isNull()) << tool;
}

TEST_F(TreeWindowTest, EscapeDoesNotEndTheRun)
{
    auto window = Start();
    ASSERT_TRUE(window);
    // Qt dialogs normally reject on Escape, which here would hide the window and end the run. The
    // event is sent synchronously, so the result can be checked at once.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &escape);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(CToviDlgProbe::HasWritten(*window));
}

TEST_F(TreeWindowTest, HelpAndAboutRunWithTheProgramFolder)
{
    TreeWindowEnvironment env = Env();
    // The callbacks hold this list by reference. It is declared before the window and so outlives
    // it.
    QStringList opened;
    env.openHelp = [&](QWidget* owner, const QString& folder) {
        opened << QStringLiteral("help:") + folder;
        EXPECT_NE(owner, nullptr);
    };
    env.openAbout = [&](QWidget*, const QString& folder) { opened << QStringLiteral("about:") + folder; };
    auto window = Start(env);
    ASSERT_TRUE(window);
    // Help is started from its toolbar button and About from its menu entry, so both routes to a
    // command are covered, each giving the program folder.
    window->findChild<QToolButton*>(QString::number(kCmdHelp))->click();
    window->findChild<QAction*>(QString::number(kCmdAbout))->trigger();
    const QString folder = QString::fromStdString(dir.Folder());
    EXPECT_EQ(opened, (QStringList{QStringLiteral("help:") + folder, QStringLiteral("about:") + folder}));
}

TEST_F(TreeWindowTest, SettingsAreTakenOverOnlyAfterOk)
{
    // The group sits between the two cameras, so a list that merely cut off the first or last
    // record would not pass.
    WriteCameras({Cam(u"Вход"), CameraRecord::Group(u"Группа"), Cam(u"Двор")});
    auto window = Start();
    ASSERT_TRUE(window);
    QStringList listed;
    ScopedModalHandler cancel([&](QDialog& dialog) {
        auto* list = FindControl<QComboBox>(dialog, kCtlTopLeftCamera);
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->count(); ++i)
            listed << list->itemText(i);
        // A different camera is chosen before cancelling. Had the dialog written its choice
        // straight through, the settings would no longer equal a default record.
        list->setCurrentIndex(list->findText(QStringLiteral("Двор")));
        PressCancel(dialog);
    });
    window->OnSettings();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("<нет>"), QStringLiteral("Вход"), QStringLiteral("Двор")}))
        << "groups are never listed";
    EXPECT_EQ(CToviDlgProbe::Settings(*window), SettingsRecord());
    EXPECT_FALSE(Exists(SettingsFileName));

    // This handler takes over from the cancelling one, which is still in scope, and answers the
    // second run of the dialog.
    ScopedModalHandler ok([&](QDialog& dialog) {
        auto* list = FindControl<QComboBox>(dialog, kCtlBottomCamera);
        list->setCurrentIndex(list->findText(QStringLiteral("Двор")));
        PressOk(dialog);
    });
    window->OnSettings();
    EXPECT_EQ(CToviDlgProbe::Settings(*window).BottomCamera(), u"Двор");
    // After OK the file must hold exactly the bytes of the record in memory, so the two cannot
    // drift apart.
    EXPECT_EQ(Bytes(SettingsFileName),
        std::vector<std::uint8_t>(CToviDlgProbe::Settings(*window).Bytes().begin(),
            CToviDlgProbe::Settings(*window).Bytes().end()));
}

} // namespace
} // namespace tovi::test
