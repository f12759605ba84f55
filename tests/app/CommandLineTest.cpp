// The command line as the program reads it, and as the built program answers it.
#include "app/CommandLine.h"

#include <QProcess>

#include <gtest/gtest.h>

#include "tests/support/TestPaths.h"

namespace tovi {
namespace {

TEST(CommandLineTest, OptionsAreReadAndMistakesRefused)
{
    struct Case {
        QStringList arguments;
        bool accepted;
        bool help;
        bool version;
    };
    const Case cases[] = {
        {{}, true, false, false},
        {{QStringLiteral("--help")}, true, true, false},
        {{QStringLiteral("--version")}, true, false, true},
        {{QStringLiteral("--no-such-option")}, false, false, false},
        {{QStringLiteral("stray")}, false, false, false},
    };
    for (const Case& c : cases) {
        CommandLine line;
        QString message;
        EXPECT_EQ(ParseCommandLine(c.arguments, line, message), c.accepted)
            << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(message.isEmpty(), c.accepted) << message.toStdString();
        EXPECT_EQ(line.bShowHelp, c.help);
        EXPECT_EQ(line.bShowVersion, c.version);
    }
}

TEST(CommandLineTest, HelpListsEveryOption)
{
    const QString help = CommandLineHelp(QStringLiteral("tovi"));
    for (const CommandLineOption& option : CommandLineOptions())
        EXPECT_TRUE(help.contains(QStringLiteral("--") + QString::fromLatin1(option.name))) << option.name;
}

TEST(CommandLineTest, TheProgramAnswersHelpAndVersionAndRefusesAnUnknownOption)
{
    const QString program = QString::fromStdString((test::BinDir() / "tovi").string());
    struct Case {
        const char* argument;
        int exitCode;
        const char* output;
    };
    for (const Case& c : {Case{"--help", 0, "Usage: tovi"}, Case{"--version", 0, "tovi "},
             Case{"--bogus", 2, "Try 'tovi --help'."}}) {
        QProcess process;
        process.start(program, {QString::fromLatin1(c.argument)});
        ASSERT_TRUE(process.waitForFinished(10000)) << c.argument;
        EXPECT_EQ(process.exitCode(), c.exitCode) << c.argument;
        const QString output
            = QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
        EXPECT_TRUE(output.contains(QString::fromLatin1(c.output)))
            << c.argument << ": " << output.toStdString();
    }
}

} // namespace
} // namespace tovi
