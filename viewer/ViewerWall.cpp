#include "viewer/ViewerWall.h"

#include <algorithm>

#include "platform/system/ExtensionSettings.h"
#include "platform/system/Utf16Text.h"
#include "platform/system/WallSettings.h"
#include "store/CameraRecord.h"

namespace tovi {

namespace {

const std::vector<std::int32_t> kNoCameras;
const QString kNoName;

} // namespace

ViewerWall::ViewerWall(ExtensionSettings* settings, WallTour::Clock clock)
    : m_settings(settings)
    , m_clock(std::move(clock))
{
}

ExtensionSettings& ViewerWall::Settings() const
{
    return m_settings ? *m_settings : Extension();
}

void ViewerWall::SetGroups(std::vector<WallGroup> groups)
{
    m_groups = std::move(groups);
    m_tour.reset();
    ShowGroup(0, 0);
}

bool ViewerWall::IsEmpty() const
{
    return GroupCameras().empty();
}

const QString& ViewerWall::GroupName() const
{
    return m_nGroup < m_groups.size() ? m_groups[m_nGroup].name : kNoName;
}

const std::vector<std::int32_t>& ViewerWall::GroupCameras() const
{
    return m_nGroup < m_groups.size() ? m_groups[m_nGroup].cameras : kNoCameras;
}

void ViewerWall::ShowGroup(std::size_t group, int page)
{
    m_nGroup = group;
    m_shape = WallShapeOfName(ReadWallLayout(Settings(), GroupName())).value_or(WallShape::Grid);
    Repage(page);
}

void ViewerWall::Repage(int page)
{
    m_pages = WallPages(GroupCameras(), WallCapacity(m_shape));
    m_pages.Show(page);
}

void ViewerWall::SetShape(WallShape shape)
{
    m_shape = shape;
    WriteWallLayout(Settings(), GroupName(), WallShapeName(shape));
    Repage(0);
    // The page counts changed: a running tour goes on over the new pages.
    if (IsTouring())
        StartTour(static_cast<int>(m_tour->Dwell().count()));
}

void ViewerWall::NextShape()
{
    switch (m_shape) {
    case WallShape::Grid:
        SetShape(WallShape::OnePlusFive);
        break;
    case WallShape::OnePlusFive:
        SetShape(WallShape::OnePlusSeven);
        break;
    case WallShape::OnePlusSeven:
        SetShape(WallShape::Grid);
        break;
    }
}

TileLayout ViewerWall::Layout(QSize area) const
{
    return WallLayout(m_shape, area, m_pages.Cameras(), m_pages.PageCount() > 1);
}

bool ViewerWall::SwapIntoBig(std::int32_t camera)
{
    if (m_shape == WallShape::Grid || m_nGroup >= m_groups.size())
        return false;
    std::vector<std::int32_t>& cameras = m_groups[m_nGroup].cameras;
    const std::size_t first
        = static_cast<std::size_t>(m_pages.Page()) * static_cast<std::size_t>(WallCapacity(m_shape));
    const std::size_t end = std::min(cameras.size(), first + static_cast<std::size_t>(WallCapacity(m_shape)));
    const auto found = std::find(cameras.begin() + static_cast<std::ptrdiff_t>(first + 1),
        cameras.begin() + static_cast<std::ptrdiff_t>(end), camera);
    if (first >= end || found == cameras.begin() + static_cast<std::ptrdiff_t>(end))
        return false;
    std::iter_swap(cameras.begin() + static_cast<std::ptrdiff_t>(first), found);
    Repage(m_pages.Page());
    return true;
}

std::vector<int> ViewerWall::PageCounts() const
{
    std::vector<int> counts;
    for (const WallGroup& group : m_groups) {
        const int perPage
            = WallCapacity(WallShapeOfName(ReadWallLayout(Settings(), group.name)).value_or(WallShape::Grid));
        counts.push_back(WallPages(group.cameras, perPage).PageCount());
    }
    // The group showing counts with the shape it is shown in now.
    if (m_nGroup < counts.size())
        counts[m_nGroup] = m_pages.PageCount();
    return counts;
}

void ViewerWall::StartTour(int seconds)
{
    if (seconds > 0)
        WriteTourSeconds(Settings(), seconds);
    const int dwell
        = seconds > 0 ? std::clamp(seconds, kTourSecondsMin, kTourSecondsMax) : ReadTourSeconds(Settings());
    m_tour.emplace(PageCounts(), std::chrono::seconds(dwell), m_clock);
    m_tour->Start(TourStop{m_nGroup, m_pages.Page()});
}

void ViewerWall::StopTour()
{
    if (m_tour)
        m_tour->Stop();
}

std::optional<std::chrono::milliseconds> ViewerWall::TimeToNextStop() const
{
    return m_tour ? m_tour->TimeToNext() : std::nullopt;
}

bool ViewerWall::TakeDueStop()
{
    if (!m_tour)
        return false;
    const std::optional<TourStop> stop = m_tour->Due();
    if (!stop)
        return false;
    if (stop->group != m_nGroup)
        ShowGroup(stop->group, stop->page);
    else
        m_pages.Show(stop->page);
    return true;
}

PictureTurn ViewerWall::TurnOf(const CameraRecord& record) const
{
    const CameraTurnSetting turn
        = ReadCameraTurn(Settings(), ToQString(record.Address()), ToQString(record.JpegPath()));
    return PictureTurn{turn.degrees, turn.mirror};
}

} // namespace tovi
