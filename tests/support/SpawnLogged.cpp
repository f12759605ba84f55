/*
 * Starts child processes with their output going to a file, and waits for them by polling, with a
 * time limit. RunLogged joins the two halves: spawn, wait, then read the file back. WaitUntilReady
 * and WaitOrKill reap the child themselves, so its pid must not be waited for again once they
 * report its end.
 */
#include "tests/support/SpawnLogged.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

#include "tests/support/store/TempDir.h"

extern char** environ;

namespace tovi::test {

pid_t SpawnLogged(const std::string& program, std::vector<std::string> args,
    const std::vector<std::string>& extraEnv, const std::string& outputFile, bool append)
{
    std::vector<char*> argv;
    // argv and envp point into args and envStrings, so neither may change before the spawn.
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings(extraEnv);
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        bool replaced = false;
        // Names are compared with their '=', so "PATH=" does not match "PATHS=x"; each extraEnv
        // entry therefore needs an '='.
        for (const std::string& extra : extraEnv)
            replaced = replaced || entry.compare(0, extra.find('=') + 1, extra, 0, extra.find('=') + 1) == 0;
        if (!replaced)
            envStrings.push_back(entry);
    }
    // Taken only now that envStrings is complete: growing it could move the strings.
    std::vector<char*> envp;
    for (auto& entry : envStrings)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(
        &actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC), 0600);
    // Comes after the open, so that both streams share one file offset and do not overwrite each
    // other.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns an error number instead of setting errno; program is taken as a path,
    // without a PATH search.
    return spawned == 0 ? pid : -1;
}

int RunLogged(const std::string& program, std::vector<std::string> args,
    const std::vector<std::string>& extraEnv, std::string& output, std::chrono::steady_clock::duration limit)
{
    TempDir dir;
    const std::string outputFile = (dir / "output.txt").string();
    const pid_t pid = SpawnLogged(program, std::move(args), extraEnv, outputFile);
    if (pid < 0)
        return -1;
    // A child that hangs is ended: its test then fails instead of the whole run stopping.
    const int status = WaitOrKill(pid, limit);
    std::ifstream in(outputFile);
    output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool WaitUntilReady(pid_t pid, std::chrono::steady_clock::duration limit, const std::function<bool()>& ready)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        // Asked before ready(), so a child that has already ended is not reported as ready.
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return false;
        if (ready())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return false;
}

int WaitOrKill(pid_t pid, std::chrono::steady_clock::duration limit)
{
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // WNOHANG gives 0 only while the child still runs; after a kill the status tells of a signal,
    // which RunLogged turns into -1.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status;
}

} // namespace tovi::test
