// The gallery at device pixel ratio 2: every window renders, twice as large as at 1x, drawn for
// the dense screen rather than enlarged from a 1x picture.
#include <QDir>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include "tests/support/TestPaths.h"
#include "tests/support/store/TempDir.h"

namespace {

// Runs the gallery into out, with the folder as the last argument, and returns the names of the
// pictures it wrote. Failures are only EXPECTs, because a function that returns a value cannot use
// ASSERT; the list still comes back. Sorting by name lets two runs be compared with ==.
QStringList RenderGallery(const tovi::test::TempDir& out, const QStringList& options)
{
    const std::filesystem::path program = tovi::test::BinDir() / "tovi-gallery";
    QProcess gallery;
    gallery.start(QString::fromStdString(program.string()),
        options + QStringList{QString::fromStdString(out.Path().string())});
    EXPECT_TRUE(gallery.waitForFinished(300000));
    EXPECT_EQ(gallery.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(gallery.exitCode(), 0) << gallery.readAllStandardError().toStdString();
    return QDir(QString::fromStdString(out.Path().string()))
        .entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
}

// 2 x 2 blocks whose pixels are not all equal: a 1x picture blown up to 2x has none.
int MixedBlocks(const QImage& image)
{
    // Blocks start at even coordinates, where an enlargement that repeats each pixel puts its
    // copies: one pixel fills one whole block, so the count stays 0. An odd last row or column is
    // left out; a width of 5 gives blocks at x = 0 and 2.
    int mixed = 0;
    for (int y = 0; y + 1 < image.height(); y += 2)
        for (int x = 0; x + 1 < image.width(); x += 2) {
            const QRgb p = image.pixel(x, y);
            mixed += (image.pixel(x + 1, y) != p || image.pixel(x, y + 1) != p
                         || image.pixel(x + 1, y + 1) != p)
                ? 1
                : 0;
        }
    return mixed;
}

TEST(GalleryScale, EveryPageAtRatioTwoIsTwiceAsLargeAndDrawnForIt)
{
    tovi::test::TempDir one;
    tovi::test::TempDir two;
    const QStringList pages = RenderGallery(one, {});
    ASSERT_FALSE(pages.isEmpty());
    // Both runs must write the same names. The loop below goes by the list of the first run, so a
    // page absent from the second also fails by name at its null check.
    EXPECT_EQ(RenderGallery(two, {QStringLiteral("--scale"), QStringLiteral("2")}), pages);
    for (const QString& page : pages) {
        const QImage small(QString::fromStdString((one.Path() / page.toStdString()).string()));
        const QImage large(QString::fromStdString((two.Path() / page.toStdString()).string()));
        ASSERT_FALSE(small.isNull()) << page.toStdString();
        ASSERT_FALSE(large.isNull()) << page.toStdString();
        EXPECT_EQ(large.size(), small.size() * 2) << page.toStdString();
        // Size alone would also fit an enlarged picture; one mixed block shows detail finer than a
        // 1x pixel.
        EXPECT_GT(MixedBlocks(large), 0) << page.toStdString();
    }
}

// Zero, a number too large, a fraction and a word must each end with exit code 2 and leave no
// picture in the folder.
TEST(GalleryScale, RefusesAScaleItCannotRender)
{
    for (const char* scale : {"0", "5", "1.5", "x"}) {
        tovi::test::TempDir out;
        QProcess gallery;
        gallery.start(QString::fromStdString((tovi::test::BinDir() / "tovi-gallery").string()),
            {QStringLiteral("--scale"), QString::fromUtf8(scale),
                QString::fromStdString(out.Path().string())});
        ASSERT_TRUE(gallery.waitForFinished(60000));
        EXPECT_EQ(gallery.exitCode(), 2) << scale;
        EXPECT_TRUE(
            QDir(QString::fromStdString(out.Path().string())).entryList({QStringLiteral("*.png")}).isEmpty())
            << scale;
    }
}

} // namespace
