#include "viewer/WallPages.h"

#include <algorithm>

namespace tovi {

WallPages::WallPages(std::vector<std::int32_t> cameras, int perPage)
    : m_cameras(std::move(cameras))
    , m_nPerPage(std::max(perPage, 1))
{
}

int WallPages::PageCount() const
{
    const int count = static_cast<int>(m_cameras.size());
    return std::max(1, (count + m_nPerPage - 1) / m_nPerPage);
}

std::span<const std::int32_t> WallPages::Cameras() const
{
    const std::size_t first = static_cast<std::size_t>(m_nPage) * static_cast<std::size_t>(m_nPerPage);
    if (first >= m_cameras.size())
        return {};
    const std::size_t count = std::min(m_cameras.size() - first, static_cast<std::size_t>(m_nPerPage));
    return std::span<const std::int32_t>(m_cameras).subspan(first, count);
}

bool WallPages::Next()
{
    return PageCount() > 1 && Show((m_nPage + 1) % PageCount());
}

bool WallPages::Previous()
{
    return PageCount() > 1 && Show((m_nPage + PageCount() - 1) % PageCount());
}

bool WallPages::Show(int page)
{
    if (page < 0 || page >= PageCount())
        return false;
    m_nPage = page;
    return true;
}

} // namespace tovi
