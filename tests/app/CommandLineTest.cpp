// The command line as the program reads it, and as the built program answers it.
#include "app/CommandLine.h"

#include <filesystem>
#include <vector>

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include "store/CameraTable.h"
#include "store/StoreFiles.h"
#include "tests/support/TestPaths.h"
#include "tests/support/store/TempDir.h"

namespace tovi {
namespace {

// Feeds the parser one argument list at a time and checks its three outputs together: the return
// value, the filled CommandLine and the message. A refused list must leave a message, and an
// accepted one must leave none.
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
    // CommandLine and message are built anew for each row, so a flag or text left by one list
    // cannot satisfy the next.
    for (const Case& c : cases) {
        CommandLine line;
        QString message;
        EXPECT_EQ(ParseCommandLine(c.arguments, line, message), c.accepted)
            << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(message.isEmpty(), c.accepted) << message.toStdString();
        // Both flags are compared for refused rows too: after an unknown option or a stray word,
        // neither help nor version may be set.
        EXPECT_EQ(line.bShowHelp, c.help);
        EXPECT_EQ(line.bShowVersion, c.version);
    }
}

// Tour seconds of 5 and 15 pass while 0, 3601, a word and a missing value are refused. Layout
// names are matched exactly as typed: "1+5" passes, but "1+5 " with a trailing space does not.
TEST(CommandLineTest, TourAndLayoutAreReadAndWrongValuesRefused)
{
    struct Case {
        QStringList arguments;
        bool accepted;
        int tour;
        QStringList groups;
        const char* layout;
    };
    const QString g = QStringLiteral("--group");
    const QString t = QStringLiteral("--tour");
    const QString l = QStringLiteral("--layout");
    // The first two rows put the groups before and after the tour, so the order of the options
    // must not matter. Repeated groups are kept in the order given.
    const Case cases[] = {
        {{g, QStringLiteral("Двор"), t, QStringLiteral("15")}, true, 15, {QStringLiteral("Двор")}, ""},
        {{t, QStringLiteral("5"), g, QStringLiteral("A"), g, QStringLiteral("B"), l, QStringLiteral("1+5")},
            true, 5, {QStringLiteral("A"), QStringLiteral("B")}, "1+5"},
        {{l, QStringLiteral("1+7")}, true, 0, {}, "1+7"},
        {{l, QStringLiteral("grid")}, true, 0, {}, "grid"},
        {{l, QStringLiteral("2x2")}, false, 0, {}, ""},
        {{l, QStringLiteral("1+5 ")}, false, 0, {}, ""},
        {{t, QStringLiteral("0")}, false, 0, {}, ""},
        {{t, QStringLiteral("3601")}, false, 0, {}, ""},
        {{t, QStringLiteral("ten")}, false, 0, {}, ""},
        {{t}, false, 0, {}, ""},
    };
    for (const Case& c : cases) {
        CommandLine line;
        QString message;
        const std::string what = c.arguments.join(u' ').toStdString();
        EXPECT_EQ(ParseCommandLine(c.arguments, line, message), c.accepted) << what;
        EXPECT_EQ(message.isEmpty(), c.accepted) << what << ": " << message.toStdString();
        // What the fields hold after a refusal is not pinned, so the expected tour, groups and
        // layout of those rows are never compared.
        if (!c.accepted)
            continue;
        EXPECT_EQ(line.nTourSeconds, c.tour) << what;
        EXPECT_EQ(line.tourGroups, c.groups) << what;
        // strGroup must be the first of tourGroups: for groups A and B it is "A". value(0) yields
        // an empty string for an empty list, so rows without a group expect strGroup to be empty.
        EXPECT_EQ(line.strGroup, c.groups.value(0)) << what;
        EXPECT_EQ(line.strLayout, QString::fromUtf8(c.layout)) << what;
    }
}

// A camera and a group exclude each other, and an empty camera name is refused just like a missing
// one. Screen numbers given by the user start above 0, because 0 is what nScreen holds when the
// option is absent.
TEST(CommandLineTest, ViewerOptionsAreReadAndWrongValuesRefused)
{
    struct Case {
        QStringList arguments;
        bool accepted;
        const char* camera;
        const char* group;
        bool fullScreen;
        int screen;
    };
    const Case cases[] = {
        {{QStringLiteral("--camera"), QStringLiteral("Вход")}, true, "Вход", "", false, 0},
        {{QStringLiteral("--group"), QStringLiteral("Офис"), QStringLiteral("--fullscreen")}, true, "",
            "Офис", true, 0},
        {{QStringLiteral("--screen"), QStringLiteral("2")}, true, "", "", false, 2},
        {{QStringLiteral("--screen"), QStringLiteral("0")}, false, "", "", false, 0},
        {{QStringLiteral("--screen"), QStringLiteral("two")}, false, "", "", false, 0},
        {{QStringLiteral("--camera")}, false, "", "", false, 0},
        {{QStringLiteral("--camera"), QStringLiteral("")}, false, "", "", false, 0},
        {{QStringLiteral("--camera"), QStringLiteral("A"), QStringLiteral("--group"), QStringLiteral("B")},
            false, "A", "B", false, 0},
    };
    for (const Case& c : cases) {
        CommandLine line;
        QString message;
        const std::string what = c.arguments.join(u' ').toStdString();
        EXPECT_EQ(ParseCommandLine(c.arguments, line, message), c.accepted) << what;
        EXPECT_EQ(message.isEmpty(), c.accepted) << what << ": " << message.toStdString();
        if (!c.accepted)
            continue;
        // The expected names are UTF-8 literals, some of them Cyrillic, so they go through
        // fromUtf8; fromLatin1 would turn each byte into a character of its own.
        EXPECT_EQ(line.strCamera, QString::fromUtf8(c.camera)) << what;
        EXPECT_EQ(line.strGroup, QString::fromUtf8(c.group)) << what;
        EXPECT_EQ(line.bFullScreen, c.fullScreen) << what;
        EXPECT_EQ(line.nScreen, c.screen) << what;
    }
}

// The built program in a folder of its own, with a group "O" holding the camera "C".
TEST(CommandLineTest, TheProgramEndsWithStatusTwoOnANameOrScreenThatMatchesNothing)
{
    const std::filesystem::path program = test::BinDir() / "tovi";
    // Stops here with the path in the message when the program has not been built; otherwise
    // copy_file below would throw.
    ASSERT_TRUE(std::filesystem::exists(program)) << program;
    test::TempDir top;
    const std::filesystem::path dir = top / "program";
    std::filesystem::create_directory(dir);
    // The camera and outline files are written next to this copy, which leaves the build folder
    // untouched.
    std::filesystem::copy_file(program, dir / "tovi");
    CameraTable table;
    table.Append(CameraRecord::Group(u"O"));
    table.Append(CameraRecord::Camera(u"C", u"127.0.0.1:9", u"snap.jpg", u"", u""));
    // WriteCameraFile returns an error_code, which is true on failure, so ASSERT_FALSE demands a
    // successful write. The file then holds two records, 840 bytes, with the group first.
    ASSERT_FALSE(WriteCameraFile(dir / CameraFileName, table));
    // UTF-16LE units, low byte first: "O", CR, LF, then a tab (9), "C", CR, LF. The first line has
    // no tab, so the one tab before "C" puts it one level down, as a child of "O".
    const std::vector<std::uint8_t> outline{'O', 0, 0x0D, 0, 0x0A, 0, 9, 0, 'C', 0, 0x0D, 0, 0x0A, 0};
    test::WriteBytes(dir / OutlineFileName, outline);
    const std::filesystem::path runtime = top / "runtime";
    std::filesystem::create_directory(runtime);
    // The XDG rules demand a runtime folder that its owner alone can access (0700), and Qt warns
    // about other modes. Giving the program its own folder also keeps it apart from the runtime
    // files of the user's session.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);

    struct Case {
        QStringList arguments;
        const char* message;
    };
    // The two swapped names show that a match needs the right kind of record as well as the right
    // text. Screen 99 is a well-formed number that fails for want of such a screen, while "x" is
    // no number at all and ends with the usage hint.
    const Case cases[] = {
        {{QStringLiteral("--camera"), QStringLiteral("Nobody")}, "no camera named 'Nobody'"},
        {{QStringLiteral("--camera"), QStringLiteral("O")}, "no camera named 'O'"}, // a group's name
        {{QStringLiteral("--group"), QStringLiteral("Nowhere")}, "no group named 'Nowhere'"},
        {{QStringLiteral("--group"), QStringLiteral("C")}, "no group named 'C'"}, // a camera's name
        // Every group of a tour must be there, not only the first.
        {{QStringLiteral("--tour"), QStringLiteral("5"), QStringLiteral("--group"), QStringLiteral("O"),
             QStringLiteral("--group"), QStringLiteral("Nowhere")},
            "no group named 'Nowhere'"},
        {{QStringLiteral("--screen"), QStringLiteral("99")}, "there is no screen 99"},
        {{QStringLiteral("--screen"), QStringLiteral("x")}, "Try 'tovi --help'."},
    };
    for (const Case& c : cases) {
        QProcess process;
        // Starts from the inherited environment, so that settings such as library paths survive,
        // and overrides just the two variables below.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Qt's offscreen platform needs no display, so the test also runs on a machine without
        // one.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime.string()));
        process.setProcessEnvironment(env);
        process.start(QString::fromStdString((dir / "tovi").string()), c.arguments);
        const std::string what = c.arguments.join(u' ').toStdString();
        // False means the program did not start or was still running after 30 seconds. Leaving the
        // test then destroys the QProcess, which kills a process that still runs.
        ASSERT_TRUE(process.waitForFinished(30000)) << what;
        // The exit code means something only after a normal exit, so a crash is reported here
        // under its own name.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << what;
        EXPECT_EQ(process.exitCode(), 2) << what;
        const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
        // Looks for the message anywhere in the error stream, so other lines printed there do no
        // harm.
        EXPECT_TRUE(errors.contains(QString::fromUtf8(c.message))) << what << ": " << errors.toStdString();
    }
}

TEST(CommandLineTest, ReconnectIsASwitchThatTakesNoValue)
{
    struct Case {
        QStringList arguments;
        bool accepted;
        bool reconnect;
    };
    const Case cases[] = {
        {{}, true, false},
        {{QStringLiteral("--reconnect")}, true, true},
        {{QStringLiteral("--group"), QStringLiteral("Склад"), QStringLiteral("--reconnect")}, true, true},
        {{QStringLiteral("--reconnect=yes")}, false, false},
    };
    for (const Case& c : cases) {
        CommandLine line;
        QString message;
        const std::string what = c.arguments.join(u' ').toStdString();
        EXPECT_EQ(ParseCommandLine(c.arguments, line, message), c.accepted) << what;
        if (!c.accepted)
            continue;
        EXPECT_EQ(line.bReconnect, c.reconnect) << what;
    }
}

// Walks the option table itself, so an option added there without a help entry fails here. The
// names in the table carry no leading dashes.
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
    // The version row expects "tovi " with its trailing space, which leaves the version itself
    // open, so a new release does not break the test.
    for (const Case& c : {Case{"--help", 0, "Usage: tovi"}, Case{"--version", 0, "tovi "},
             Case{"--bogus", 2, "Try 'tovi --help'."}}) {
        QProcess process;
        process.start(program, {QString::fromLatin1(c.argument)});
        ASSERT_TRUE(process.waitForFinished(10000)) << c.argument;
        EXPECT_EQ(process.exitCode(), c.exitCode) << c.argument;
        // Both streams are joined, so the test does not fix which of them carries the text.
        const QString output
            = QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
        EXPECT_TRUE(output.contains(QString::fromLatin1(c.output)))
            << c.argument << ": " << output.toStdString();
    }
}

