/*
 * Runs the camera tree window from start-up to the final write. DoModal calls OnInitDialog, which
 * picks folders, settings and language, passes the password prompt and only then loads the table
 * and the tree. Records and tree items are tied together by name alone, so every edit changes both
 * and then calls SaveEdits. m_state decides what may reach the disk: the files are written only
 * while it is Running. Every end, from a command, the window or a signal, leads to done and
 * DestroyWindow, and RequestEnd first closes open dialogs one at a time through the event loop.
 */
#include "treewnd/CToviDlg.h"

#include <cstdio>
#include <functional>

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <QTreeWidgetItem>
#include <QVBoxLayout>
#include <QWindow>

#include "dialogs/CCameraDlg.h"
#include "dialogs/CGroupDlg.h"
#include "dialogs/CPasswordDlg.h"
#include "dialogs/CSettingsDlg.h"
#include "dialogs/CViewSettingsDlg.h"
#include "platform/system/ExtensionSettings.h"
#include "platform/system/Utf16Text.h"
#include "platform/ui/ErrorText.h"
#include "platform/ui/Language.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRun.h"
#include "platform/ui/StringTable.h"
#include "res/Pictures.h"
#include "res/StringTable.h"
#include "store/Outline.h"
#include "store/StoreFiles.h"
#include "treewnd/BlockedCloseWatch.h"
#include "treewnd/CameraLookup.h"
#include "treewnd/CameraTreeWidget.h"
#include "treewnd/ExecutableFolder.h"
#include "treewnd/SignalPipe.h"
#include "treewnd/TreeBar.h"
#include "treewnd/TreeWidgetOutline.h"
#include "treewnd/TreeWindowPlace.h"
#include "viewer/CViewerDlg.h"
#include "viewer/ViewerOwner.h"

