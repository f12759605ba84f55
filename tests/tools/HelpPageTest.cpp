// The help page the build placed beside the program: readable as UTF-8 by the help window's
// HTML view, naming the controls by the texts the program shows, with working in-page links.

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <QRegularExpression>
#include <QString>
#include <QTextBrowser>
#include <QUrl>

#include <gtest/gtest.h>

#include "tests/support/TestPaths.h"
#include "tests/support/store/TempDir.h"

namespace tovi::test {
namespace {

// Returns the page's raw HTML, markup included, for checks that the rendered text cannot answer.
QString HelpSource()
{
    const auto bytes = ReadBytes(BinDir() / "Help.html");
    return QString::fromUtf8(
        reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// Loads the page as the HTML view does and searches the plain text that results, so markup inside
// the file cannot satisfy a label.
TEST(HelpPageTest, ShownAsTextWithTheProgramsOwnLabels)
{
    QTextBrowser browser;
    browser.setSource(QUrl::fromLocalFile(QString::fromStdString((BinDir() / "Help.html").string())));
    const QString text = browser.toPlainText();
    ASSERT_FALSE(text.isEmpty());
    // Bytes that are not valid UTF-8 decode to the replacement character, so one of these means a
    // wrong encoding.
    EXPECT_FALSE(text.contains(QChar::ReplacementCharacter));
    // A visible tag would mean the page was taken for plain text instead of HTML.
    EXPECT_FALSE(text.contains(QStringLiteral("<meta")));
    // Labels must appear letter for letter. One in angle brackets, such as <нет>, is found only if
    // the page escapes the brackets; otherwise it is parsed as a tag.
    for (const char* label : {"Название камеры", "IP адрес : порт", "Ресурс JPEG", "Пользователь", "Пароль",
             "Шаблоны", "Модель камеры", "Вызов JPEG", "Использовать пароль на вход", "Схема камер 2+1",
             "<нет>", "Добавить группу камер", "Добавить камеру", "Редактировать", "Удалить?",
             "Добавить группу в корень", "Продолжить", "Пауза", "Снять кадр",
             "Сохранить последовательность кадров", "Загрузка...", "Ошибка загрузки...",
             "Gate_14-5-9-123_2007113.jpg", "Gate_14-5-9_2007113.jpg", "Tovi.cdb", "Tovi.tdb", "Tovi.pdb",
             "Tovi.PAT"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(label))) << label;
}

TEST(HelpPageTest, DeclaresItsCharsetAndEveryInPageLinkHasItsTarget)
{
    const QString html = HelpSource();
    EXPECT_TRUE(html.contains(QStringLiteral("<meta charset=\"utf-8\">")));
    std::set<QString> targets;
    // The capture is the part between the quotes: name="x" yields x, and href="#x" below yields x
    // without the #, so the two can be compared directly.
    for (const auto& match : QRegularExpression(QStringLiteral("name=\"([^\"]+)\"")).globalMatch(html))
        targets.insert(match.captured(1));
    std::vector<QString> links;
    for (const auto& match : QRegularExpression(QStringLiteral("href=\"#([^\"]+)\"")).globalMatch(html))
        links.push_back(match.captured(1));
    // Without links the loop below would pass having checked nothing.
    ASSERT_FALSE(links.empty());
    for (const QString& link : links)
        EXPECT_TRUE(targets.contains(link)) << link.toStdString();
}

} // namespace
} // namespace tovi::test
