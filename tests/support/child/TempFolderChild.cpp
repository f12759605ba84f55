// A second running program for the temporary folder tests; prints its own folder first.
//   tovi-tempfolder-child hold                     keeps its folder until its input closes
//   tovi-tempfolder-child capture URL BYTE SIZE N  runs a tile-1 worker saving every frame for
//                                                  N cycles against a camera whose body is
//                                                  ColourJpeg(BYTE) (SIZE is not used), and
//                                                  prints how many saved frames hold other bytes
// The folder is owned as the program owns it, so it is gone when this exits.
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>

#include <QApplication>
#include <QDir>
#include <QFile>

#include "capture/CToviThread.h"
#include "capture/WorkerOwner.h"
#include "platform/image/DrawingSurface.h"
#include "platform/system/TempFolder.h"
#include "tests/support/child/ColourJpeg.h"

namespace {

int Capture(const QString& folder, char** argv)
{
    const QString url = QString::fromUtf8(argv[2]);
    const char byte = argv[3][0];
    const int cycles = std::stoi(argv[5]);
    const QByteArray expected = QByteArray::fromStdString(tovi::test::ColourJpeg(byte));
    // Saved frames pass through the private folder's temporary file on their way here.
    const QString saved = folder + QStringLiteral("saved/");
    if (!QDir().mkdir(saved))
        return 4;

    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    int seen = 0;
    int foreign = 0;
    std::shared_ptr<tovi::CToviThread> worker;
    tovi::CaptureEnvironment env;
    // Its bodies are no pictures: the pause after each must not slow the run down.
    env.backOffUnit = std::chrono::milliseconds(1);
    env.cycleDone = [&] {
        std::lock_guard lock(mutex);
        if (++seen >= cycles)
            worker->m_bStop = true;
    };
    auto surface = std::make_shared<tovi::DrawingSurface>(QSize(160, 120));
    worker = tovi::CToviThread::Create(
        nullptr, surface, url, QString(), QString(), 1, QRect(0, 0, 160, 120), env);
    worker->SetEndedCallback([&] {
        std::lock_guard lock(mutex);
        done = true;
        ended.notify_all();
    });
    worker->SetCapture(QStringLiteral("Cam"), saved);
    worker->m_bSaveEvery = true;
    if (!worker->Start())
        return 2;
    {
        std::unique_lock lock(mutex);
        ended.wait(lock, [&] { return done; });
    }
    tovi::WorkerOwner::Instance().EndAll(); // joins the ended thread
    const QStringList files = QDir(saved).entryList(QDir::Files);
    for (const QString& name : files) {
        QFile picture(saved + name);
        if (!picture.open(QIODevice::ReadOnly) || picture.readAll() != expected)
            ++foreign;
    }
    // The saved frames go with the folder, as the program's own folder would.
    QDir(saved).removeRecursively();
    // Frames saved within one millisecond share a name: only the first is kept.
    if (files.isEmpty())
        return 5;
    std::printf("%d %d\n", seen, foreign);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const tovi::TempFolder owner;
    const std::optional<QString> folder = tovi::PrivateTempFolder();
    if (!folder)
        return 1;
    std::printf("%s\n", QFile::encodeName(*folder).constData());
    std::fflush(stdout);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "hold") {
        std::string line;
        while (std::getline(std::cin, line)) { }
        return 0;
    }
    if (mode == "capture" && argc == 6)
        return Capture(*folder, argv);
    return 3;
}
