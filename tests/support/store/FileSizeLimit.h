#pragma once

#include <sys/resource.h>

namespace tovi::test {

/// A real write failure part-way: for its lifetime the kernel refuses to grow any file of this
/// process past the limit (EFBIG, SIGXFSZ ignored), as a full disk would; root is no exception.
class FileSizeLimit final {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool Ok() const { return m_ok; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_ok = false;
};

} // namespace tovi::test