namespace tovi {

namespace {

std::filesystem::path ToPath(const QString& file)
{
    // toStdString gives UTF-8, which a POSIX path takes byte for byte, so a Cyrillic folder name
    // does not depend on the locale.
    return std::filesystem::path(file.toStdString());
}

} // namespace

// env is moved into m_env before the body runs, so the body and everything it calls must read
// m_env and never the parameter. FitToScreen already does so through AvailableArea.
CToviDlg::CToviDlg(TreeWindowEnvironment env, QWidget* parent)
    : QDialog(parent)
    , m_hIcon(ToviIcon(kIconProgram))
    , m_env(std::move(env))
{
    setObjectName(QString::number(kDlgTree));
    setWindowTitle(QStringLiteral("Tovi+"));
    setWindowIcon(m_hIcon);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
    setSizeGripEnabled(false);
    FitToScreen();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* treeArea = new QVBoxLayout;
    treeArea->setContentsMargins(3, 3, 3, 3); // the tree keeps 3 pixels from every side
    m_tree = new CameraTreeWidget(this);
    treeArea->addWidget(m_tree);
    layout->addLayout(treeArea, 1);
    connect(m_tree, &CameraTreeWidget::DoubleTapped, this, &CToviDlg::OnDblClk);

    // Signals are caught from the start, so one that comes before the login gate has let the
    // user in can still end the run without writing anything.
    if (m_env.handleSignals) {
        m_pSignals = new SignalPipe(this);
        connect(m_pSignals, &SignalPipe::Received, this, &CToviDlg::OnSignal);
    }
    // Closing the window ends the run even while a dialog above it keeps Qt from passing the
    // request on (the viewer's closing wait, say); an open editor is brought forward instead.
    new BlockedCloseWatch(*this, [this] { RequestEnd(EndSource::Window); });
}

CToviDlg::~CToviDlg()
{
    // Covers a window destroyed without done(). The tree is a child widget that the base class
    // deletes only after this body, so the outline can still be read from it here.
    DestroyWindow();
}

int CToviDlg::DoModal()
{
    if (!OnInitDialog())
        return IDCANCEL;
    // The zero timer fires only when RunModal turns the event loop, so the start view opens above
    // a running window. OpenStartView returns after its viewer has closed; on true the tree window
    // simply goes on running.
    if (!m_env.startView.camera.isEmpty() || !m_env.startView.group.isEmpty()) {
        // Once the tree window shows; a name that matches nothing ends the run at once.
        QTimer::singleShot(0, this, [this] {
            if (!OpenStartView()) {
                m_nExitStatus = 2;
                done(IDCANCEL);
            }
        });
    }
    const int result = RunModal(*this);
    // Normally done() has written already and this call changes nothing; it covers a run that
    // ended without it.
    DestroyWindow();
    return result;
}

bool CToviDlg::OnInitDialog()
{
    // A second call does not start anything again: it only reports whether the first one got
    // through.
    if (m_state != State::Constructed)
        return m_state == State::Running;
    // While Starting, DestroyWindow and SaveEdits write nothing and CloseTopModal does not call
    // done, because the table and the tree are still empty and would replace the user's files.
    m_state = State::Starting;

    // The folders come first because each path below is built from them. The file names are
    // appended with nothing between, so the separator has to be part of one of the two strings.
    // Extension() must be open before ChooseLanguage reads the language setting from it.
    ChooseFolders();
    m_strSettingsFile = m_strFolder + QLatin1String(SettingsFileName);
    m_strOutlineFile = m_strFolder + QLatin1String(OutlineFileName);
    m_strCameraFile = m_strFolder + QLatin1String(CameraFileName);
    Extension().Open(m_strFolder + QLatin1String(ExtensionFileName));
    // The remembered place before the splash, which makes the window exist: only then is a move
    // the frame's place for sure.
    FitToScreen();
    ChooseLanguage();
    if (m_env.showSplash)
        m_env.showSplash(this);
    RemoveStoreLeftovers(ToPath(m_strFolder));
    m_nCurrentCamera = 0;
    m_nLayoutCameras = {0, 0, 0};

    // Reads use the source folders, while the three file paths set above lie in m_strFolder. The
    // two may differ: a store read from one folder is then written to the other from the first
    // save on.
    const bool settingsRead
        = ReadSettingsFile(ToPath(m_strSettingsSource + QLatin1String(SettingsFileName)), m_settings);
    if (settingsRead && m_settings.UsePassword() == 1 && !LoginGate())
        return false;
    // A signal still waiting in the pipe came before the user was let in.
    if (m_pSignals)
        m_pSignals->DrainNow();
    // An end requested up to now went through CloseTopModal while the state was Starting, which
    // closes dialogs but does not call done. The flag must therefore be acted on here, or the
    // window would open in spite of the request.
    if (m_bEndRequested) {
        RefuseLogin(false);
        return false;
    }
    // From here on DestroyWindow writes both files. The loading below must therefore finish
    // without returning to the event loop: an end in between would write a half-filled table and
    // tree.
    m_state = State::Running;

    // The cast holds because the constructor installed a QVBoxLayout, which is a QBoxLayout.
    // Another kind of layout there would break this line without a compile error.
    BuildTreeBar(*this, *static_cast<QBoxLayout*>(layout()), [this](int command) { RunCommand(command); });
    m_imageList = {ToviIcon(kIconCamera), ToviIcon(kIconCameras)};
    m_tree->SetImageList(m_imageList);
    m_tree->clear();
    TreeWidgetOutline outline(*m_tree);
    m_tree->setUpdatesEnabled(false);
    ReadOutline(ToPath(m_strStoreSource + QLatin1String(OutlineFileName)), outline);
    ReadCameraFile(ToPath(m_strStoreSource + QLatin1String(CameraFileName)), m_cameras);
    // Needs both reads done: it looks up each item's name in the table to set the group icons, on
    // which IsGroupItem and so all the group commands depend.
    LinkItems();
    ShowEmptyHint();
    m_tree->setUpdatesEnabled(true);
    m_tree->setFocus();
    return true;
}

bool CToviDlg::LoginGate()
{
    CPasswordDlg prompt(nullptr);
    prompt.SetKeepTemplateSize(true);
    prompt.SetCoverArea(geometry());
    const int result = RunModal(prompt);
    // Checked before the result, because RequestEnd closes the prompt by rejecting it. Without
    // this test a signal would look like a cancelled login and bring up the wrong-password box
    // with nobody there to answer it.
    if (m_bEndRequested) {
        RefuseLogin(false);
        return false;
    }
    // Cancelling the prompt counts as a wrong password and shows the same message.
    if (result != IDOK || !m_settings.PasswordEquals(prompt.Password().toStdU16String())) {
        RefuseLogin(true);
        return false;
    }
    return true;
}

void CToviDlg::RefuseLogin(bool showMessage)
{
    // Set before the box opens, since the box runs its own event loop: a repeated signal arriving
    // there finds the run already over, and DestroyWindow will write nothing.
    m_state = State::Refused;
    if (showMessage)
        ShowMessageBox(nullptr, LoadString(str::WrongPassword), MB_ICONHAND);
}

QStringList CToviDlg::WriteStore()
{
    // The outline is read straight from the widget, so the tree on screen is the only copy of the
    // structure. The outline is still written when the camera file fails, and the list then holds
    // one text for each failure, from none to two.
    TreeWidgetOutline outline(*m_tree);
    QStringList failures;
    if (const std::error_code error = WriteCameraFile(ToPath(m_strCameraFile), m_cameras))
        failures.append(WriteFailedText(m_strCameraFile, error));
    if (const std::error_code error = WriteOutline(ToPath(m_strOutlineFile), outline))
        failures.append(WriteFailedText(m_strOutlineFile, error));
    return failures;
}

bool CToviDlg::SaveEdits()
{
    // Before Running the table is not loaded, and after it the final write is done or forbidden.
    if (m_state != State::Running)
        return false;
    ShowEmptyHint();
    // A crash or a power cut later loses nothing the user has confirmed.
    const QStringList failures = WriteStore();
    if (!failures.isEmpty())
        ShowMessageBox(this, failures.join(QLatin1Char('\n')), MB_ICONHAND);
    // A failed save keeps the edit in memory. m_bWritten is not touched here, so the next edit and
    // the end of the run both try again.
    return failures.isEmpty();
}

void CToviDlg::ShowEmptyHint()
{
    for (std::int32_t i = 0; i < m_cameras.Count(); ++i) {
        if (m_cameras.At(i).IsCamera()) {
            m_tree->SetHint(QString());
            return;
        }
    }
    m_tree->SetHint(LoadString(str::EmptyTreeHint)
                        .arg(TreeCommandShortcut(kCmdAddCamera).toString(QKeySequence::NativeText)));
}

void CToviDlg::DestroyWindow()
{
    if (m_state == State::Running && !m_bWritten) {
        // Set before the writing, because a failure box below runs an event loop in which done()
        // can be called again. That inner call then skips the writing instead of starting it
        // twice.
        m_bWritten = true;
        RememberTreeWindowPlace(*this);
        // A file that cannot be replaced keeps its old content; the user learns what was not
        // saved before the program ends. Nobody may be there to answer a box after a signal or
        // at the session's end, and the end must not wait: the log gets it instead.
        const QStringList failures = WriteStore();
        if (!failures.isEmpty()) {
            if (m_bEndRequested && m_endSource == EndSource::Unattended) {
                for (const QString& failure : failures)
                    std::fprintf(stderr, "tovi: %s\n", failure.toLocal8Bit().constData());
                std::fflush(stderr);
            } else {
                ShowMessageBox(this, failures.join(QLatin1Char('\n')), MB_ICONHAND);
            }
        }
    }
    // A window that was never started stays Constructed, so OnInitDialog can still start it
    // afterwards.
    if (m_state != State::Constructed)
        m_state = State::Destroyed;
}

void CToviDlg::done(int result)
{
    // QDialog leads accept, reject and the window's close button here, so this one override covers
    // them all. Writing comes before QDialog::done, which hides the window, so its place is taken
    // and any failure box appears while it is still shown.
    DestroyWindow();
    QDialog::done(result);
}

void CToviDlg::keyPressEvent(QKeyEvent* event)
{
    // Escape would end the main window's run at a stray key; the window closes as a window does.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CToviDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window manager's frame is known only now.
    FitToScreen();
    raise();
    activateWindow();
}

QRect CToviDlg::AvailableArea() const
{
    if (m_env.availableArea)
        return m_env.availableArea();
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void CToviDlg::FitToScreen()
{
    FitTreeWindow(*this, QSize(kDefaultWidth, kDefaultHeight), AvailableArea());
}

void CToviDlg::ChooseLanguage()
{
    // Never from the environment: the command line, else the setting, else the language in use
    // (Russian at the start), set again for Qt's own texts.
    const QString code = m_env.language.isEmpty() ? LanguageSetting(Extension()) : m_env.language;
    // A command-line value that is no language code falls back to the language in use and not to
    // the setting, because the setting is read only when the command line gave nothing.
    SetLanguage(IsLanguageCode(code) ? code : CurrentLanguage(), m_strShareFolder);
}

void CToviDlg::RequestEnd(EndSource source)
{
    // The flag is never cleared, so a repeated request starts no second chain of timers. The first
    // source stands unless OnSignal changes it.
    if (m_bEndRequested)
        return;
    m_bEndRequested = true;
    m_endSource = source;
    CloseTopModal();
}

void CToviDlg::OnSignal(int signalNumber)
{
    // After a window close the first signal still comes in here: it turns the end unattended, and
    // RequestEnd returns at once as the end is already under way. Only the next signal gets past
    // this block and ends the process.
    if (!m_bSignalled || !m_bEndRequested) {
        m_bSignalled = true;
        // An end a person asked for first still gives way to the signal's: no box then.
        m_endSource = EndSource::Unattended;
        RequestEnd(EndSource::Unattended);
        return;
    }
    if (m_bWritten || m_state == State::Destroyed || m_state == State::Refused)
        return; // the run is over already
    if (m_env.endAtOnce)
        m_env.endAtOnce(signalNumber);
    else
        SignalPipe::EndProcess(signalNumber);
}

// Closes at most one window per call and comes back by timer, since the code that opened a dialog
// sits in a nested event loop and must return before the one below can close. When only the tree
// window is left, done ends the run; during start-up the flag alone remains, for LoginGate and
// OnInitDialog to see.
void CToviDlg::CloseTopModal()
{
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        QTimer::singleShot(0, this, &CToviDlg::CloseTopModal);
        return;
    }
    QWidget* top = QApplication::activeModalWidget();
    if (top && top != this) {
        // m_pClosing is a QPointer and turns null when its dialog is deleted, so a new dialog at
        // the same address is not mistaken for the one already closing.
        if (top == m_pClosing) {
            // Still closing (the viewer waits for its workers): look again a little later.
            QTimer::singleShot(50, this, &CToviDlg::CloseTopModal);
            return;
        }
        // Each dialog closes as after "Отмена"; its caller then unwinds, and the next one above
        // the tree window is closed on the next turn of the event loop.
        m_pClosing = top;
        if (auto* dialog = qobject_cast<QDialog*>(top))
            dialog->reject();
        else
            top->close();
        QTimer::singleShot(0, this, &CToviDlg::CloseTopModal);
        return;
    }
    if (m_state == State::Running)
        done(IDCANCEL);
}

void CToviDlg::LinkItems()
{
    const NameIndex index(m_cameras);
    const TreeWidgetOutline outline(*m_tree);
    for (OutlineTree::Item item = outline.FirstRoot(); item != 0; item = NextItem(outline, item)) {
        QTreeWidgetItem* widgetItem = TreeWidgetOutline::ToWidgetItem(item);
        // With a group record followed by a camera record of the same name, the item gets the
        // camera icon in bold. An item whose name has no record stays as it was read.
        if (const NameLink* link = index.Find(widgetItem->text(0).toStdU16String())) {
            // Items are read in as cameras: most need no change, and each change costs a
            // round through the view.
            if (CameraTreeWidget::Image(widgetItem) != link->image)
                m_tree->SetImage(widgetItem, link->image);
            if (link->bold && !CameraTreeWidget::IsBold(widgetItem))
                CameraTreeWidget::SetBold(widgetItem, true);
        }
    }
}

QTreeWidgetItem* CToviDlg::SelectedItem() const
{
    const QList<QTreeWidgetItem*> selected = m_tree->selectedItems();
    return selected.isEmpty() ? nullptr : selected.front();
}

bool CToviDlg::IsGroupItem(const QTreeWidgetItem* item) const
{
    // The icon is what marks an item as a group, not its record, so code that creates or relinks
    // items must keep the image right. No item counts as no group.
    return item && CameraTreeWidget::Image(item) == 1;
}

void CToviDlg::RunCommand(int command)
{
    switch (command) {
    case kCmdExit:
        done(IDCANCEL);
        break;
    case kCmdSettings:
        OnSettings();
        break;
    case kCmdViewSettings: {
        CViewSettingsDlg dialog(this);
        RunModal(dialog);
        break;
    }
    case kCmdAddGroup:
        OnAddGroup();
        break;
    case kCmdAddCamera:
        OnAddCamera();
        break;
    case kCmdDelete:
        OnDelete();
        break;
    case kCmdHelp:
        OnHelp();
        break;
    case kCmdEdit:
        OnEdit();
        break;
    case kCmdView:
        OnView();
        break;
    case kCmdShowGroup:
        OnShowGroup();
        break;
    case kCmdAbout:
        OnAbout();
        break;
    default:
        break;
    }
}

void CToviDlg::ChooseFolders()
{
    if (!m_env.folder.isEmpty()) {
        // A given folder serves for all reading and writing; only the resources may lie elsewhere.
        // The program folder and the environment are then not looked at.
        m_strFolder = m_env.folder;
        m_strShareFolder = m_env.shareFolder.isEmpty() ? m_env.folder : m_env.shareFolder;
        m_strStoreSource = m_strSettingsSource = m_strFolder;
        return;
    }
    const QString exe = m_env.executableFolder.isEmpty() ? ExecutableFolder() : m_env.executableFolder;
    FolderInputs inputs = EnvironmentFolderInputs();
    inputs.writable = m_env.folderWritable;
    const ProgramFolders folders = ChooseProgramFolders(exe, inputs);
    m_strFolder = folders.data;
    m_strShareFolder = folders.resources;
    m_strStoreSource = folders.storeSource;
    m_strSettingsSource = folders.settingsSource;
}

void CToviDlg::OnHelp()
{
    if (m_env.openHelp)
        m_env.openHelp(this, m_strShareFolder);
}

void CToviDlg::OnAbout()
{
    if (m_env.openAbout)
        m_env.openAbout(this, m_strFolder);
}

void CToviDlg::OnSettings()
{
    QStringList names;
    for (std::int32_t i = 0; i < m_cameras.Count(); ++i) {
        if (m_cameras.At(i).IsCamera())
            names.append(ToQString(m_cameras.At(i).Name()));
    }
    CSettingsDlg dialog(this);
    dialog.SetSettings(m_settings);
    dialog.SetSettingsFile(ToPath(m_strSettingsFile));
    dialog.SetCameraNames(names);
    // The new layout names take effect with the next viewer, as OpenViewer looks them up each
    // time. After a cancel the settings stay untouched.
    if (RunModal(dialog) == IDOK)
        m_settings = dialog.Settings();
}

void CToviDlg::OnAddGroup()
{
    QTreeWidgetItem* selected = SelectedItem();
    const bool selectedIsGroup = IsGroupItem(selected);
    std::vector<std::u16string> names;
    names.reserve(static_cast<std::size_t>(m_cameras.Count()));
    for (std::int32_t i = 0; i < m_cameras.Count(); ++i)
        names.push_back(m_cameras.At(i).Name());
    CGroupDlg dialog(this);
    dialog.SetExistingNames(std::move(names));
    if (RunModal(dialog) != IDOK)
        return;
    const QString name = dialog.Name();
    QTreeWidgetItem* item = m_tree->NewItem(name, 1);
    CameraTreeWidget::SetBold(item, true);
    // The new group goes inside the selection only if that is a group and the root was not chosen.
    // With a camera selected it lands at the top level even when AddToRoot is 0.
    if (dialog.AddToRoot() == 0 && selectedIsGroup)
        selected->addChild(item);
    else
        m_tree->addTopLevelItem(item);
    m_cameras.Append(CameraRecord::Group(name.toStdU16String()));
    SaveEdits();
}

void CToviDlg::OnAddCamera()
{
    QTreeWidgetItem* selected = SelectedItem();
    const bool selectedIsGroup = IsGroupItem(selected);
    CCameraDlg dialog(this, m_cameras, false, ToPath(m_strShareFolder));
    if (RunModal(dialog) != IDOK)
        return;
    const CameraRecord camera = dialog.Camera();
    QTreeWidgetItem* item = m_tree->NewItem(ToQString(camera.Name()), 0);
    if (selectedIsGroup)
        selected->addChild(item);
    else
        m_tree->addTopLevelItem(item);
    // The record goes to the end of the table wherever the item stands in the tree; table order
    // and tree order are independent.
    m_cameras.Append(camera);
    SaveEdits();
}

void CToviDlg::OnEdit()
{
    QTreeWidgetItem* selected = SelectedItem();
    if (!selected) {
        ShowMessageBox(this, LoadString(str::NoItemToEdit), MB_ICONHAND);
        return;
    }
    const std::int32_t index = m_cameras.FindFirst(selected->text(0).toStdU16String());
    if (index < 0)
        return;
    // The record may refer into the table, so both branches read from it only before Replace
    // changes that slot.
    const CameraRecord& record = m_cameras.At(index);
    if (record.IsGroup()) {
        CGroupDlg dialog(this);
        dialog.SetName(ToQString(record.Name()));
        if (RunModal(dialog) != IDOK)
            return;
        m_cameras.Replace(index, CameraRecord::Group(dialog.Name().toStdU16String()));
        // The item must take the new name together with its record, or later lookups by name would
        // no longer find the record.
        selected->setText(0, dialog.Name());
        SaveEdits();
        return;
    }
    CCameraDlg dialog(this, m_cameras, true, ToPath(m_strShareFolder));
    dialog.SetCamera(record);
    if (RunModal(dialog) != IDOK)
        return;
    const CameraRecord camera = dialog.Camera();
    m_cameras.Replace(index, camera);
    selected->setText(0, ToQString(camera.Name()));
    SaveEdits();
}

void CToviDlg::OnDelete()
{
    QTreeWidgetItem* selected = SelectedItem();
    if (!selected)
        return;
    if (ShowMessageBox(this, LoadString(str::ConfirmDelete), MB_YESNO_QUESTION) != IDYES)
        return;
    const std::u16string name = selected->text(0).toStdU16String();
    // Runs backwards because a removal moves the later records down by one. Going forwards over A,
    // B, B, removing index 1 would bring the second B to index 1 while the loop went on to 2.
    for (std::int32_t i = m_cameras.Count() - 1; i >= 0; --i) {
        if (m_cameras.At(i).NameEquals(name))
            m_cameras.RemoveAt(i);
    }
    delete selected; // with every item below it
    SaveEdits();
}

void CToviDlg::OnDblClk()
{
    const QTreeWidgetItem* selected = SelectedItem();
    const std::u16string text = selected ? selected->text(0).toStdU16String() : std::u16string();
    // Asks for the first camera of the name, where OnView asks for the last: if records 2 and 5
    // share it, a double click opens 2 and the view command opens 5. A group item with no camera
    // of its name opens nothing.
    const std::int32_t index = FirstCameraNamed(m_cameras, text);
    if (index < 0)
        return;
    m_nCurrentCamera = index;
    OpenViewer();
}

void CToviDlg::OnView()
{
    const QTreeWidgetItem* selected = SelectedItem();
    const std::u16string text = selected ? selected->text(0).toStdU16String() : std::u16string();
    // Without a match the camera viewed last stays current, so the command opens that one again,
    // or record 0 at the start.
    if (const std::int32_t index = LastCameraNamed(m_cameras, text); index >= 0)
        m_nCurrentCamera = index;
    OpenViewer();
}

void CToviDlg::LookUpLayoutCameras()
{
    const std::array<std::u16string, 3> layoutNames{
        m_settings.TopLeftCamera(), m_settings.TopRightCamera(), m_settings.BottomCamera()};
    // The slots are top left, top right and bottom, in that order. A name that matches no camera
    // leaves its slot with the earlier index.
    for (std::size_t i = 0; i < layoutNames.size(); ++i) {
        if (const std::int32_t index = LastCameraNamedIgnoringCase(m_cameras, layoutNames[i]); index >= 0)
            m_nLayoutCameras[i] = index;
    }
}

void CToviDlg::OnShowGroup()
{
    const QTreeWidgetItem* group = SelectedItem();
    // A camera at the top level has no parent, so group becomes null and the next test ends the
    // command.
    if (group && !IsGroupItem(group))
        group = group->parent();
    if (!group || !IsGroupItem(group))
        return;
    OpenViewer(group);
}

std::vector<std::int32_t> CToviDlg::GroupCameras(const QTreeWidgetItem* group) const
{
    std::vector<std::int32_t> cameras;
    // A std::function, because the lambda has to call itself. Nested groups are flattened in
    // place: a group holding A, a subgroup of B and C, and then D gives A, B, C, D. Items without
    // a camera record are left out.
    const std::function<void(const QTreeWidgetItem*)> collect = [&](const QTreeWidgetItem* item) {
        for (int i = 0; i < item->childCount(); ++i) {
            const QTreeWidgetItem* child = item->child(i);
            if (IsGroupItem(child)) {
                collect(child);
            } else if (const std::int32_t index
                       = FirstCameraNamed(m_cameras, child->text(0).toStdU16String());
                       index >= 0) {
                cameras.push_back(index);
            }
        }
    };
    collect(group);
    return cameras;
}

bool CToviDlg::OpenStartView()
{
    const StartView& start = m_env.startView;
    // A group takes precedence when a camera is named as well. Every tour name is checked before
    // anything opens, so a mistyped later one fails at once and not in the middle of the tour.
    if (!start.group.isEmpty()) {
        for (const QString& name : start.tourGroups.isEmpty() ? QStringList{start.group} : start.tourGroups) {
            if (!FindGroupWithCameras(name)) {
                std::fprintf(
                    stderr, "tovi: no group named '%s' with cameras\n", name.toLocal8Bit().constData());
                return false;
            }
        }
        // Only the tour list was checked when there is one, so start.group is expected to be its
        // first name; OpenViewer relies on the same when it adds the tour from index 1.
        OpenViewer(FindGroupWithCameras(start.group), true);
        return true;
    }
    const std::int32_t index = FirstCameraNamed(m_cameras, start.camera.toStdU16String());
    if (index < 0) {
        std::fprintf(stderr, "tovi: no camera named '%s'\n", start.camera.toLocal8Bit().constData());
        return false;
    }
    m_nCurrentCamera = index;
    OpenViewer();
    return true;
}

const QTreeWidgetItem* CToviDlg::FindGroupWithCameras(const QString& name) const
{
    const QList<QTreeWidgetItem*> found
        = m_tree->findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive | Qt::MatchRecursive);
    for (const QTreeWidgetItem* item : found) {
        // Cameras and empty groups may bear the same name, so the search goes on past them.
        if (IsGroupItem(item) && !GroupCameras(item).empty())
            return item;
    }
    return nullptr;
}

