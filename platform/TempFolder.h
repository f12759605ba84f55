#pragma once

#include <QString>

#include <optional>

namespace tovi {

/// The user's private folder for temporary pictures, ending in "/": $XDG_RUNTIME_DIR/tovi/ when
/// that is usable, else tovi-<uid>/ in the temp directory. Created 0700 when missing; refused
/// (nullopt, errno set) when it is a symlink, not a folder, not ours, or open to others.
std::optional<QString> PrivateTempFolder();

/// The same check and creation for one folder `name` inside `parent`.
std::optional<QString> MakePrivateFolder(const QString& parent, const QString& name);

/// Opens a file for writing, created 0600 or emptied, never through a symlink.
/// Returns the descriptor or -1 with errno set.
int OpenForWriteNoFollow(const QString& path);

} // namespace tovi
