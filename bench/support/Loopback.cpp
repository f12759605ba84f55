/*
 * Opens listening TCP sockets on the loopback address and writes whole buffers to connected ones,
 * reporting failure through the return value.
 */
#include "bench/support/Loopback.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tovi::bench {

int ListenOnLoopback(std::uint16_t& port, int backlog)
{
    const int listening = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Port 0 lets the kernel choose at bind, so getsockname has to come last: it overwrites
    // address with the chosen port.
    if (listening < 0 || ::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(listening, backlog) != 0
        || ::getsockname(listening, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (listening >= 0)
            ::close(listening);
        return -1;
    }
    port = ntohs(address.sin_port);
    return listening;
}

bool SendAll(int socket, std::string_view bytes)
{
    for (std::size_t done = 0; done < bytes.size();) {
        // MSG_NOSIGNAL makes a departed peer an error return, not a SIGPIPE that would end the
        // process.
        const ssize_t sent = ::send(socket, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        done += static_cast<std::size_t>(sent);
    }
    return true;
}

} // namespace tovi::bench
