/*
 * Fills in the start-up, help and about hooks and runs the main window. The constructor keeps
 * hooks the caller supplied and puts this object on the application as event filter, where it sees
 * events before their receivers do. InitInstance then runs the tree window modally and keeps its
 * exit status.
 */
#include "app/CToviApp.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSessionManager>

#include "app/CAboutDlg.h"
#include "app/CHelpDlg.h"
#include "app/CSplashWnd.h"
#include "platform/ui/ModalRun.h"
#include "res/Pictures.h"
#include "treewnd/CToviDlg.h"

namespace tovi {

namespace {

constexpr std::uint32_t kSplashDurationMs = 1500;

} // namespace

CToviApp::CToviApp(TreeWindowEnvironment env)
    : m_env(std::move(env))
{
    if (!m_env.showSplash)
        m_env.showSplash
            = [](QWidget* owner) { CSplashWnd::ShowSplash(kBitmapSplash, kSplashDurationMs, owner); };
    if (!m_env.openHelp) {
        m_env.openHelp = [](QWidget* owner, const QString& folder) {
            CHelpDlg dialog(owner, folder);
            RunModal(dialog);
        };
    }
    if (!m_env.openAbout) {
        m_env.openAbout = [](QWidget* owner, const QString& folder) {
            CAboutDlg dialog(owner);
            dialog.SetDataFolder(folder);
            RunModal(dialog);
        };
    }
    // The application object must exist by now and outlive this one, whose destructor reaches for
    // it again.
    QCoreApplication::instance()->installEventFilter(this);
}

CToviApp::~CToviApp()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool CToviApp::InitInstance()
{
    CToviDlg dialog(m_env);
    m_pMainWnd = &dialog;
    // The end of the desktop session ends the run like "Выход", so the files are written.
    const auto sessionEnd = connect(qApp, &QGuiApplication::commitDataRequest, &dialog,
        [&dialog](QSessionManager&) { dialog.RequestEnd(); });
    const auto quitting
        = connect(qApp, &QCoreApplication::aboutToQuit, &dialog, [&dialog] { dialog.RequestEnd(); });
    dialog.DoModal();
    m_nExitStatus = dialog.ExitStatus();
    // Cut while the dialog still exists, so a quit signal sent after its run no longer asks it to
    // end.
    disconnect(sessionEnd);
    disconnect(quitting);
    m_pMainWnd = nullptr;
    return false;
}

bool CToviApp::eventFilter(QObject* watched, QEvent* event)
{
    if (CSplashWnd::FilterInput(event))
        return true;
    return QObject::eventFilter(watched, event);
}

} // namespace tovi
