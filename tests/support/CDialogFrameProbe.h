#pragma once

#include <QFont>
#include <QSize>

#include "dialogs/CDialogFrame.h"

namespace tovi {

/// Read-only views into a dialog frame for tests.
class CDialogFrameProbe {
public:
    static QSize TemplateSize(const CDialogFrame& d) { return d.m_templateSize; }
    static const DialogUnits& Units(const CDialogFrame& d) { return d.m_units; }
    /// Client y of the header line, or -1 for a dialog without one.
    static int HeaderLineY(const CDialogFrame& d) { return d.HeaderLineY(); }
    static bool KeepsTemplateSize(const CDialogFrame& d) { return d.m_bKeepTemplateSize; }
    /// The bold title font, once the dialog has been painted; null before and without a title.
    static const QFont* BoldTitleFont(const CDialogFrame& d) { return d.m_pBoldFont.get(); }
};

} // namespace tovi
