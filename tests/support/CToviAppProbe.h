#pragma once

#include "app/CToviApp.h"

namespace tovi {

class CToviDlg;

/// Read-only views into the application object for tests.
class CToviAppProbe {
public:
    /// The tree window while it runs, else null.
    static CToviDlg* MainWindow(const CToviApp& app) { return app.m_pMainWnd; }
};

} // namespace tovi
