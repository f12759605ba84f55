// The help pages, Russian and English, tell the program of today: every viewer key from the
// command table the bars and the keys read, and the program's own texts for what a user meets.
#include <set>
#include <utility>

#include <QRegularExpression>
#include <QTextDocumentFragment>

#include <gtest/gtest.h>

#include "platform/ui/Language.h"
#include "platform/ui/StringTable.h"
#include "res/StringTable.h"
#include "tests/support/TestPaths.h"
#include "tests/support/store/TempDir.h"
#include "viewer/ViewerCommands.h"

namespace tovi::test {
namespace {

QString BinFolder()
{
    return QString::fromStdString(BinDir().string()) + QLatin1Char('/');
}

QString PageSource(const char* name)
{
    const auto bytes = ReadBytes(BinDir() / name);
    return QString::fromUtf8(
        reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

QString PlainText(const QString& html)
{
    return QTextDocumentFragment::fromHtml(html).toPlainText().simplified();
}

using KeyRow = std::pair<QString, QString>; // the key as shown, the command's name

/// The rows of the viewer's key table: the first table of the section named "keys".
std::set<KeyRow> ViewerKeyRows(const QString& html)
{
    const qsizetype start = html.indexOf(QStringLiteral("<a name=\"keys\">"));
    const qsizetype end = html.indexOf(QStringLiteral("</table>"), start);
    if (start < 0 || end < 0)
        return {};
    std::set<KeyRow> rows;
    const QRegularExpression row(QStringLiteral("<tr><td class=\"key\">(.*?)</td><td>(.*?)</td></tr>"),
        QRegularExpression::DotMatchesEverythingOption);
    for (const auto& match : row.globalMatch(html.mid(start, end - start)))
        rows.insert({PlainText(match.captured(1)), PlainText(match.captured(2))});
    return rows;
}

struct Page {
    const char* language;
    const char* file;
    const char* goneSentence; // said of an earlier program, false of this one
};

constexpr Page kPages[]{
    {"ru", "Help.html", "не принимает видеопоток"},
    {"en", "Help_en.html", "does not receive a video stream"},
};

class HelpPagesTest : public ::testing::TestWithParam<Page> {
protected:
    void SetUp() override { ASSERT_TRUE(SetLanguage(QString::fromLatin1(GetParam().language), BinFolder())); }
    void TearDown() override { SetLanguage(QStringLiteral("ru"), BinFolder()); }
};

// A key added to the table without a row in the help, or a row for a key that went, fails here.
TEST_P(HelpPagesTest, TheKeyTableIsTheViewersCommandTable)
{
    std::set<KeyRow> expected;
    for (const ViewerCommandText& command : ViewerCommands()) {
        if (!command.key.isEmpty())
            expected.insert({command.key, command.name});
    }
    ASSERT_GT(expected.size(), 10u);
    const std::set<KeyRow> shown = ViewerKeyRows(PageSource(GetParam().file));
    for (const KeyRow& row : expected)
        EXPECT_TRUE(shown.contains(row))
            << "missing: " << row.first.toStdString() << " " << row.second.toStdString();
    for (const KeyRow& row : shown)
        EXPECT_TRUE(expected.contains(row))
            << "no such key: " << row.first.toStdString() << " " << row.second.toStdString();
}

TEST_P(HelpPagesTest, NamesWhatAUserMeetsInTheProgramsOwnWords)
{
    const QString text = PlainText(PageSource(GetParam().file));
    ASSERT_FALSE(text.isEmpty());
    for (const int id :
        {str::CertificateChanged, str::PinnedKeyLabel, str::PinnedKeyForget, str::PinnedKeyCopy,
            str::PinnedKeyNone, str::ViewSettings, str::Reconnect, str::ShowAge, str::NoFrameCap,
            str::InterfaceLanguage, str::Grid, str::FullScreen, str::ShowGroup, str::Leave}) {
        const QString shown = LoadString(id);
        EXPECT_TRUE(text.contains(shown)) << id << " " << shown.toStdString();
    }
    const QString hint = LoadString(str::EmptyTreeHint).arg(QStringLiteral("Ctrl+N"));
    EXPECT_TRUE(text.contains(hint)) << hint.toStdString();
    for (const char* words : {"MJPEG", "https://", "--camera", "--group", "--fullscreen", "--screen",
             "--reconnect", "--lang", "~/.config/autostart/", "Exec=tovi --group", "[Interface]",
             "Language=en", "Tovi.ini", "Help_en.html"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(words))) << words;
    EXPECT_FALSE(text.contains(QString::fromUtf8(GetParam().goneSentence)));
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, HelpPagesTest, ::testing::ValuesIn(kPages),
    [](const ::testing::TestParamInfo<Page>& page) { return std::string(page.param.language); });

} // namespace
} // namespace tovi::test
