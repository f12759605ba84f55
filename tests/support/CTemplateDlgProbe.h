#pragma once

#include "dialogs/CTemplateDlg.h"

namespace tovi {

/// Read-only views into the template picker for tests.
class CTemplateDlgProbe {
public:
    /// The row at which the user last began a selection, or -1.
    static int SelectionMark(const CTemplateDlg& d) { return d.m_nSelectionMark; }
};

} // namespace tovi
