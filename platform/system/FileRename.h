#pragma once

#include <QString>

namespace tovi {

/// Moves a plain file to another name and folder; fails when the source is missing, is not a
/// plain file (a folder, a link) or the target exists (never replaces). Across file systems the file is
/// copied next to the target, put in place with the same no-replace step, and only then the source is
/// removed. Returns false with errno set on failure; nothing is left behind then.
bool RenameNoReplace(const QString& from, const QString& to);

} // namespace tovi
