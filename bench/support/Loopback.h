#pragma once

#include <cstdint>
#include <string_view>

namespace tovi::bench {

/// A listening TCP socket on 127.0.0.1 at a free port (told in port), or -1.
int ListenOnLoopback(std::uint16_t& port, int backlog);
/// Sends all of bytes, false when the peer went.
bool SendAll(int socket, std::string_view bytes);

} // namespace tovi::bench
