// tovi-demofolder: fills a demo program folder with a camera file, an outline and settings that
// name the three cameras of tovi-democam (a group of three cameras, the 2+1 layout set).
#include <cstdio>
#include <cstring>
#include <filesystem>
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

// Builds the number digit by digit and then checks the range, so port can already hold a partial
// or out-of-range value when this returns false; "70000" leaves 70000 there. Leading zeros are
// accepted: "00080" gives 80.
bool ParsePort(std::string_view text, unsigned& port)
{
    // Five digits reach at most 99999, so the sum below cannot wrap round before the range check.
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

// Widens each char to one UTF-16 unit, which is right for 7-bit text only: the bytes of a UTF-8
// Cyrillic letter would become separate wrong characters. That is why the Cyrillic names are u""
// literals.
std::u16string Ascii(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

} // namespace

int main(int argc, char** argv)
{
    bool replace = false;
    std::vector<std::string_view> args;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // The option may stand before, between or after the two positional arguments. Any other
        // word counts as positional, so an extra one fails the count check below.
        if (arg == "--replace")
            replace = true;
        else
            args.push_back(arg);
    }
    unsigned port = 0;
    if (args.size() != 2 || !ParsePort(args[1], port)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::filesystem::path folder(args[0]);
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        std::fprintf(stderr, "tovi-demofolder: %s is not a folder\n", folder.c_str());
        return 1;
    }
    // All three names are checked before the first write, so a refusal leaves the folder as it
    // was.
    for (const char* name : {tovi::CameraFileName, tovi::OutlineFileName, tovi::SettingsFileName}) {
        if (!replace && std::filesystem::exists(folder / name, error)) {
            std::fprintf(stderr,
                "tovi-demofolder: %s already holds %s; nothing written (--replace to overwrite)\n",
                folder.c_str(), name);
            return 1;
        }
    }

    const std::u16string address = Ascii("127.0.0.1:" + std::to_string(port));
    const std::u16string group = u"Демо-камеры";
    tovi::CameraTable table;
    tovi::PlainTree tree;
    const auto groupItem = tree.Insert(group, 1, 1, 0);
    // The same strings go into the camera records, the tree items and the settings, so a name must
    // stay identical in all three files.
    std::u16string names[3];
    for (int i = 0; i < 3; ++i) {
        names[i] = u"Камера " + Ascii(std::to_string(i + 1));
        table.Append(tovi::CameraRecord::Camera(
            names[i], address, Ascii("cam" + std::to_string(i + 1) + ".jpg"), u"", u""));
        tree.Insert(names[i], 0, 0, groupItem);
    }
    // The group's record goes last: the viewer's layout tiles start on record 0 until the view
    // button has read the layout from the settings, and a camera there shows a picture.
    table.Append(tovi::CameraRecord::Group(group));
    tovi::SettingsRecord settings;
    settings.SetTopLeftCamera(names[0]);
    settings.SetTopRightCamera(names[1]);
    settings.SetBottomCamera(names[2]);

    // The initialisers run in order and all three writes are attempted before a result is looked
    // at. After a failure the other files may therefore already be new.
    const struct {
        const char* name;
        std::error_code result;
    } written[] = {
        {tovi::CameraFileName, tovi::WriteCameraFile(folder / tovi::CameraFileName, table)},
        {tovi::OutlineFileName, tovi::WriteOutline(folder / tovi::OutlineFileName, tree)},
        {tovi::SettingsFileName, tovi::WriteSettingsFile(folder / tovi::SettingsFileName, settings)},
    };
    // Only the first failure is reported.
    for (const auto& file : written) {
        if (file.result) {
            std::fprintf(stderr, "tovi-demofolder: cannot write %s: %s\n", (folder / file.name).c_str(),
                file.result.message().c_str());
            return 1;
        }
    }
    std::printf("tovi-demofolder: %s holds three demo cameras on 127.0.0.1:%u\n", folder.c_str(), port);
    return 0;
}
