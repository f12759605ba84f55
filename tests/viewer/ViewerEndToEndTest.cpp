#include <QByteArray>

#include "tests/support/CViewerDlgProbe.h"
#include "tests/viewer/ViewerFixture.h"

namespace tovi::test {
namespace {

// The wide margins, above 200 for one channel and below 60 for the others, leave room for blended
// pixels and accept either mark colour, since the test does not fix which one a tile shows.
bool IsMarkColour(const QColor& c)
{
    const bool red = c.red() > 200 && c.green() < 60 && c.blue() < 60;
    const bool green = c.green() > 200 && c.red() < 60 && c.blue() < 60;
    return red || green;
}

// Three cameras, each its own loopback server, one with Basic and one with Digest
// authentication, shown in the 2+1 layout.
TEST(ViewerEndToEndTest, ThreeCamerasShowTheirPicturesMarksAndSendTheirRequests)
{
    struct Camera {
        std::u16string name;
        QColor colour;
        AuthScheme auth;
        std::string user, password;
        std::unique_ptr<TestCameraServer> server = std::make_unique<TestCameraServer>();
    };
    Camera cameras[3] = {
        {u"Ворота", QColor(230, 40, 40), AuthScheme::Basic, "admin", "s3cret"},
        {u"Склад", QColor(40, 40, 230), AuthScheme::Digest, "оператор", "pa:ss"},
        {u"Двор", QColor(230, 230, 40), AuthScheme::None, "", ""},
    };
    ViewerWorld world;
    world.AddGroup(u"Все");
    for (Camera& c : cameras) {
        c.server->Serve("/snap.jpg?q=1", ScriptedAnswer::Ok(FlatJpeg(c.colour, {320, 240})));
        if (c.auth != AuthScheme::None)
            c.server->RequireAuth(c.auth, c.user, c.password);
        world.AddCamera(c.name, c.server->Address(), u"snap.jpg?q=1",
            QString::fromStdString(c.user).toStdU16String(),
            QString::fromStdString(c.password).toStdU16String());
    }
    world.current = 1;
    world.layout = {1, 2, 3};
    MessageRecorder messages;
    auto viewer = OpenViewer(world, world.Env(), {480, 560});
    viewer->RunCommand(kCmdLayout21);
    ASSERT_TRUE(CViewerDlgProbe::IsTwoPlusOneRunning(*viewer));

    const int tiles[3] = {kTileTopLeft, kTileTopRight, kTileBottom};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(WaitUntil([&] { return SameColour(TileCentre(*viewer, tiles[i]), cameras[i].colour); }))
            << "tile " << tiles[i];
    }
    const QImage surface = CViewerDlgProbe::Surface(*viewer)->Copy();
    EXPECT_EQ(surface.size(), CViewerDlgProbe::DrawingArea(*viewer).size());
    for (int tile : tiles) {
        // The mark's circle sits 3 to 10 pixels in from the tile's top-left corner.
        const QRect rect = TileRect(tile, surface.size());
        EXPECT_TRUE(IsMarkColour(surface.pixelColor(rect.topLeft() + QPoint(6, 6)))) << "tile " << tile;
        EXPECT_TRUE(SameColour(surface.pixelColor(rect.topLeft() + QPoint(1, 1)), Qt::black))
            << "tile " << tile;
    }

    // The window shows what the workers drew.
    QApplication::processEvents();
    const QImage shown = viewer->grab().toImage();
    EXPECT_TRUE(
        SameColour(shown.pixelColor(TileRect(kTileBottom, surface.size()).center()), cameras[2].colour));

    for (Camera& c : cameras) {
        bool authorised = false;
        for (const RecordedRequest& request : c.server->Requests()) {
            EXPECT_EQ(request.method, "GET");
            EXPECT_EQ(request.target, "/snap.jpg?q=1");
            EXPECT_EQ(request.version, "HTTP/1.0");
            EXPECT_EQ(request.Header("User-Agent"), "Tovi+");
            EXPECT_EQ(request.Header("Accept"), "*/*");
            const std::string authorization = request.Header("Authorization");
            if (c.auth == AuthScheme::Basic && !authorization.empty()) {
                EXPECT_EQ(authorization,
                    "Basic " + QByteArray::fromStdString(c.user + ":" + c.password).toBase64().toStdString());
                authorised = true;
            }
            if (c.auth == AuthScheme::Digest && authorization.rfind("Digest ", 0) == 0) {
                EXPECT_NE(authorization.find("username=\"" + c.user + "\""), std::string::npos);
                authorised = true;
            }
            if (c.auth == AuthScheme::None) {
                EXPECT_TRUE(authorization.empty());
            }
        }
        EXPECT_TRUE(c.auth == AuthScheme::None || authorised);
    }
    EXPECT_TRUE(messages.Shown().empty());
    viewer->done(IDCANCEL);
}

} // namespace
} // namespace tovi::test
