#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include <QSize>
#include <QString>

#include "platform/image/PictureTurn.h"
#include "viewer/ViewerLayout.h"
#include "viewer/WallPages.h"
#include "viewer/WallTour.h"

namespace tovi {

class CameraRecord;
class ExtensionSettings;

/// One group of a wall: its name and its cameras (record indexes in tree order).
struct WallGroup {
    QString name;
    std::vector<std::int32_t> cameras;
};

/// A group wall's state: its groups (more than one only on a tour), the page showing, the shape
/// each group is shown in (remembered in Tovi.ini), and the tour. It holds no window: the viewer
/// lays out what it says. GUI thread.
class ViewerWall final {
public:
    /// settings: where the shapes and the dwell are kept (null: Extension()).
    explicit ViewerWall(ExtensionSettings* settings = nullptr, WallTour::Clock clock = {});

    /// The wall's groups, the first one showing on its first page in its remembered shape.
    void SetGroups(std::vector<WallGroup> groups);
    /// No group, or the one showing has no camera.
    bool IsEmpty() const;
    const QString& GroupName() const;
    /// Every camera of the group showing, in tree order.
    const std::vector<std::int32_t>& GroupCameras() const;

    WallShape Shape() const { return m_shape; }
    /// The group shown in that shape from now on (remembered); the first page again.
    void SetShape(WallShape shape);
    /// grid, 1+5, 1+7, grid...
    void NextShape();

    /// The page showing laid out in the area.
    TileLayout Layout(QSize area) const;
    int Page() const { return m_pages.Page(); }
    int PageCount() const { return m_pages.PageCount(); }
    bool NextPage() { return m_pages.Next(); }
    bool PreviousPage() { return m_pages.Previous(); }
    /// The camera of a small tile changes places with the big tile's; false when the wall has
    /// no big tile or the camera is not on a small tile of the page.
    bool SwapIntoBig(std::int32_t camera);

    /// Starts the tour from the page showing; seconds 0: the remembered dwell, else that dwell,
    /// remembered.
    void StartTour(int seconds = 0);
    void StopTour();
    bool IsTouring() const { return m_tour && m_tour->IsRunning(); }
    std::optional<std::chrono::milliseconds> TimeToNextStop() const;
    /// Moves to the stop that is due; true when the wall changed (page or group).
    bool TakeDueStop();

    /// How a camera's pictures are drawn turned, as the camera editor keeps it.
    PictureTurn TurnOf(const CameraRecord& record) const;

private:
    ExtensionSettings& Settings() const;
    void ShowGroup(std::size_t group, int page);
    void Repage(int page);
    std::vector<int> PageCounts() const;

    ExtensionSettings* m_settings;
    WallTour::Clock m_clock;
    std::vector<WallGroup> m_groups;
    std::size_t m_nGroup = 0;
    WallShape m_shape = WallShape::Grid;
    WallPages m_pages;
    std::optional<WallTour> m_tour;
};

} // namespace tovi
