#include "App/cCommandLine.h"

#include "App/cfMain.h"
#include "View/modStepLimit.h"

#include <algorithm>
#include <cstdio>

#ifndef ORVANE_VERSION
#define ORVANE_VERSION "unknown"
#endif

namespace {

// An argument quoted for a message, cut short when it is long.
std::string Quoted(const std::string& Argument) {
    return modNavigation::Quoted(Argument, 60);
}

} // namespace

cCommandLine cCommandLine::Parse(std::span<const std::string> Arguments) {
    cCommandLine Line;
    const auto Refuse = [&Line](std::string Why) {
        Line.Error = std::move(Why);
        return Line;
    };
    for (std::size_t I = 0; I < Arguments.size(); ++I) {
        const std::string& Argument = Arguments[I];
        if (Argument == "--help" || Argument == "-h") {
            Line.Action = cAction::Help;
        } else if (Argument == "--version") {
            Line.Action = cAction::Version;
        } else if (Argument == "--view") {
            if (Line.View) return Refuse("--view is given twice");
            if (Arguments.size() - I - 1 < 4) return Refuse("--view needs four numbers: X Y WIDTH HEIGHT");
            // Each value is one number; blanks inside one would shift the others, and a control
            // character is no part of a number.
            for (std::size_t K = I + 1; K <= I + 4; ++K)
                if (Arguments[K].empty() || std::any_of(Arguments[K].begin(), Arguments[K].end(), [](char C) {
                        return static_cast<unsigned char>(C) <= ' ' || C == 0x7f;
                    }))
                    return Refuse("--view: " + Quoted(Arguments[K]) + " is not a number");
            // At the size the window opens at, numbers whose doubles tell its pixels apart are read as
            // doubles, deeper ones at the precision they need.
            const modNavigation::cParsedRect Parsed = modNavigation::ParseRect(
                Arguments[I + 1] + " " + Arguments[I + 2] + " " + Arguments[I + 3] + " " + Arguments[I + 4],
                cfMain::StartSize);
            if (!Parsed.Rect) return Refuse("--view: " + Parsed.Error);
            Line.View = Parsed.Rect;
            I += 4;
            // A fifth number is no picture file: the rectangle was given wrong.
            std::size_t More = 0;
            while (I + 1 + More < Arguments.size() && modNavigation::IsNumberText(Arguments[I + 1 + More]))
                ++More;
            if (More > 0)
                return Refuse("--view takes four numbers (X Y WIDTH HEIGHT), not " +
                              std::to_string(4 + More));
        } else if (Argument == "--steps") {
            if (Line.StepLimit) return Refuse("--steps is given twice");
            if (I + 1 == Arguments.size()) return Refuse("--steps needs a step limit L");
            Line.StepLimit = modStepLimit::Parse(Arguments[I + 1]);
            if (!Line.StepLimit)
                return Refuse("--steps: " + Quoted(Arguments[I + 1]) + " is not " +
                              std::string(modStepLimit::AllowedText));
            I += 1;
        } else if (Argument.size() > 1 && Argument.front() == '-') {
            return Refuse("unknown option " + Quoted(Argument));
        } else {
            if (!Line.PictureFile.empty())
                return Refuse("only one picture can be opened, not also " + Quoted(Argument));
            if (Argument.empty()) return Refuse("an empty argument is no picture file");
            Line.PictureFile = Argument;
        }
    }
    if (Line.View && !Line.PictureFile.empty())
        return Refuse("give either --view or a picture file, not both");
    return Line;
}

std::string cCommandLine::Usage() {
    return "Usage: Orvane [--steps L] [--view X Y WIDTH HEIGHT | FILE.png]\n"
           "       Orvane --help | --version\n"
           "  --steps L                compute with the step limit L: 1023 (the default), 2047, 4095, ...\n"
           "                           up to 1073741823\n"
           "  --view X Y WIDTH HEIGHT  start at this rectangle of the plane (X, Y: its top-left point)\n"
           "  FILE.png                 start at the rectangle and step limit of a picture Orvane saved\n"
           "  --help                   show this text\n"
           "  --version                show the version\n";
}

std::string cCommandLine::VersionText() {
    return std::string("Orvane ") + ORVANE_VERSION + "\n";
}

int cCommandLine::ReportBadArgument(const std::string& Why) {
    std::string Line = Why;
    // The reason may quote a picture's text chunk or an argument byte for byte: a control character
    // in it would break the line or, as an escape sequence, command the terminal.
    for (char& C : Line)
        if (static_cast<unsigned char>(C) < 0x20 || C == 0x7f) C = ' ';
    std::fprintf(stderr, "Orvane: %s\n%s", Line.c_str(), Usage().c_str());
    return BadArgumentStatus;
}
