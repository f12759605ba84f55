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
    /// Who asked for an end: a person at the window, or nobody who could answer a box (a
    /// signal, the end of the desktop session, the application quitting).
    enum class EndSource { Window, Unattended };
    /// Ends the run like "Выход" from outside: every dialog open above the tree window is closed
    /// first. Before the login gate has let the user in, the start-up is refused silently instead
    /// and nothing is written. An unattended end reports a failed write on standard error.
    void RequestEnd(EndSource source = EndSource::Unattended);
    /// SIGTERM or SIGINT: the first ends the run unattended; another while that end still waits
    /// (a viewer finishing its downloads, say) ends the process at once.
    void OnSignal(int signalNumber);
    /// Writes the camera file and then the outline, as at the end of the run, after a confirmed
    /// edit; a failure is shown. True when both were written.
    bool SaveEdits();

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

    /// Ends the modal run; the shutdown writes the files first.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class CToviDlgProbe; // the read-only views of tests, the gallery and the benchmarks

    enum class State { Constructed, Starting, Running, Refused, Destroyed };

    void ChooseFolders();
    /// Writes both files; the reports of those that failed.
    QStringList WriteStore();
    bool LoginGate();
    void RefuseLogin(bool showMessage);
    QTreeWidgetItem* SelectedItem() const;
    bool IsGroupItem(const QTreeWidgetItem* item) const;
    void LookUpLayoutCameras();
    /// startView: the wall also takes the command line's tour and layout.
    void OpenViewer(const QTreeWidgetItem* group = nullptr, bool startView = false);
    /// The first group item of that name that holds cameras, or none.
    const QTreeWidgetItem* FindGroupWithCameras(const QString& name) const;
    /// The cameras below a group item, in tree order, as record indexes.
    std::vector<std::int32_t> GroupCameras(const QTreeWidgetItem* group) const;
    /// What the command line asked to open; false (with the message on standard error) when
    /// its name matches nothing.
    bool OpenStartView();
    void CloseTopModal();
    QRect AvailableArea() const;
    /// The last run's size and place (Tovi.ini, group "Tree") or the default size in the middle,
    /// but never larger than the screen's available area, and on it.
    void FitToScreen();
    /// Shows the interface in the language of the command line or of the setting.
    void ChooseLanguage();
    /// The tree's hint how to add a camera, while there is none (groups alone count as none).
    void ShowEmptyHint();

    SettingsRecord m_settings;
    QString m_strFolder;
    QString m_strShareFolder;
    QString m_strSettingsFile;
    QString m_strOutlineFile;
    QString m_strCameraFile;
    QString m_strStoreSource;    // where start-up reads the camera file and the outline
    QString m_strSettingsSource; // and the settings file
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
    bool m_bSignalled = false;
    EndSource m_endSource = EndSource::Window;
    QPointer<QWidget> m_pClosing; // the dialog an end request is closing
};

} // namespace tovi
