/*
 * Starts a program as a child process with an adjusted copy of this process's environment, and can
 * gather its standard error through a pipe. The constructor spawns the child; waiting for it and
 * asking for its text both empty the pipe into one growing string. Once the child has been reaped,
 * the destructor no longer signals it; until then it kills the child and reaps it.
 */
#include "cProgramRun.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

cProgramRun::cProgramRun(const std::string& Path, const std::vector<std::string>& Arguments,
                         const std::vector<std::string>& Unset, const std::vector<std::string>& Set,
                         bool CaptureStderr) {
    // A name in Set replaces the inherited entry: with "LC_ALL=C" in Set, an inherited "LC_ALL=de"
    // is dropped first. Whole names are compared, so "LANG" leaves "LANGUAGE" alone.
    std::vector<std::string> Environment;
    for (char** E = environ; *E != nullptr; ++E) {
        const std::string Entry(*E);
        const std::string Name = Entry.substr(0, Entry.find('='));
        bool Drop = false;
        for (const auto& U : Unset)
            Drop = Drop || Name == U;
        for (const auto& S : Set)
            Drop = Drop || Name == S.substr(0, S.find('='));
        if (!Drop) Environment.push_back(Entry);
    }
    Environment.insert(Environment.end(), Set.begin(), Set.end());

    // These pointers lead into the strings of Args and Environment, which must not change until
    // the spawn is done.
    std::vector<char*> Argv, Envp;
    std::vector<std::string> Args{Path};
    Args.insert(Args.end(), Arguments.begin(), Arguments.end());
    for (auto& A : Args)
        Argv.push_back(A.data());
    Argv.push_back(nullptr);
    for (auto& E : Environment)
        Envp.push_back(E.data());
    Envp.push_back(nullptr);

    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    int Pipe[2] = {-1, -1};
    if (CaptureStderr) {
        if (pipe2(Pipe, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
        posix_spawn_file_actions_adddup2(&Actions, Pipe[1], 2);
    }
    const int Error = posix_spawnp(&Child, Path.c_str(), &Actions, nullptr, Argv.data(), Envp.data());
    posix_spawn_file_actions_destroy(&Actions);
    if (CaptureStderr) {
        // With this copy left open, the reader would never see the end of the file.
        close(Pipe[1]);
        StderrFd = Pipe[0];
        // Without this, draining would block while a running child is silent.
        fcntl(StderrFd, F_SETFL, O_NONBLOCK);
    }
    if (Error != 0) {
        Child = -1;
        throw std::runtime_error("cannot start " + Path + ": " + std::strerror(Error));
    }
}

cProgramRun::~cProgramRun() {
    if (Child > 0 && !Ended) {
        kill(Child, SIGKILL);
        waitpid(Child, nullptr, 0);
    }
    if (StderrFd >= 0) close(StderrFd);
}

void cProgramRun::DrainStderr() {
    if (StderrFd < 0) return;
    char Buffer[4096];
    for (;;) {
        const ssize_t N = read(StderrFd, Buffer, sizeof Buffer);
        if (N <= 0) break;
        Stderr.append(Buffer, static_cast<std::size_t>(N));
    }
}

const std::string& cProgramRun::StderrText() {
    DrainStderr();
    return Stderr;
}

std::optional<int> cProgramRun::Wait(std::chrono::duration<double> Timeout) {
    const auto Deadline = std::chrono::steady_clock::now() + Timeout;
    while (!Ended) {
        // Emptied at each turn, since a child that fills the pipe would block and never end.
        DrainStderr();
        int Status = 0;
        const pid_t Done = waitpid(Child, &Status, WNOHANG);
        if (Done == Child) {
            Ended = true;
            // Fetches what was written between the last drain and the exit.
            DrainStderr();
            if (WIFEXITED(Status)) return WEXITSTATUS(Status);
            return std::nullopt;
        }
        // The child runs on after a timeout.
        if (std::chrono::steady_clock::now() > Deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

void RunTool(const std::vector<std::string>& Arguments) {
    cProgramRun Tool(Arguments.at(0), {Arguments.begin() + 1, Arguments.end()}, {}, {}, false);
    const std::optional<int> Status = Tool.Wait(std::chrono::seconds(20));
    std::string Line;
    for (const auto& A : Arguments)
        Line += A + " ";
    // A timeout or a death by signal gives no status and fails here too.
    ASSERT_EQ(Status, std::optional<int>(0)) << Line;
}