// The value may follow as a separate argument or after an equals sign. It is case-sensitive: "en"
// passes, "EN" does not. Without the option the language stays empty.
TEST(CommandLineTest, LangTakesRussianOrEnglishOnly)
{
    struct Case {
        QStringList arguments;
        bool accepted;
        const char* language;
    };
    const Case cases[] = {
        {{}, true, ""},
        {{QStringLiteral("--lang"), QStringLiteral("en")}, true, "en"},
        {{QStringLiteral("--lang=ru")}, true, "ru"},
        {{QStringLiteral("--lang"), QStringLiteral("de")}, false, ""},
        {{QStringLiteral("--lang"), QStringLiteral("EN")}, false, ""},
        {{QStringLiteral("--lang")}, false, ""},
    };
    for (const Case& c : cases) {
        CommandLine line;
        QString message;
        EXPECT_EQ(ParseCommandLine(c.arguments, line, message), c.accepted)
            << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(message.isEmpty(), c.accepted) << message.toStdString();
        // For a refused row both sides are line.language, so the comparison pins the value for
        // accepted rows alone.
        EXPECT_EQ(line.language, c.accepted ? QString::fromLatin1(c.language) : line.language);
    }
    EXPECT_TRUE(CommandLineHelp(QStringLiteral("tovi")).contains(QStringLiteral("--lang <ru|en>")));
}

} // namespace
} // namespace tovi
