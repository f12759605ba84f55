#pragma once

#include <QObject>

#include "treewnd/TreeWindowEnvironment.h"

namespace tovi {

class CToviDlg;

/// The application object: runs the camera tree window as the program's main window, and lets
/// the splash look at every input event of the program before it is delivered.
class CToviApp final : public QObject {
    Q_OBJECT
public:
    /// env.folder empty: the folder of the executable. Empty hooks get the program's splash,
    /// help and about windows.
    explicit CToviApp(TreeWindowEnvironment env = {});
    ~CToviApp() override;

    CToviApp(const CToviApp&) = delete;
    CToviApp& operator=(const CToviApp&) = delete;

    /// Runs the program: the tree window's start-up, modal run and shutdown. Returns false: the
    /// program ends when the tree window's run ends, with no message loop of its own.
    bool InitInstance();
    /// The program's exit status once InitInstance has returned: 2 when the command line named
    /// a camera or group that does not exist, else 0.
    int ExitStatus() const { return m_nExitStatus; }

protected:
    /// The input pre-filter: a press that closes the splash is dropped.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class CToviAppProbe; // the read-only views of tests

    TreeWindowEnvironment m_env;
    CToviDlg* m_pMainWnd = nullptr;
    int m_nExitStatus = 0;
};

} // namespace tovi
