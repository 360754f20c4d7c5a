#pragma once
// One run of a program started by the tests: its environment, its standard error, its end.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

class cProgramRun {
public:
    // Starts Path with Arguments (Path is argument 0) and the test's environment, less the variables
    // named in Unset, plus those in Set ("NAME=value"). With CaptureStderr, standard error is kept
    // for StderrText; otherwise it goes to the test's own.
    cProgramRun(const std::string& Path, const std::vector<std::string>& Arguments,
                const std::vector<std::string>& Unset, const std::vector<std::string>& Set,
                bool CaptureStderr);
    // Kills the program if it still runs.
    ~cProgramRun();
    cProgramRun(const cProgramRun&) = delete;
    cProgramRun& operator=(const cProgramRun&) = delete;

    pid_t Pid() const { return Child; }
    // Waits up to Timeout for the end; the exit status, or none when it did not end (or was killed).
    std::optional<int> Wait(std::chrono::duration<double> Timeout);
    // What the program wrote to standard error (when captured), up to now.
    const std::string& StderrText();

private:
    void DrainStderr();

    pid_t Child = -1;
    int StderrFd = -1;
    std::string Stderr;
    bool Ended = false;
};

// Runs a short helper program (xdotool) to its end; fails the calling test when it does not succeed.
void RunTool(const std::vector<std::string>& Arguments);
