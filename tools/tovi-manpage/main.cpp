// tovi-manpage <output> <date>: writes the manual page tovi(1), dated <date> (YYYY-MM-DD, the
// release's), from the same table of options that --help prints, so the two never disagree.
// Writes <output>.part and renames it; exits non-zero when the page cannot be written.
#include <cstdio>

#include <QFile>
#include <QString>

#include "app/CommandLine.h"

namespace {

/// Text as troff shows it literally: backslashes and hyphens escaped, no request at a line start.
QString Roff(const QString& text)
{
    // The text goes through once, character by character, so the backslash of an escape just
    // written is never escaped again: a-b\c comes out as a\-b\ec.
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\e");
        else if (c == QLatin1Char('-'))
            out += QStringLiteral("\\-");
        else
            out += c;
    }
    // At a line start troff reads a dot or an apostrophe as a request and would swallow the line.
    // The \& prints nothing but moves the character away from the start. Only the start of the
    // whole text is looked at, not the lines after a break inside it.
    if (out.startsWith(QLatin1Char('.')) || out.startsWith(QLatin1Char('\'')))
        out.prepend(QStringLiteral("\\&"));
    return out;
}

QString Page(const QString& date)
{
    // The two-argument form of arg fills both places in one step, so a %2 inside the date would
    // stay as text. The date goes in as given, without Roff.
    QString page = QStringLiteral(".TH TOVI 1 \"%1\" \"%2\" \"User Commands\"\n")
                       .arg(date, Roff(tovi::CommandLineVersion()));
    page += QStringLiteral(".SH NAME\ntovi \\- viewer for network cameras that publish JPEG pictures\n");
    page += QStringLiteral(".SH SYNOPSIS\n.B tovi\n[\\fIoptions\\fR]\n");
    page += QStringLiteral(
        ".SH DESCRIPTION\n"
        "Tovi+ shows live pictures from network cameras that publish their current picture as a\n"
        "JPEG file over HTTP: a tree of cameras in named groups, one camera over the whole window\n"
        "or three at once, pause, zoom, pan and saved frames.\n");
    page += QStringLiteral(".SH OPTIONS\n");
    // Each option gives a .TP, one line with the tag and one with the description; troff takes the
    // first line after .TP as the tag, so the line break between the two matters.
    for (const tovi::CommandLineOption& option : tovi::CommandLineOptions()) {
        page += QStringLiteral(".TP\n\\fB\\-\\-") + Roff(QString::fromLatin1(option.name))
            + QStringLiteral("\\fR");
        // An option that takes no value has a null valueName and shows its name alone.
        if (option.valueName)
            page += QStringLiteral(" \\fI") + Roff(QString::fromLatin1(option.valueName))
                + QStringLiteral("\\fR");
        page += QLatin1Char('\n') + Roff(QString::fromUtf8(option.description)) + QLatin1Char('\n');
    }
    page += QStringLiteral(
        ".SH FILES\n"
        ".TP\n"
        ".I $XDG_DATA_HOME/tovi/\n"
        "The cameras (Tovi.cdb), the tree (Tovi.tdb), the settings (Tovi.pdb), the program's\n"
        "other settings (Tovi.ini) and saved frames of an installed program\n"
        "(\\fI$XDG_DATA_HOME\\fR is \\fI~/.local/share\\fR when unset).\n"
        "A copy run from a folder it may write keeps them beside itself.\n"
        ".TP\n"
        ".I /usr/share/tovi/\n"
        "The help page (Help.html) and the camera templates (Tovi.PAT).\n"
        ".SH EXIT STATUS\n"
        "0 when the program ends normally, 2 for an unknown option or a wrong value.\n");
    return page;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: tovi-manpage <output> <date>\n");
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    const QString part = output + QStringLiteral(".part");
    QFile file(part);
    const QByteArray bytes = Page(QString::fromLocal8Bit(argv[2])).toUtf8();
    // A short write counts as a failure, and the flush pushes buffered bytes out here, so a full
    // disk is noticed before the old page is touched.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()
        || !file.flush()) {
        std::fprintf(stderr, "tovi-manpage: cannot write %s\n", argv[1]);
        return 1;
    }
    file.close();
    // QFile::rename does not replace an existing file, so the old page has to go first. The result
    // of the removal is not looked at: there may be no old page, and one that stays makes the
    // rename fail.
    QFile::remove(output);
    if (!QFile::rename(part, output)) {
        std::fprintf(stderr, "tovi-manpage: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
