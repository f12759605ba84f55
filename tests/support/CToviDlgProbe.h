#pragma once

#include <array>
#include <cstdint>

#include <QString>

#include "store/CameraTable.h"
#include "store/SettingsRecord.h"
#include "treewnd/CToviDlg.h"

namespace tovi {

class CameraTreeWidget;

/// Read-only views into the tree window for tests, the gallery and the benchmarks: its state,
/// the store files and the tree it shows.
class CToviDlgProbe {
public:
    static const SettingsRecord& Settings(const CToviDlg& w) { return w.m_settings; }
    static const QString& Folder(const CToviDlg& w) { return w.m_strFolder; }
    /// Where Help.html and Tovi.PAT are read (the installed share folder, or Folder()).
    static const QString& ShareFolder(const CToviDlg& w) { return w.m_strShareFolder; }
    static const QString& SettingsFile(const CToviDlg& w) { return w.m_strSettingsFile; }
    static const QString& OutlineFile(const CToviDlg& w) { return w.m_strOutlineFile; }
    static const QString& CameraFile(const CToviDlg& w) { return w.m_strCameraFile; }
    /// The folder start-up read the camera file and the outline from (Folder(), or the
    /// executable's beside an installed copy whose data folder did not hold them yet).
    static const QString& StoreSource(const CToviDlg& w) { return w.m_strStoreSource; }
    static const CameraTable& Cameras(const CToviDlg& w) { return w.m_cameras; }
    static std::int32_t CurrentCamera(const CToviDlg& w) { return w.m_nCurrentCamera; }
    static const std::array<std::int32_t, 3>& LayoutCameras(const CToviDlg& w) { return w.m_nLayoutCameras; }
    static CameraTreeWidget& Tree(const CToviDlg& w) { return *w.m_tree; }
    static bool IsRunning(const CToviDlg& w) { return w.m_state == CToviDlg::State::Running; }
    static bool WasRefused(const CToviDlg& w) { return w.m_state == CToviDlg::State::Refused; }
    static bool HasWritten(const CToviDlg& w) { return w.m_bWritten; }
};

} // namespace tovi
