#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/NginxFixture.h"

namespace tovi::test {

/// Runs openssl with args in dir (its output in dir/openssl.log); true when it succeeded.
bool Openssl(const std::filesystem::path& dir, std::vector<std::string> args);

/// A test authority in dir: ca.key and ca.pem (EC P-256, two days).
bool MakeAuthority(const std::filesystem::path& dir);

/// name.key and name.pem in dir for altName ("IP:127.0.0.1", "DNS:other.example"), signed by the
/// authority in dir or by itself, valid for days.
bool MakeCertificate(const std::filesystem::path& dir, const std::string& name, const std::string& altName,
    bool selfSigned, int days = 2);

/// The nginx lines that serve TLS with dir's name.pem and name.key.
NginxFixture::Extra TlsSite(const std::filesystem::path& dir, const std::string& name);

} // namespace tovi::test