// Returns only when the viewer has closed. Without a group it shows m_nCurrentCamera, which the
// caller has to set first.
void CToviDlg::OpenViewer(const QTreeWidgetItem* group, bool startView)
{
    std::vector<std::int32_t> cameras;
    if (group) {
        cameras = GroupCameras(group);
        if (cameras.empty())
            return; // a group without cameras has nothing to show
        m_nCurrentCamera = cameras.front();
    }
    // However the viewer is opened, its 2+1 shows the cameras the settings name.
    LookUpLayoutCameras();
    // An index left over from deleted records, or an empty table, has no camera to show.
    if (m_nCurrentCamera < 0 || m_nCurrentCamera >= m_cameras.Count())
        return;
    const ViewerOwner owner{m_cameras, m_nCurrentCamera, m_nLayoutCameras, m_strFolder};
    // A copy, so that filling in the place does not alter m_env. Like owner it is declared before
    // the viewer and so outlives it.
    ViewerEnvironment env = m_env.viewer;
    if (!env.place)
        env.place = &Extension();
    CViewerDlg viewer(owner, this, env);
    if (group && startView) {
        const StartView& start = m_env.startView;
        std::vector<WallGroup> groups{WallGroup{group->text(0), std::move(cameras)}};
        // Starts at 1 because the first tour group is already in the list as the start group. For
        // a tour of Yard and Gate, Yard comes from group and only Gate is added here.
        for (qsizetype i = 1; i < start.tourGroups.size(); ++i) {
            if (const QTreeWidgetItem* item = FindGroupWithCameras(start.tourGroups[i]))
                groups.push_back(WallGroup{item->text(0), GroupCameras(item)});
        }
        viewer.ShowWall(std::move(groups), WallShapeOfName(start.layout), start.tourSeconds);
    } else if (group) {
        viewer.ShowGroup(group->text(0), std::move(cameras));
    }
    const QList<QScreen*> screens = QGuiApplication::screens();
    const int screen = m_env.startView.screen;
    // Applies to every viewer of the run, not just the start view. With two screens 0 and 1 are
    // valid; 2 or a negative number passes a null screen.
    viewer.StartOn(
        screen >= 0 && screen < screens.size() ? screens[screen] : nullptr, m_env.startView.fullScreen);
    RunModal(viewer);
}

} // namespace tovi
