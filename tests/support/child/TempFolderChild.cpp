// A second running program for the temporary folder tests; prints its own folder first.
//   tovi-tempfolder-child hold                     keeps its folder until its input closes
//   tovi-tempfolder-child capture URL BYTE SIZE N  runs a tile-1 worker for N cycles against a
//                                                  camera whose body is SIZE times BYTE, and
//                                                  prints how many cycles found other bytes
// The folder is owned as the program owns it, so it is gone when this exits.
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>

#include <QApplication>
#include <QFile>

#include "capture/CToviThread.h"
#include "capture/WorkerOwner.h"
#include "platform/image/DrawingSurface.h"
#include "platform/system/TempFolder.h"

namespace {

int Capture(const QString& folder, char** argv)
{
    const QString url = QString::fromUtf8(argv[2]);
    const char byte = argv[3][0];
    const qsizetype size = std::stoll(argv[4]);
    const int cycles = std::stoi(argv[5]);
    const QByteArray expected(size, byte);
    const QString file = folder + QStringLiteral("1Temp.~pg");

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
        QFile picture(file);
        const bool own = picture.open(QIODevice::ReadOnly) && picture.readAll() == expected;
        std::lock_guard lock(mutex);
        if (!own)
            ++foreign;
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
    if (!worker->Start())
        return 2;
    {
        std::unique_lock lock(mutex);
        ended.wait(lock, [&] { return done; });
    }
    tovi::WorkerOwner::Instance().EndAll(); // joins the ended thread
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
