#pragma once

#include <string>
#include <string_view>

namespace tovi::test {

/// MD5 of text as 32 lowercase hex digits (what HTTP Digest authentication exchanges).
std::string Md5Hex(std::string_view text);

} // namespace tovi::test
