#pragma once

#include "platform/image/DrawingSurface.h"

namespace tovi {

/// Read-only views into a drawing surface for tests.
class DrawingSurfaceProbe {
public:
    /// True once the viewer has let go of the surface.
    static bool IsDetached(const DrawingSurface& s) { return s.IsDetached(); }
};

} // namespace tovi
