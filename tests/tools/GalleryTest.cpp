// The gallery program renders every dialog; its pictures must show the Russian texts.
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

#include "tests/support/TestPaths.h"
#include "tests/support/store/TempDir.h"

namespace {

// What size of picture to expect: fullScreen pages fill the width of the tree window, the others
// are smaller than it.
struct Page {
    const char* name;
    bool fullScreen;
};

// Checks one gallery run in three steps: the size and top strip of each dialog, the placing of a
// wide camera picture in the viewer, and the font's Russian glyphs.
TEST(Gallery, RendersEveryDialogWithItsCyrillicTexts)
{
    const std::filesystem::path program = tovi::test::BinDir() / "tovi-gallery";
    // Tells a program that was not built apart from one that fails when run.
    ASSERT_TRUE(std::filesystem::exists(program)) << program << " is not built";
    tovi::test::TempDir out;
    QProcess gallery;
    gallery.start(QString::fromStdString(program.string()), {QString::fromStdString(out.Path().string())});
    ASSERT_TRUE(gallery.waitForFinished(120000));
    ASSERT_EQ(gallery.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(gallery.exitCode(), 0) << gallery.readAllStandardError().toStdString();

    for (const Page& page : {Page{"CCameraDlg", true}, Page{"CGroupDlg", true}, Page{"CTemplateDlg", true},
             Page{"CSettingsDlg", true}, Page{"CViewSettingsDlg", true}, Page{"CPasswordDlg", false}}) {
        const QImage image(QString::fromStdString((out.Path() / (std::string(page.name) + ".png")).string()));
        ASSERT_FALSE(image.isNull()) << page.name;
        if (page.fullScreen) {
            // As wide as the gallery's 480 x 640 tree window, as tall as the dialog's rows.
            EXPECT_EQ(image.width(), 480) << page.name;
            EXPECT_GE(image.height(), 120) << page.name;
            EXPECT_LT(image.height(), 640) << page.name;
        } else {
            EXPECT_LT(image.width(), 480) << page.name;
            EXPECT_LT(image.height(), 200) << page.name;
        }
        // Text in the top strip: the title, or the prompt's label.
        QSet<QRgb> colours;
        // A bare strip has one colour. Smoothed letter edges add shades between text and
        // background, so more than 3 colours speak for drawn text.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < image.width(); ++x)
                colours.insert(image.pixel(x, y));
        EXPECT_GT(colours.size(), 3) << page.name;
    }

    // A 16:9 camera in a 5:4 viewer is drawn whole: its magenta edge shows at the left and the
    // right of the picture, inside the page, with the picture between them.
    const QImage wide(QString::fromStdString((out.Path() / "CViewerDlg_16x9_in_5x4.png").string()));
    ASSERT_FALSE(wide.isNull());
    EXPECT_EQ(wide.size(), QSize(500, 400));
    // Thresholds instead of an exact colour, so edge pixels changed a little by scaling still
    // count. Pure magenta (255, 0, 255) passes, while white fails on its green of 255.
    const auto magenta = [&](int x, int y) {
        const QColor c = wide.pixelColor(x, y);
        return c.red() > 180 && c.green() < 90 && c.blue() > 180;
    };
    // One row is enough to find both side edges; for a height of 400 it is row 133.
    const int row = wide.height() / 3;
    int first = -1;
    int last = -1;
    for (int x = 0; x < wide.width(); ++x)
        if (magenta(x, row)) {
            // first keeps the leftmost magenta pixel, while last is overwritten up to the
            // rightmost; both stay -1 when the row has none.
            if (first < 0)
                first = x;
            last = x;
        }
    ASSERT_GE(first, 0) << "no edge of the picture on the page";
    // On the 500 wide page, first must be at least 1 and last at most 498, which leaves a margin
    // on each side. More than 250 pixels between them rules out a single edge seen twice, and the
    // midpoint must not be magenta, which rules out a solid magenta area.
    EXPECT_GT(first, 0) << "the left edge is cut off";
    EXPECT_LT(last, wide.width() - 1) << "the right edge is cut off";
    EXPECT_GT(last - first, wide.width() / 2) << "both edges, the picture between them";
    EXPECT_FALSE(magenta((first + last) / 2, row));

    // The font the dialogs draw with has glyphs for Russian, so no text shows as boxes.
    const QFontMetrics metrics(QApplication::font());
    // Each of these letters is a single UTF-16 unit, so testing one QChar at a time covers it
    // whole. A failure prints the code of the letter.
    for (const QChar c : QStringLiteral("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя"))
        EXPECT_TRUE(metrics.inFont(c)) << static_cast<int>(c.unicode());
}

// Gives a null image when the page was not written or cannot be read, so callers check isNull().
QImage PageImage(const tovi::test::TempDir& out, const char* name)
{
    return QImage(QString::fromStdString((out.Path() / (std::string(name) + ".png")).string()));
}

// Folds a timeout, a crash and a non-zero exit code into false, which lets the last test use it
// for a refused option as well.
bool RunGallery(const tovi::test::TempDir& out, const QStringList& options)
{
    QProcess gallery;
    gallery.start(QString::fromStdString((tovi::test::BinDir() / "tovi-gallery").string()),
        options + QStringList{QString::fromStdString(out.Path().string())});
    return gallery.waitForFinished(120000) && gallery.exitStatus() == QProcess::NormalExit
        && gallery.exitCode() == 0;
}

// Renders the pages once with the default language and once with --lang en, then compares them in
// pairs.
TEST(Gallery, RendersEveryPageInEnglishToo)
{
    tovi::test::TempDir russian;
    tovi::test::TempDir english;
    ASSERT_TRUE(RunGallery(russian, {}));
    ASSERT_TRUE(RunGallery(english, {QStringLiteral("--lang"), QStringLiteral("en")}));
    for (const char* name : {"CCameraDlg", "CGroupDlg", "CTemplateDlg", "CSettingsDlg", "CViewSettingsDlg",
             "CPasswordDlg", "CAboutDlg", "CHelpDlg", "CToviDlg"}) {
        const QImage ru = PageImage(russian, name);
        const QImage en = PageImage(english, name);
        // Only the English picture needs this check: a missing Russian one has size 0 x 0 and
        // fails the size comparison below.
        ASSERT_FALSE(en.isNull()) << name;
        EXPECT_EQ(en.size(), ru.size()) << name << ": the same window in either language";
        EXPECT_NE(en, ru) << name << ": the texts differ";
    }
    tovi::test::TempDir refused;
    // A language the gallery does not offer must make the run fail.
    EXPECT_FALSE(RunGallery(refused, {QStringLiteral("--lang"), QStringLiteral("de")}));
}

} // namespace
