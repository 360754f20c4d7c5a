#pragma once
// The program's command line: where to start (a rectangle, or the one a saved picture holds), or
// the help or the version instead of a window.
//
//   Orvane [--steps L] [--palette NAME] [--view X Y WIDTH HEIGHT | FILE.png]
//   Orvane --render WIDTHxHEIGHT [--view X Y WIDTH HEIGHT] [--steps L] [--palette NAME] [--samples N]
//          OUT.png
//   Orvane --help | --version

#include "View/modNavigation.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

class cCommandLine {
public:
    enum class cAction { Run, Help, Version };

    // Reads the arguments after the program's name. A bad one leaves Error saying which, in one line.
    static cCommandLine Parse(std::span<const std::string> Arguments);
    // The usage text, several lines, each ending with a newline, with the keys after the options.
    static std::string Usage();
    // The keys and gestures of the window, one a line, from the one table of keys.
    static std::string KeysText();
    // "Orvane X.Y" and a newline.
    static std::string VersionText();
    // The exit status of a run refused for a bad argument.
    static constexpr int BadArgumentStatus = 2;
    // Writes "Orvane: Why" and the usage to standard error; returns BadArgumentStatus.
    static int ReportBadArgument(const std::string& Why);

    cAction Action = cAction::Run;
    // The rectangle of --view.
    std::optional<cExactRect> View;
    // The step limit of --steps.
    std::optional<std::int32_t> StepLimit;
    // The palette of --palette, by its number.
    std::optional<std::int32_t> Palette;
    // The saved picture whose rectangle (and step limit) to start at; empty for none.
    std::string PictureFile;
    // The poster of --render: its pixels, the points per pixel along each side (--samples) and the
    // file to write; Render is empty when the window is to open instead.
    struct cPosterSize {
        std::int32_t Columns = 0, Rows = 0;
    };
    std::optional<cPosterSize> Render;
    std::int32_t Samples = 1;
    std::string PosterFile;
    // Why the arguments were refused; empty when they were not.
    std::string Error;
};
