/*
 * Prepares a folder the program can run from and starts it there. WriteProgramFolder copies the
 * binary, builds a flat record table and a tree of groups with their cameras in memory, and writes
 * both as the data files; an empty string means success. StartProgram then runs that copy, so the
 * folder must be written first.
 */
#include "tests/support/ProgramFolder.h"

#include "store/CameraRecord.h"
#include "store/CameraTable.h"
#include "store/Outline.h"
#include "store/PlainTree.h"
#include "store/StoreFiles.h"
#include "tests/support/SpawnLogged.h"
#include "tests/support/TestPaths.h"

namespace tovi::test {

namespace {

std::u16string Wide(const std::string& text)
{
    // Each char becomes one UTF-16 unit with no UTF-8 decoding, so addresses and paths must be
    // ASCII.
    return std::u16string(text.begin(), text.end());
}

} // namespace

std::string WriteProgramFolder(const std::filesystem::path& folder, const std::vector<FolderGroup>& groups)
{
    const std::filesystem::path program = BinDir() / "tovi";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // Without an overwrite option copy_file fails when the target exists, so the folder must not
    // hold a tovi yet.
    if (!std::filesystem::copy_file(program, folder / "tovi", error))
        return "no program at " + program.string();
    CameraTable table;
    PlainTree tree;
    for (const FolderGroup& group : groups) {
        const auto item = tree.Insert(group.name, 1, 1, 0);
        for (const FolderCamera& camera : group.cameras) {
            // Table and tree differ in order: two groups of two cameras give four camera records
            // and then two group records, while the tree keeps each camera under its group's item.
            table.Append(
                CameraRecord::Camera(camera.name, Wide(camera.address), Wide(camera.path), u"", u""));
            tree.Insert(camera.name, 0, 0, item);
        }
    }
    // The groups' records go last, as the demo folder has them.
    for (const FolderGroup& group : groups)
        table.Append(CameraRecord::Group(group.name));
    if (WriteCameraFile(folder / CameraFileName, table) || WriteOutline(folder / OutlineFileName, tree))
        return "the data files could not be written in " + folder.string();
    return {};
}

pid_t StartProgram(const std::filesystem::path& folder, const std::string& display,
    const std::filesystem::path& runtime, const std::vector<std::string>& args, const std::string& logFile)
{
    const std::string program = (folder / "tovi").string();
    // The program's path goes first because argv[0] is by convention the program itself; args
    // follow it.
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    return SpawnLogged(program, std::move(argv),
        {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + display, "XDG_RUNTIME_DIR=" + runtime.string(), "LANG=C.UTF-8"},
        logFile);
}

} // namespace tovi::test
