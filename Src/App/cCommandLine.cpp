/*
 * Turns the argument list into one cCommandLine value in two stages: a loop that reads the options
 * in any order, each taking its own values, then checks that need the whole line, such as whether
 * the plain name is a picture to open or a poster to write. The first problem ends the parsing
 * with Error set, while the other fields keep whatever was read up to then, so Error has to be
 * looked at before them. The help, version and error texts are built here too: ReportBadArgument
 * prints the reason followed by Usage, which itself ends with KeysText.
 */
#include "App/cCommandLine.h"

#include "App/cfMain.h"
#include "App/modPictureFiles.h"
#include "Render/cPosterRender.h"
#include "View/cwHelpOverlay.h"
#include "View/modStepLimit.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <vector>

#ifndef ORVANE_VERSION
// Used when the build defines no version; VersionText then gives "Orvane unknown".
#define ORVANE_VERSION "unknown"
#endif

namespace {

// An argument quoted for a message, cut short when it is long.
std::string Quoted(const std::string& Argument) {
    return modNavigation::Quoted(Argument, 60);
}

// The whole number that Text is, digits only, from 1 to Most; none otherwise.
std::optional<std::int32_t> WholeNumber(std::string_view Text, std::int32_t Most) {
    std::int32_t Value = 0;
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    // from_chars accepts a leading minus and stops quietly at the first character that is no
    // digit, so the first character and the end are checked too: "12a" stops at the "a" and is
    // refused. A number too large for 32 bits comes back as an error. Leading zeros pass, so "007"
    // is 7.
    if (Text.empty() || Text.front() < '0' || Text.front() > '9' || Error != std::errc() ||
        End != Text.data() + Text.size() || Value < 1 || Value > Most)
        return std::nullopt;
    return Value;
}

// Whether Name ends in ".png", in any case.
bool NamesPng(const std::string& Name) {
    // For a shorter name the unsigned size() - 4 would wrap to a huge start and substr would
    // throw. The name ".png" alone passes.
    if (Name.size() < 4) return false;
    std::string End = Name.substr(Name.size() - 4);
    // Works on a copy of the ending, so the name itself keeps its case; only A to Z are folded,
    // whatever the locale.
    for (char& C : End)
        if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
    return End == ".png";
}

} // namespace

cCommandLine cCommandLine::Parse(std::span<const std::string> Arguments) {
    cCommandLine Line;
    // Line.Samples is 1 by default, so its value cannot tell "--samples 1" from no option at all;
    // this flag can.
    bool SamplesGiven = false;
    const auto Refuse = [&Line](std::string Why) {
        Line.Error = std::move(Why);
        return Line;
    };
    for (std::size_t I = 0; I < Arguments.size(); ++I) {
        const std::string& Argument = Arguments[I];
        // Help and version only set Action and the loop goes on, so a bad argument after them is
        // still refused, and the later of the two wins.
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
            // The next argument is taken as the value whatever it looks like: in "--steps --view"
            // the second word goes to Parse as a limit and is not read as an option.
            Line.StepLimit = modStepLimit::Parse(Arguments[I + 1]);
            if (!Line.StepLimit)
                return Refuse("--steps: " + Quoted(Arguments[I + 1]) + " is not " +
                              std::string(modStepLimit::AllowedText));
            I += 1;
        } else if (Argument == "--render") {
            if (Line.Render) return Refuse("--render is given twice");
            if (I + 1 == Arguments.size()) return Refuse("--render needs the poster's size WIDTHxHEIGHT");
            const std::string& Size = Arguments[I + 1];
            const auto Cross = Size.find('x');
            const std::string Side = "1 to " + std::to_string(cPosterRender::MaxSide);
            // For "1920x1080" Cross is 4, which gives "1920" and "1080". In "10x20x30" the second
            // part is "20x30", which is no whole number, so the size is refused.
            const auto Columns = WholeNumber(std::string_view(Size).substr(0, Cross), cPosterRender::MaxSide);
            // Without an "x" Cross is npos, and Cross + 1 would wrap to 0 and read the whole text
            // again as the rows; "500" would then pass as 500 x 500.
            const auto Rows =
                Cross == std::string::npos
                    ? std::nullopt
                    : WholeNumber(std::string_view(Size).substr(Cross + 1), cPosterRender::MaxSide);
            if (!Columns || !Rows)
                return Refuse("--render: " + Quoted(Size) + " is not WIDTHxHEIGHT with each of them " + Side);
            Line.Render = cPosterSize{*Columns, *Rows};
            I += 1;
        } else if (Argument == "--palette") {
            if (Line.Palette) return Refuse("--palette is given twice");
            std::string Names;
            // Joined before the checks because both refusals below list the names.
            for (const char* Name : modBandContract::PaletteNames)
                Names += std::string(Names.empty() ? "" : ", ") + Name;
            if (I + 1 == Arguments.size()) return Refuse("--palette needs a palette's name: " + Names);
            Line.Palette = modPictureFiles::PaletteNamed(Arguments[I + 1]);
            if (!Line.Palette)
                return Refuse("--palette: " + Quoted(Arguments[I + 1]) + " is none of " + Names);
            I += 1;
        } else if (Argument == "--samples") {
            if (SamplesGiven) return Refuse("--samples is given twice");
            if (I + 1 == Arguments.size()) return Refuse("--samples needs the points per side N");
            const auto Samples = WholeNumber(Arguments[I + 1], cPosterRender::MaxSamples);
            if (!Samples)
                return Refuse("--samples: " + Quoted(Arguments[I + 1]) + " is not a whole number from 1 to " +
                              std::to_string(cPosterRender::MaxSamples));
            Line.Samples = *Samples;
            SamplesGiven = true;
            I += 1;
        } else if (Argument.size() > 1 && Argument.front() == '-') {
            return Refuse("unknown option " + Quoted(Argument));
        } else {
            // A lone "-" is too short to count as an option above and arrives here as a file name.
            // An empty name is refused because an empty PictureFile means that none was given.
            if (!Line.PictureFile.empty())
                return Refuse("only one picture can be opened, not also " + Quoted(Argument));
            if (Argument.empty()) return Refuse("an empty argument is no picture file");
            Line.PictureFile = Argument;
        }
    }
    // Decided after the loop, so the file name may stand before or after --render. This branch
    // returns before the checks for a window: here --samples is allowed, and --view may go with a
    // file name, since that name is the output.
    if (Line.Render) {
        // The one file named is the poster to write.
        Line.PosterFile = std::move(Line.PictureFile);
        // A moved-from string has an unspecified value, so it is emptied explicitly.
        Line.PictureFile.clear();
        if (Line.PosterFile.empty())
            return Refuse("--render needs the name of the picture to write, OUT.png");
        if (!NamesPng(Line.PosterFile))
            return Refuse("--render: the picture to write, " + Quoted(Line.PosterFile) +
                          ", is not named *.png");
        return Line;
    }
    if (SamplesGiven) return Refuse("--samples is for a poster: give it with --render");
    if (Line.View && !Line.PictureFile.empty())
        return Refuse("give either --view or a picture file, not both");
    return Line;
}

