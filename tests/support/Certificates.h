#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tovi::test {

/// Runs /usr/bin/openssl with args in dir (its output appended to dir/openssl.log); true when it
/// ends with status 0 within a minute.
bool Openssl(const std::filesystem::path& dir, std::vector<std::string> args);
/// A P-256 key and its certificate in dir (name.key, name.pem) for altName ("IP:127.0.0.1"),
/// self-signed or signed by the authority ca.key/ca.pem in dir.
bool MakeCertificate(const std::filesystem::path& dir, const std::string& name, const std::string& altName,
    bool selfSigned, int days = 2);

} // namespace tovi::test
