#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <QDialog>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>

#include "res/Numbers.h"
#include "store/CameraTable.h"
#include "store/SettingsRecord.h"
#include "treewnd/TreeWindowEnvironment.h"

class QAction;
class QBoxLayout;
class QToolButton;
class QTreeWidgetItem;

namespace tovi {

class CameraTreeWidget;
class SignalPipe;

/// The camera tree window, the program's main window: it owns the camera table, the settings
/// and the names of the store files for the whole run, shows and edits the tree, opens the
/// viewer, and writes the camera file and the outline exactly once when its run ends (never
/// after a refused login).
class CToviDlg final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDefaultWidth = 480;
    static constexpr int kDefaultHeight = 640;

    explicit CToviDlg(TreeWindowEnvironment env = {}, QWidget* parent = nullptr);
    ~CToviDlg() override;

    CToviDlg(const CToviDlg&) = delete;
    CToviDlg& operator=(const CToviDlg&) = delete;

    /// Start-up, then the modal run, then the shutdown. Returns the run's result; IDCANCEL
    /// without showing the window when the login was refused.
    int DoModal();
    /// Start-up in its order. False when the login was refused (nothing will be written).
    bool OnInitDialog();
    /// The shutdown: writes the camera file and then the outline, once, if start-up got past
    /// the login gate. Called when the run ends; later calls do nothing.
    void DestroyWindow();
    /// Ends the run like "Выход" from outside (signals, the end of the desktop session): every
    /// dialog open above the tree window is closed first. Before the login gate has let the user
    /// in, the start-up is refused silently instead and nothing is written.
    void RequestEnd();

    /// Gives every tree item the icon and weight of the records of its name (the last record
    /// decides the icon; any group makes it bold). One pass over each through a name index.
    void LinkItems();

    void OnSettings();
    void OnHelp();
    void OnAbout();
    void OnAddGroup();
    void OnAddCamera();
    void OnEdit();
    void OnDelete();
    void OnView();
    void OnDblClk();
    /// The selected group, or the group of the selected camera, on a grid in the viewer.
    void OnShowGroup();
    /// 0, or 2 when the command line named a camera or group that does not exist.
    int ExitStatus() const { return m_nExitStatus; }
    /// Runs the command with the given number; unknown numbers do nothing.
    void RunCommand(int command);

    const SettingsRecord& Settings() const { return m_settings; }
    const QString& Folder() const { return m_strFolder; }
    /// Where Help.html and Tovi.PAT are read (the installed share folder, or Folder()).
    const QString& ShareFolder() const { return m_strShareFolder; }
    const QString& SettingsFile() const { return m_strSettingsFile; }
    const QString& OutlineFile() const { return m_strOutlineFile; }
    const QString& CameraFile() const { return m_strCameraFile; }
    const CameraTable& Cameras() const { return m_cameras; }
    std::int32_t CurrentCamera() const { return m_nCurrentCamera; }
    const std::array<std::int32_t, 3>& LayoutCameras() const { return m_nLayoutCameras; }
    CameraTreeWidget& Tree() const { return *m_tree; }
    bool IsRunning() const { return m_state == State::Running; }
    bool WasRefused() const { return m_state == State::Refused; }
    bool HasWritten() const { return m_bWritten; }

    /// Ends the modal run; the shutdown writes the files first.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class State { Constructed, Starting, Running, Refused, Destroyed };

    void ChooseFolders();
    bool LoginGate();
    void RefuseLogin(bool showMessage);
    void BuildBar();
    QToolButton* AddMenuButton(int stringId, std::initializer_list<int> commands);
    QAction* AddAction(int command, const QString& text);
    void AddToolButton(QBoxLayout* bar, int command);
    QTreeWidgetItem* SelectedItem() const;
    bool IsGroupItem(const QTreeWidgetItem* item) const;
    void OpenViewer(const QTreeWidgetItem* group = nullptr);
    /// The cameras below a group item, in tree order, as record indexes.
    std::vector<std::int32_t> GroupCameras(const QTreeWidgetItem* group) const;
    /// What the command line asked to open; false (with the message on standard error) when
    /// its name matches nothing.
    bool OpenStartView();
    void CloseTopModal();
    QRect AvailableArea() const;
    /// The default size, but never larger than the screen's available area, and on it.
    void FitToScreen();

    SettingsRecord m_settings;
    QString m_strFolder;
    QString m_strShareFolder;
    QString m_strSettingsFile;
    QString m_strOutlineFile;
    QString m_strCameraFile;
    CameraTable m_cameras;
    std::int32_t m_nCurrentCamera = 0;
    std::array<std::int32_t, 3> m_nLayoutCameras{0, 0, 0};
    CameraTreeWidget* m_tree = nullptr;
    QIcon m_hIcon;
    QList<QIcon> m_imageList; // 0: one camera (icon 136), 1: several cameras (icon 137)

    TreeWindowEnvironment m_env;
    SignalPipe* m_pSignals = nullptr;
    State m_state = State::Constructed;
    bool m_bWritten = false;
    int m_nExitStatus = 0;
    bool m_bEndRequested = false;
    QPointer<QWidget> m_pClosing; // the dialog an end request is closing
};

} // namespace tovi
