// tovi-gallery [--scale N] [--lang ru|en] [--docs FOLDER] [output folder]: renders every registered
// page offscreen into <name>.png files (default: gallery/ beside the bin/ folder of the program).
// --scale renders at device pixel ratio N (1 to 4), as on a high-density screen: the pictures are
// N times as large. --lang shows the interface in that language (translations from bin/).
// --docs also writes the README's pictures into FOLDER under their docs names (Russian, 1x only).
// Exits non-zero if a page fails, 2 on a bad argument.
#include <array>
#include <cstdio>
#include <string>
#include <utility>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/ui/Language.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRun.h"
#include "tools/tovi-gallery/Gallery.h"
#include "tools/tovi-gallery/SampleFolder.h"

namespace {

// The README's pictures: the page each is and its name in docs/pictures/.
constexpr std::array<std::pair<const char*, const char*>, 3> kDocsPictures{{
    {"CToviDlg", "tree-window.png"},
    {"CViewerDlg_2plus1", "viewer-2plus1.png"},
    {"CCameraDlg", "camera-editor.png"},
}};

struct Arguments {
    std::string out;
    std::string docs;
    QString language = QStringLiteral("ru");
    bool scaled = false;
};

// Reads the arguments before the application starts, as the scale must be in the environment by then;
// false on an argument it cannot use (the message printed).
bool ParseArguments(int argc, char** argv, Arguments& arguments)
{
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--scale" && i + 1 < argc) {
            const std::string scale = argv[++i];
            if (scale.size() != 1 || scale[0] < '1' || scale[0] > '4') {
                std::fprintf(stderr, "tovi-gallery: --scale takes 1, 2, 3 or 4\n");
                return false;
            }
            // The scale must be known before the application starts; every window then has it.
            qputenv("QT_SCALE_FACTOR", QByteArray::fromStdString(scale));
            arguments.scaled = scale != "1";
        } else if (argument == "--docs" && i + 1 < argc) {
            arguments.docs = argv[++i];
        } else if (argument == "--lang" && i + 1 < argc) {
            arguments.language = QString::fromLocal8Bit(argv[++i]);
        } else if (arguments.out.empty() && argument.rfind("--", 0) != 0) {
            arguments.out = argument;
        } else {
            std::fprintf(
                stderr, "usage: tovi-gallery [--scale N] [--lang ru|en] [--docs FOLDER] [output folder]\n");
            return false;
        }
    }
    if (!arguments.docs.empty() && (arguments.scaled || arguments.language != QLatin1String("ru"))) {
        std::fprintf(stderr, "tovi-gallery: the README's pictures are Russian at scale 1\n");
        return false;
    }
    return true;
}

// Returns the number of pages that could not be rendered or saved.
int RenderPages(const QString& out, const tovi::gallery::Context& context)
{
    // Nothing may wait for a user: message boxes are answered and nested runs closed.
    tovi::ScopedMessageHandler messages([](const tovi::ShownMessage&) { return tovi::IDOK; });
    tovi::ScopedModalHandler modals([](QDialog&) {});

    int failures = 0;
    for (const auto& [name, render] : tovi::gallery::Pages()) {
        const QImage image = render(context);
        const QString file = out + QLatin1Char('/') + QString::fromStdString(name) + QStringLiteral(".png");
        if (image.isNull() || !image.save(file, "PNG")) {
            std::fprintf(stderr, "tovi-gallery: %s failed\n", name.c_str());
            ++failures;
            continue;
        }
        std::printf("%s\n", qPrintable(QDir::cleanPath(file)));
    }
    return failures;
}

// Returns the number of the README's pictures that could not be written.
int CopyDocsPictures(const QString& out, const QString& docs)
{
    int failures = 0;
    QDir().mkpath(docs);
    for (const auto& [page, name] : kDocsPictures) {
        const QString from = out + QLatin1Char('/') + QLatin1String(page) + QStringLiteral(".png");
        const QString to = docs + QLatin1Char('/') + QLatin1String(name);
        QFile::remove(to);
        if (!QFile::copy(from, to)) {
            std::fprintf(stderr, "tovi-gallery: cannot write %s\n", qPrintable(to));
            ++failures;
            continue;
        }
        std::printf("%s\n", qPrintable(QDir::cleanPath(to)));
    }
    return failures;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Arguments arguments;
    if (!ParseArguments(argc, argv, arguments))
        return 2;
    QApplication app(argc, argv);
    if (!tovi::SetLanguage(arguments.language, QCoreApplication::applicationDirPath() + QLatin1Char('/'))) {
        std::fprintf(stderr, "tovi-gallery: no %s translation\n", qPrintable(arguments.language));
        return 2;
    }

    const QString out = !arguments.out.empty()
        ? QString::fromLocal8Bit(arguments.out.c_str())
        : QCoreApplication::applicationDirPath() + QStringLiteral("/../gallery");
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "tovi-gallery: cannot create %s\n", qPrintable(out));
        return 1;
    }
    QTemporaryDir folder;
    if (!folder.isValid() || !tovi::gallery::WriteSampleFolder(folder.path().toStdString())) {
        std::fprintf(stderr, "tovi-gallery: cannot prepare the sample folder\n");
        return 1;
    }
    const tovi::gallery::Context context{folder.path().toStdString() + "/", QRect(40, 30, 480, 640)};
    int failures = RenderPages(out, context);
    if (!arguments.docs.empty())
        failures += CopyDocsPictures(out, QString::fromLocal8Bit(arguments.docs.c_str()));
    return failures == 0 ? 0 : 1;
}
