#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tovi {

/// A group's cameras cut into pages of the wall's size, one page showing. More cameras than a
/// wall holds are no longer left out: they wait on the next pages. Plain data, no Qt.
class WallPages {
public:
    WallPages() = default;
    /// cameras in tree order; perPage at least 1.
    WallPages(std::vector<std::int32_t> cameras, int perPage);

    int PageCount() const;               ///< at least 1, an empty group having one empty page
    int Page() const { return m_nPage; } ///< 0-based
    /// The cameras of the page showing.
    std::span<const std::int32_t> Cameras() const;
    /// The next (previous) page, from the last (first) back to the first (last). False, the page
    /// staying, when there is only one.
    bool Next();
    bool Previous();
    /// Shows that page when it exists.
    bool Show(int page);

private:
    std::vector<std::int32_t> m_cameras;
    int m_nPerPage = 1;
    int m_nPage = 0;
};

} // namespace tovi
