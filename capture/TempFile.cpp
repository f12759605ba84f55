#include "capture/TempFile.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

#include "platform/system/TempFolder.h"

namespace tovi {

TempFile::TempFile() = default;

TempFile::~TempFile()
{
    Close();
}

bool TempFile::Open(const QString& path)
{
    Close();
    m_size = 0;
    m_bComplete = false;
    m_pending.clear();
    m_pending.reserve(kBufferSize);
    // The last body's pages are written over and the file cut to length at the end: emptying
    // it first would free them only to allocate them again, every cycle, on a RAM-backed folder.
    m_fd = OpenForWriteNoFollow(path, ExistingBytes::Keep);
    m_nInFile = 0;
    if (m_fd < 0)
        return false;
    m_bComplete = true;
    return true;
}

bool TempFile::Write(const std::uint8_t* data, std::size_t size)
{
    if (m_fd < 0 || !m_bComplete)
        return false;
    if (size > kMaxSize - m_size) {
        m_bComplete = false;
        return false;
    }
    m_size += size;
    m_pending.insert(m_pending.end(), data, data + size);
    return m_pending.size() < kBufferSize || Flush();
}

bool TempFile::Flush()
{
    const std::uint8_t* data = m_pending.data();
    const std::size_t size = m_pending.size();
    std::size_t done = 0;
    while (done < size) {
        // A write may take only part of the buffer, so the loop carries on from done; an
        // interrupted call is simply repeated.
        const ssize_t put = write(m_fd, data + done, size - done);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            m_bComplete = false;
            break;
        }
        done += static_cast<std::size_t>(put);
    }
    // Counted after a failed write too, so that Close cuts the file right behind the bytes that
    // did arrive.
    m_nInFile += done;
    m_pending.clear();
    return m_bComplete;
}

void TempFile::Close()
{
    if (m_fd < 0)
        return;
    if (m_bComplete)
        Flush();
    // Whatever the last body left beyond this one goes.
    if (ftruncate(m_fd, static_cast<off_t>(m_nInFile)) != 0)
        m_bComplete = false;
    if (close(m_fd) != 0)
        m_bComplete = false;
    m_fd = -1;
}

} // namespace tovi
