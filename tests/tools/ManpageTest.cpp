// The manual page tovi(1) as the build writes it: every option --help lists, with its value,
// and a page man renders without a warning.
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "tests/support/TestPaths.h"
#include "tests/support/store/TempDir.h"

namespace tovi::test {
namespace {

// Runs the page generator, the main program and man as child processes and checks what they return
// and print. RunProgram turns each run into an exit code and two decoded streams, where -1 stands
// for a run that did not end normally. The first test writes a page into a temporary directory,
// renders it with man, and searches the plain text for each option that a pattern finds in the
// --help output. The second test checks the generator's exit codes for bad calls.
struct ProgramRun {
    int exitCode = -1;
    QString out;
    QString err;
};

ProgramRun RunProgram(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // waitForFinished also returns false when the program could not be started, so a missing
    // program gives the same default result as a timeout: exit code -1 and empty streams.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    // After a crash the value of exitCode() means nothing, so the exit status is asked first.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
        QString::fromUtf8(process.readAllStandardOutput()),
        QString::fromUtf8(process.readAllStandardError())};
}

QString Bin(const char* name)
{
    return QString::fromStdString((BinDir() / name).string());
}

TEST(ManpageTest, ListsEveryOptionOfTheHelpTextWithItsValue)
{
    const TempDir dir;
    const QString page = QString::fromStdString((dir / "tovi.1").string());
    const ProgramRun written = RunProgram(Bin("tovi-manpage"), {page, QStringLiteral("2026-12-25")});
    ASSERT_EQ(written.exitCode, 0) << written.err.toStdString();
    const ProgramRun help = RunProgram(Bin("tovi"), {QStringLiteral("--help")});
    ASSERT_EQ(help.exitCode, 0);

    const ProgramRun rendered = RunProgram(QStringLiteral("man"),
        {QStringLiteral("--warnings"), QStringLiteral("-E"), QStringLiteral("UTF-8"), QStringLiteral("-l"),
            QStringLiteral("-Tutf8"), page});
    ASSERT_EQ(rendered.exitCode, 0) << rendered.err.toStdString();
    EXPECT_TRUE(rendered.err.isEmpty()) << rendered.err.toStdString();
    // Bold and italics come as overstrikes; the plain text is what a reader sees.
    QString text = rendered.out;
    // The C++ escape puts a real backspace character into the pattern, not the regex word
    // boundary: "N", backspace, "N" becomes "N".
    text.remove(QRegularExpression(QStringLiteral(".\b")));
    EXPECT_TRUE(text.contains(QStringLiteral("2026-12-25")));

    const QRegularExpression option(
        QStringLiteral("^  (--[a-z-]+)( <[^>]+>)?"), QRegularExpression::MultilineOption);
    int options = 0;
    for (const QRegularExpressionMatch& m : option.globalMatch(help.out)) {
        ++options;
        // The page shows a value without its brackets: "--name" with " <value>" is looked up as
        // "--name value".
        QString expected = m.captured(1);
        if (m.hasCaptured(2))
            expected += QLatin1Char(' ') + m.captured(2).mid(2).chopped(1);
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    }
    // Without this count the loop would pass when the pattern matched nothing.
    EXPECT_GE(options, 2) << help.out.toStdString();
}

TEST(ManpageTest, RefusesAMissingArgumentAndAnUnwritableFolder)
{
    EXPECT_EQ(RunProgram(Bin("tovi-manpage"), {QStringLiteral("only-one")}).exitCode, 2);
    const TempDir dir;
    const QString page = QString::fromStdString((dir / "missing/tovi.1").string());
    EXPECT_EQ(RunProgram(Bin("tovi-manpage"), {page, QStringLiteral("2026-12-25")}).exitCode, 1);
}

} // namespace
} // namespace tovi::test
