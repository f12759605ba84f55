// The README's pictures in docs/pictures/ are what the gallery renders today: a dialog, a window
// or a text that changed fails here until `scripts/gallery --docs` renders them again.
#include <QImage>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include "tests/support/TestPaths.h"
#include "tests/support/store/TempDir.h"

namespace {

/// Pixels that differ by more than kChannelSlack in a channel; a glyph's edge antialiased a shade
/// otherwise (another FreeType) stays under it, a changed text or control does not.
constexpr int kChannelSlack = 48;
/// At most a few stray pixels may differ so; one changed letter of a label is some 30 (the
/// gallery renders the same bytes twice: the 2+1 page is paused, every status mark red).
constexpr int kAllowedPixels = 8;

int DifferingPixels(const QImage& a, const QImage& b)
{
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            if (std::abs(p.red() - q.red()) > kChannelSlack || std::abs(p.green() - q.green()) > kChannelSlack
                || std::abs(p.blue() - q.blue()) > kChannelSlack)
                ++differing;
        }
    }
    return differing;
}

TEST(GalleryDocs, TheReadmesPicturesAreWhatTheGalleryRendersToday)
{
    const std::filesystem::path program = tovi::test::BinDir() / "tovi-gallery";
    ASSERT_TRUE(std::filesystem::exists(program)) << program << " is not built";
    tovi::test::TempDir out;
    QProcess gallery;
    // As scripts/gallery --docs runs it.
    gallery.start(QString::fromStdString(program.string()),
        {QStringLiteral("--scale"), QStringLiteral("1"), QStringLiteral("--lang"), QStringLiteral("ru"),
            QStringLiteral("--docs"), QString::fromStdString((out / "docs").string()),
            QString::fromStdString((out / "all").string())});
    ASSERT_TRUE(gallery.waitForFinished(120000));
    ASSERT_EQ(gallery.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(gallery.exitCode(), 0) << gallery.readAllStandardError().toStdString();

    const std::filesystem::path committed = tovi::test::SourceDir() / "docs" / "pictures";
    QStringList rendered;
    for (const auto& entry : std::filesystem::directory_iterator(out / "docs"))
        rendered << QString::fromStdString(entry.path().filename().string());
    rendered.sort();
    QStringList inDocs;
    for (const auto& entry : std::filesystem::directory_iterator(committed))
        if (entry.path().extension() == ".png")
            inDocs << QString::fromStdString(entry.path().filename().string());
    inDocs.sort();
    ASSERT_EQ(rendered.size(), 3);
    EXPECT_EQ(inDocs, rendered) << "docs/pictures/ holds a picture the gallery does not render, or lacks one";

    for (const QString& name : rendered) {
        SCOPED_TRACE(name.toStdString());
        const QImage today(QString::fromStdString((out / "docs").string()) + QLatin1Char('/') + name);
        const QImage inReadme(QString::fromStdString(committed.string()) + QLatin1Char('/') + name);
        ASSERT_FALSE(today.isNull());
        ASSERT_FALSE(inReadme.isNull()) << "docs/pictures/ has no such picture: run scripts/gallery --docs";
        ASSERT_EQ(inReadme.size(), today.size()) << "the picture's size changed: run scripts/gallery --docs";
        const int differing = DifferingPixels(today, inReadme);
        EXPECT_LE(differing, kAllowedPixels) << differing << " pixels differ: run scripts/gallery --docs";
    }
}

} // namespace
