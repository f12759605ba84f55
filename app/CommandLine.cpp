/*
 * Turns the program's arguments into a CommandLine and produces the help and version texts, with
 * one option table behind both the parsing and the help. ParseCommandLine reads the general
 * options and checks names and language, then passes the parsed result to ReadWallOptions for the
 * tour, layout and screen. Both stop at the first problem with message set, and out may then be
 * partly filled, so it counts only after a true return.
 */
#include "app/CommandLine.h"

#include <array>

#include <QCommandLineParser>

#include "platform/ui/Language.h"

namespace tovi {

namespace {

// The order here is the order of the help text. The parsing functions look options up by the same
// names as literals, so a name changed here must change there too.
constexpr std::array kOptions{
    CommandLineOption{"help", nullptr, "Show this help and exit."},
    CommandLineOption{"version", nullptr, "Show the version and exit."},
    CommandLineOption{"camera", "NAME", "Open the viewer on the camera of this name."},
    CommandLineOption{"group", "NAME", "Open the viewer on a grid of this group's cameras."},
    CommandLineOption{"fullscreen", nullptr, "Open the viewer full screen."},
    CommandLineOption{"screen", "N", "Open the viewer on screen N (1 is the first)."},
    CommandLineOption{"reconnect", nullptr,
        "Keep asking a camera that stops answering, for this run, whatever View/Reconnect of Tovi.ini "
        "holds (the file is not changed)."},
    CommandLineOption{"tour", "SECONDS",
        "Tour the group's wall: the next page every SECONDS (1 to 3600), and with --group given more than "
        "once, on to the next of those groups. Any key or click on a tile stops it."},
    CommandLineOption{"layout", "1+5|1+7|grid",
        "Show the group's wall with one big tile and five (1+5) or seven (1+7) small ones, or as a grid, "
        "and remember the choice for that group."},
    CommandLineOption{"lang", "ru|en",
        "Show the interface in Russian (ru) or English (en). Without it the setting Interface/Language of "
        "Tovi.ini is used, and Russian without that; the system's language is never used."},
};

QList<QCommandLineOption> ParserOptions()
{
    QList<QCommandLineOption> options;
    for (const CommandLineOption& option : kOptions) {
        QCommandLineOption parsed(QString::fromLatin1(option.name), QString::fromUtf8(option.description));
        // A value name is what makes Qt expect a value after the option; without one the option is
        // a plain switch.
        if (option.valueName)
            parsed.setValueName(QString::fromLatin1(option.valueName));
        options.append(parsed);
    }
    return options;
}

} // namespace

std::span<const CommandLineOption> CommandLineOptions()
{
    // The table has static storage, so the span stays valid for the whole run.
    return kOptions;
}

QString CommandLineHelp(const QString& programName)
{
    QString text = QStringLiteral("Usage: %1 [options]\nTovi+, a viewer for network cameras.\n\nOptions:\n")
                       .arg(programName);
    for (const CommandLineOption& option : kOptions) {
        QString left = QStringLiteral("  --") + QString::fromLatin1(option.name);
        if (option.valueName)
            left += QStringLiteral(" <") + QString::fromLatin1(option.valueName) + QLatin1Char('>');
        // Padding never cuts: "  --camera <NAME>" grows from 17 to 24 characters, while the 25 of
        // the layout option stay whole and the added space still parts them from the description.
        text += left.leftJustified(24) + QLatin1Char(' ') + QString::fromUtf8(option.description)
            + QLatin1Char('\n');
    }
    return text;
}

QString CommandLineVersion()
{
    return QStringLiteral("tovi ") + QStringLiteral(TOVI_VERSION);
}

namespace {

// --tour, --layout and --screen: how the wall is shown.
bool ReadWallOptions(const QCommandLineParser& parser, CommandLine& out, QString& message)
{
    if (parser.isSet(QStringLiteral("tour"))) {
        bool ok = false;
        out.nTourSeconds = parser.value(QStringLiteral("tour")).toInt(&ok);
        // 0 is refused because nTourSeconds uses it for no tour; text such as "1.5" fails through
        // ok.
        if (!ok || out.nTourSeconds < 1 || out.nTourSeconds > 3600) {
            message = QStringLiteral("The tour's dwell '%1' is not a whole number of seconds from 1 to 3600.")
                          .arg(parser.value(QStringLiteral("tour")));
            return false;
        }
        // The tour goes through the groups in the order given; the wall opens on the first.
        out.tourGroups = parser.values(QStringLiteral("group"));
        // Until here strGroup holds the last --group, as value() returns the last one given. For
        // --group A --group B --tour 10 it changes from B to A, and tourGroups is A, B. Without
        // --group a tour is still accepted and the list stays empty.
        if (!out.tourGroups.isEmpty())
            out.strGroup = out.tourGroups.constFirst();
    }
    if (parser.isSet(QStringLiteral("layout"))) {
        out.strLayout = parser.value(QStringLiteral("layout"));
        if (out.strLayout != QLatin1String("grid") && out.strLayout != QLatin1String("1+5")
            && out.strLayout != QLatin1String("1+7")) {
            message = QStringLiteral("Unknown layout '%1' (1+5, 1+7 or grid).").arg(out.strLayout);
            return false;
        }
    }
    if (parser.isSet(QStringLiteral("screen"))) {
        bool ok = false;
        out.nScreen = parser.value(QStringLiteral("screen")).toInt(&ok);
        // Only the lower bound can be checked here: main compares the number with the screen count
        // once the application object exists.
        if (!ok || out.nScreen < 1) {
            message = QStringLiteral("The screen number '%1' is not a whole number from 1.")
                          .arg(parser.value(QStringLiteral("screen")));
            return false;
        }
    }
    return true;
}

} // namespace

bool ParseCommandLine(const QStringList& arguments, CommandLine& out, QString& message)
{
    QCommandLineParser parser;
    // Makes -lang mean --lang instead of the four short options l, a, n and g.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(ParserOptions());
    QStringList all = arguments;
    // The parser skips the first entry as the program's name, so without this the first real
    // argument would be lost.
    all.prepend(QStringLiteral("tovi"));
    // parse() only reports failure, where process() would end the program itself; it also works
    // before an application object exists, which is when main calls this.
    if (!parser.parse(all)) {
        message = parser.errorText();
        return false;
    }
    if (!parser.positionalArguments().isEmpty()) {
        message = QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().constFirst());
        return false;
    }
    // Help does not cut the checks short: --help --screen 0 still returns false.
    out.bShowHelp = parser.isSet(QStringLiteral("help"));
    out.bShowVersion = parser.isSet(QStringLiteral("version"));
    if (parser.isSet(QStringLiteral("lang"))) {
        out.language = parser.value(QStringLiteral("lang"));
        if (!IsLanguageCode(out.language)) {
            message = QStringLiteral("Unknown language '%1' (ru or en).").arg(out.language);
            return false;
        }
    }
    out.strCamera = parser.value(QStringLiteral("camera"));
    out.strGroup = parser.value(QStringLiteral("group"));
    out.bFullScreen = parser.isSet(QStringLiteral("fullscreen"));
    out.bReconnect = parser.isSet(QStringLiteral("reconnect"));
    // An option not given also reads as empty, so isSet is needed to tell --camera "" from no
    // --camera.
    if (parser.isSet(QStringLiteral("camera")) && out.strCamera.isEmpty()) {
        message = QStringLiteral("The camera name is empty.");
        return false;
    }
    if (parser.isSet(QStringLiteral("group")) && out.strGroup.isEmpty()) {
        message = QStringLiteral("The group name is empty.");
        return false;
    }
    if (!out.strCamera.isEmpty() && !out.strGroup.isEmpty()) {
        message = QStringLiteral("Give either --camera or --group, not both.");
        return false;
    }
    // Comes after strGroup is set, since a tour replaces it.
    return ReadWallOptions(parser, out, message);
}

} // namespace tovi
