// The program's entry point. A bad argument ends it with one line naming it, the usage and status 2,
// before any window. A start-up failure (no display, the kit, an image or the worker
// library missing or refused) ends the program with one line on standard error and status 1, and is
// shown in a message box too when a display can show one (ReportStartupFailure).

#include "App/cCommandLine.h"
#include "App/modMain.h"
#include "App/modPosters.h"

#include <clocale>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // Numbers of --view may have the user's decimal separator, as the caption writes them.
    std::setlocale(LC_NUMERIC, "");
    const std::vector<std::string> Arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const cCommandLine Line = cCommandLine::Parse(Arguments);
    if (!Line.Error.empty()) return cCommandLine::ReportBadArgument(Line.Error);
    if (Line.Action == cCommandLine::cAction::Help) {
        std::fputs(cCommandLine::Usage().c_str(), stdout);
        return 0;
    }
    if (Line.Action == cCommandLine::cAction::Version) {
        std::fputs(cCommandLine::VersionText().c_str(), stdout);
        return 0;
    }
    // A poster needs no display: it never opens a window, nor a message box for its failures.
    if (Line.Render) return modPosters::RenderPoster(Line);
    try {
        return Main(Line);
    } catch (const std::exception& Failure) {
        return ReportStartupFailure(Failure.what());
    } catch (...) {
        return ReportStartupFailure("start-up failed for an unknown reason");
    }
}
