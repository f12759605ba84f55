// tovi-gallery [--scale N] [--lang ru|en] [output folder]: renders every registered page
// offscreen into <name>.png files (default: gallery/ beside the bin/ folder of the program).
// --scale renders at device pixel ratio N (1 to 4), as on a high-density screen: the pictures are
// N times as large. --lang shows the interface in that language (translations from bin/).
// Exits non-zero if a page fails, 2 on a bad argument.
#include <cstdio>
#include <string>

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

// Reads the arguments before the application starts, as the scale must be in the environment by then;
// false on an argument it cannot use (the message printed).
bool ParseArguments(int argc, char** argv, std::string& outArgument, QString& language)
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
        } else if (argument == "--lang" && i + 1 < argc) {
            language = QString::fromLocal8Bit(argv[++i]);
        } else if (outArgument.empty() && argument.rfind("--", 0) != 0) {
            outArgument = argument;
        } else {
            std::fprintf(stderr, "usage: tovi-gallery [--scale N] [--lang ru|en] [output folder]\n");
            return false;
        }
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

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::string outArgument;
    QString language = QStringLiteral("ru");
    if (!ParseArguments(argc, argv, outArgument, language))
        return 2;
    QApplication app(argc, argv);
    if (!tovi::SetLanguage(language, QCoreApplication::applicationDirPath() + QLatin1Char('/'))) {
        std::fprintf(stderr, "tovi-gallery: no %s translation\n", qPrintable(language));
        return 2;
    }

    const QString out = !outArgument.empty()
        ? QString::fromLocal8Bit(outArgument.c_str())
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
    return RenderPages(out, context) == 0 ? 0 : 1;
}
