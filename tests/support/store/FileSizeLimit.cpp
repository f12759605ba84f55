/*
 * Lowers only the soft limit, so the destructor may raise it again without privileges, and does so
 * before SIGXFSZ gets its old handler back.
 */
#include "tests/support/store/FileSizeLimit.h"

#include <csignal>

namespace tovi::test {

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &m_old);
    rlimit limited = m_old;
    limited.rlim_cur = bytes;
    m_ok = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    ::setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_oldHandler);
}

} // namespace tovi::test
