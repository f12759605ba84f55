#pragma once

#include <array>
#include <cstdint>

#include <QString>

#include "store/CameraTable.h"

namespace tovi {

/// What the viewer reads and writes of the window that opened it. The references stay valid
/// for the whole modal run of the viewer.
struct ViewerOwner {
    const CameraTable& m_cameras;
    std::int32_t& m_nCurrentCamera;
    std::array<std::int32_t, 3>& m_nLayoutCameras;
    QString m_strFolder; // program folder, trailing "/"
};

} // namespace tovi
