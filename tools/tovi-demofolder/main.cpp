// tovi-demofolder: fills a demo program folder with a camera file, an outline and settings that
// name the three cameras of tovi-democam (a group of three cameras, the 2+1 layout set).
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/CameraTable.h"
#include "store/Outline.h"
#include "store/PlainTree.h"
#include "store/SettingsRecord.h"
#include "store/StoreFiles.h"

namespace {

constexpr const char* kUsage
    = "Usage: tovi-demofolder [--replace] FOLDER PORT\n"
      "\n"
      "Writes Tovi.cdb, Tovi.tdb and Tovi.pdb into FOLDER for the demo cameras of tovi-democam on\n"
      "127.0.0.1:PORT: a group \"Демо-камеры\" with \"Камера 1\" to \"Камера 3\" (cam1.jpg to\n"
      "cam3.jpg), and the three of them as the 2+1 layout. No login password.\n"
      "A folder that already holds one of these files is left alone unless --replace is given.\n";

// Accepts digits only, so signs and spaces fail, and the value must lie in 1 to 65535; "00080"
// reads as 80. The port is written while parsing, so after a false result it may hold a rejected
// number such as 70000.
bool ParsePort(std::string_view text, unsigned& port)
{
    // Five digits make at most 99999, so the sum below cannot overflow and the range check at the
    // end sees the true value.
    if (text.empty() || text.size() > 5)
        return false;
    port = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        port = port * 10 + static_cast<unsigned>(c - '0');
    }
    return port >= 1 && port <= 65535;
}

// Widens byte by byte, which is right for ASCII alone. The Cyrillic names are therefore u""
// literals, and only digits, addresses and file names come through here.
std::u16string Ascii(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

struct Arguments {
    std::filesystem::path folder;
    unsigned port = 0;
    bool replace = false;
};

// Returns the exit code when the program is to stop here (help asked, or arguments it cannot use).
std::optional<int> ParseArguments(int argc, char** argv, Arguments& arguments)
{
    // Options may stand anywhere among the arguments. An unknown one is kept as a plain argument,
    // so "--force demo 8080" counts three and ends in the usage text with code 2.
    std::vector<std::string_view> args;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--replace")
            arguments.replace = true;
        else
            args.push_back(arg);
    }
    // The count is tested first, so args[1] exists by the time the port is parsed.
    if (args.size() != 2 || !ParsePort(args[1], arguments.port)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    arguments.folder = std::filesystem::path(args[0]);
    return std::nullopt;
}

// Looks at all three names before anything is written, so a refusal leaves the folder as it was.
// The folder has to exist already; it is not created here.
bool MayWriteInto(const Arguments& arguments)
{
    const std::filesystem::path& folder = arguments.folder;
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        std::fprintf(stderr, "tovi-demofolder: %s is not a folder\n", folder.c_str());
        return false;
    }
    for (const char* name : {tovi::CameraFileName, tovi::OutlineFileName, tovi::SettingsFileName}) {
        if (!arguments.replace && std::filesystem::exists(folder / name, error)) {
            std::fprintf(stderr,
                "tovi-demofolder: %s already holds %s; nothing written (--replace to overwrite)\n",
                folder.c_str(), name);
            return false;
        }
    }
    return true;
}

struct DemoFiles {
    tovi::CameraTable table;
    tovi::PlainTree tree;
    tovi::SettingsRecord settings;
};

// The three parts are tied together by name: each camera's name goes into the table, the tree and
// the settings, so all of them must come from the same strings.
DemoFiles MakeDemoFiles(unsigned port)
{
    const std::u16string address = Ascii("127.0.0.1:" + std::to_string(port));
    const std::u16string group = u"Демо-камеры";
    DemoFiles files;
    // The group goes into the tree first because its item is the parent of the three cameras. In
    // the table the order is the reverse.
    const auto groupItem = files.tree.Insert(group, 1, 1, 0);
    std::u16string names[3];
    for (int i = 0; i < 3; ++i) {
        // For i = 0 this gives "Камера 1" with cam1.jpg, both counted from 1.
        names[i] = u"Камера " + Ascii(std::to_string(i + 1));
        files.table.Append(tovi::CameraRecord::Camera(
            names[i], address, Ascii("cam" + std::to_string(i + 1) + ".jpg"), u"", u""));
        files.tree.Insert(names[i], 0, 0, groupItem);
    }
    // The group's record goes last: the viewer's layout tiles start on record 0 until the view
    // button has read the layout from the settings, and a camera there shows a picture.
    files.table.Append(tovi::CameraRecord::Group(group));
    files.settings.SetTopLeftCamera(names[0]);
    files.settings.SetTopRightCamera(names[1]);
    files.settings.SetBottomCamera(names[2]);
    return files;
}

bool WriteDemoFiles(const std::filesystem::path& folder, const DemoFiles& files)
{
    // The three writes run while this array is being filled, in the order listed and before any
    // result is looked at. A failed first write therefore does not hold back the other two.
    const struct {
        const char* name;
        std::error_code result;
    } written[] = {
        {tovi::CameraFileName, tovi::WriteCameraFile(folder / tovi::CameraFileName, files.table)},
        {tovi::OutlineFileName, tovi::WriteOutline(folder / tovi::OutlineFileName, files.tree)},
        {tovi::SettingsFileName, tovi::WriteSettingsFile(folder / tovi::SettingsFileName, files.settings)},
    };
    for (const auto& file : written) {
        // An error code that tests true means the write failed. Only the first failure is printed,
        // and files already written stay in the folder.
        if (file.result) {
            std::fprintf(stderr, "tovi-demofolder: cannot write %s: %s\n", (folder / file.name).c_str(),
                file.result.message().c_str());
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // The exit code is 0 for success or help, 1 when the folder is refused or a write fails, and 2
    // for arguments that cannot be used.
    Arguments arguments;
    if (const std::optional<int> exitCode = ParseArguments(argc, argv, arguments))
        return *exitCode;
    // The order carries the guard: the demo files are built and written only once MayWriteInto has
    // agreed.
    if (!MayWriteInto(arguments) || !WriteDemoFiles(arguments.folder, MakeDemoFiles(arguments.port)))
        return 1;
    std::printf("tovi-demofolder: %s holds three demo cameras on 127.0.0.1:%u\n", arguments.folder.c_str(),
        arguments.port);
    return 0;
}
