// tovi-patgen SOURCE OUTPUT: writes the template file OUTPUT from the readable list SOURCE.
// Any bad line stops it with a message naming the line; OUTPUT is then left as it was.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <system_error>

#include "tools/tovi-patgen/TemplateSource.h"

namespace {

constexpr int kBadSource = 1;
constexpr int kBadUse = 2;

bool ReadAll(const std::filesystem::path& file, std::string& text)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Written beside the target and renamed over it, so a failed run never leaves half a file.
bool WriteReplacing(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes)
{
    std::filesystem::path temp = file;
    temp += ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            out.close();
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temp, file, error);
    if (error) {
        std::filesystem::remove(temp, error);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: tovi-patgen SOURCE OUTPUT\n";
        return kBadUse;
    }
    const std::filesystem::path sourceFile = argv[1];
    const std::filesystem::path outputFile = argv[2];
    std::string text;
    if (!ReadAll(sourceFile, text)) {
        std::cerr << "tovi-patgen: cannot read " << sourceFile.string() << "\n";
        return kBadSource;
    }
    const tovi::TemplateSource source = tovi::ParseTemplateSource(text);
    if (!source.Ok()) {
        std::cerr << sourceFile.string() << ":" << source.errorLine << ": " << source.error << "\n";
        return kBadSource;
    }
    if (!WriteReplacing(outputFile, tovi::TemplateFileBytes(source.entries))) {
        std::cerr << "tovi-patgen: cannot write " << outputFile.string() << "\n";
        return kBadUse;
    }
    return 0;
}
