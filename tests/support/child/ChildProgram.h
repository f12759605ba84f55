#pragma once
// Starts tovi-tempfolder-child as a second running program with its temporary folders under base.

#include <filesystem>
#include <memory>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "tests/support/TestPaths.h"

namespace tovi::test {

/// Started and past its first line (its own folder, ending in "/"); null when it did not start.
/// An empty base leaves XDG_RUNTIME_DIR unset, so the temp directory (TMPDIR) holds them.
inline std::unique_ptr<QProcess> StartChildProgram(const std::filesystem::path& base, const QStringList& args,
    QString& folder, const std::filesystem::path& tempDir = {})
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (base.empty())
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    else
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(base.string()));
    if (!tempDir.empty())
        env.insert(QStringLiteral("TMPDIR"), QString::fromStdString(tempDir.string()));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QString::fromStdString((BinDir() / "tovi-tempfolder-child").string()), args);
    if (!process->waitForStarted(30000))
        return nullptr;
    while (!process->canReadLine()) {
        if (!process->waitForReadyRead(60000))
            return nullptr;
    }
    folder = QString::fromUtf8(process->readLine()).trimmed();
    return process;
}

} // namespace tovi::test
