#pragma once

#include <optional>

#include <QString>

namespace tovi {

/// Owner of the running program's temporary folder (PrivateTempFolder) for the application's
/// run: makes it at once, clearing what copies that no longer run left behind, and removes it
/// with everything in it when it goes. One lives in main; without one the folder is made on
/// first use and removed when the process exits.
class TempFolder final {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
};

/// The user's private folder that holds each running program's own one, ending in "/":
/// $XDG_RUNTIME_DIR/tovi/ when that is usable, else tovi-<uid>/ in the temp directory. Created
/// 0700 when missing; refused (nullopt, errno set) when it is a symlink, not a folder, not ours,
/// or open to others.
std::optional<QString> PrivateTempBase();

/// The running program's own temporary folder for its tiles' files, ending in "/": a folder
/// named by the process id and a random part inside PrivateTempBase, 0700, holding a lock file
/// that the program keeps locked for its life. When PrivateTempBase is refused (another user's
/// link or folder in its place), inside a MakeFreshPrivateFolder of the temp directory instead,
/// removed with it. nullopt (errno set) when it cannot be made, and once the owner has removed it.
std::optional<QString> PrivateTempFolder();

/// Removes the folders in base (a PrivateTempBase) of programs that no longer run: a folder
/// whose lock can be taken, or one still being made whose process has gone. A running
/// program's folder is never touched.
void RemoveStaleTempFolders(const QString& base);

/// A new folder of a random name (mkdtemp, "tovi-<uid>-XXXXXX") inside parent, 0700, ending in
/// "/"; where the running program keeps its folder when PrivateTempBase is refused. nullopt
/// (errno set) when none can be made.
std::optional<QString> MakeFreshPrivateFolder(const QString& parent);

/// The same check and creation as PrivateTempBase for one folder `name` inside `parent`.
std::optional<QString> MakePrivateFolder(const QString& parent, const QString& name);

/// What opening for writing does to an existing file's bytes.
enum class ExistingBytes { Empty, Keep };

/// Opens a file for writing, created 0600 or emptied (or its bytes kept, for a writer that
/// overwrites them and cuts the file to length itself), never through a symlink.
/// Returns the descriptor or -1 with errno set.
int OpenForWriteNoFollow(const QString& path, ExistingBytes existing = ExistingBytes::Empty);

/// Empties an existing plain file, never through a symlink; a missing file stays missing.
bool EmptyFileNoFollow(const QString& path);

} // namespace tovi
