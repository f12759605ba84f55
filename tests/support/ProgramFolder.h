#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tovi::test {

/// A camera as a record holds it (a name of at most 15 characters).
struct FolderCamera {
    std::u16string name;
    std::string address; ///< "127.0.0.1:port" or "https://127.0.0.1:port"
    std::string path;
};

/// A group of the tree with its cameras.
struct FolderGroup {
    std::u16string name;
    std::vector<FolderCamera> cameras;
};

/// The program's own folder as a user's copy has it: build/bin/tovi copied into folder, with
/// Tovi.cdb and Tovi.tdb holding the groups in order. Empty when written, else what failed.
std::string WriteProgramFolder(const std::filesystem::path& folder, const std::vector<FolderGroup>& groups);

/// Starts the copy in folder on an X display (xcb), its run's temporary folder under runtime
/// (a folder of mode 0700), its output into logFile. The pid, or -1.
pid_t StartProgram(const std::filesystem::path& folder, const std::string& display,
    const std::filesystem::path& runtime, const std::vector<std::string>& args, const std::string& logFile);

} // namespace tovi::test