// The palette names and the ranges are written out by hand here, while Parse takes them from
// PaletteNames, MaxSide, MaxSamples and modStepLimit; a change there has to be repeated in this
// text.
std::string cCommandLine::Usage() {
    // The installed command's name, which is what a user types (the build folder's program is
    // ./Orvane, the same program).
    return "Usage: orvane [--steps L] [--palette NAME] [--view X Y WIDTH HEIGHT | FILE.png]\n"
           "       orvane --render WIDTHxHEIGHT [--view X Y WIDTH HEIGHT] [--steps L] [--palette NAME]\n"
           "              [--samples N] OUT.png\n"
           "       orvane --help | --version\n"
           "  --steps L                compute with the step limit L: 1023 (the default), 2047, 4095, ...\n"
           "                           up to 1073741823\n"
           "  --view X Y WIDTH HEIGHT  start at this rectangle of the plane (X, Y: its top-left point)\n"
           "  FILE.png                 start at the rectangle and step limit of a picture Orvane saved\n"
           "  --palette NAME           colour with the palette NAME: Classic (the default), Fire, Ice,\n"
           "                           Ocean, Sunset, Rainbow or Grey\n"
           "  --render WIDTHxHEIGHT    write the view as a picture of this size (each side 1 to 32767) to\n"
           "                           OUT.png, without a window\n"
           "  --samples N              with --render: average N x N points per pixel (1 to 16), for\n"
           "                           smooth edges\n"
           "  --help                   show this text\n"
           "  --version                show the version\n" +
           KeysText();
}

std::string cCommandLine::KeysText() {
    // The same lines as the list that F1 shows, from the one table of keys.
    const std::vector<cwHelpOverlay::cLine> Lines = cwHelpOverlay::Lines();
    std::size_t Widest = 0;
    for (const auto& Line : Lines)
        Widest = std::max(Widest, Line.Keys.size());
    std::string Text = "Keys and gestures in the window (F1 or ? lists them there too):\n";
    // Pads each entry to one column: with a widest entry of 12, one of 5 gets 12 - 5 + 2 = 9
    // blanks, and the widest itself gets 2.
    for (const auto& [Keys, Does] : Lines)
        Text += "  " + Keys + std::string(Widest - Keys.size() + 2, ' ') + Does + "\n";
    return Text;
}

std::string cCommandLine::VersionText() {
    return std::string("Orvane ") + ORVANE_VERSION + "\n";
}

int cCommandLine::ReportBadArgument(const std::string& Why) {
    // Cleaned on a copy. The cast to unsigned char below matters where char is signed: bytes from
    // 0x80 up, as in UTF-8 names, would be negative there and be blanked too.
    std::string Line = Why;
    // The reason may quote a picture's text chunk or an argument byte for byte: a control character
    // in it would break the line or, as an escape sequence, command the terminal.
    for (char& C : Line)
        if (static_cast<unsigned char>(C) < 0x20 || C == 0x7f) C = ' ';
    // The reason is passed through %s and not as the format, so a percent sign in a quoted
    // argument prints as it stands.
    std::fprintf(stderr, "Orvane: %s\n%s", Line.c_str(), Usage().c_str());
    return BadArgumentStatus;
}
