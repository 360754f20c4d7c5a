/*
 * Chooses where a picture is saved, stores the settings it was drawn with as text chunks in its
 * file, and reads them back. SavePicture runs the way out: folder, free name, texts, then the
 * kit's image store writes the file. On the way in, ReadPicture takes view, step limit and deep
 * path in one reading, while the palette, shift and colouring readers each read the file again.
 * Both ways go through KitGraphics, so the kit must be started first. Apart from the view, a
 * missing text means the default, and a malformed one throws an error naming the file.
 */
#include "App/modPictureFiles.h"

#include "modBandContract.h"

#include "App/cfMain.h"
#include "App/modMain.h"
#include "View/modStepLimit.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// An empty HOME counts as unset. The user's entry in the password database is asked next, and the
// root folder stands in when neither answers.
fs::path HomeFolder() {
    if (const char* Home = std::getenv("HOME"); Home != nullptr && Home[0] != '\0') return Home;
    if (const passwd* User = getpwuid(getuid()); User != nullptr && User->pw_dir != nullptr)
        return User->pw_dir;
    return "/";
}

} // namespace

namespace modPictureFiles {

fs::path PicturesFolderIn(const std::string& UserDirs, const fs::path& Home) {
    std::istringstream Lines(UserDirs);
    std::string Line;
    fs::path Found;
    // The file's lines are XDG_NAME_DIR="$HOME/Folder" or XDG_NAME_DIR="/absolute/folder"; the last
    // one counts.
    while (std::getline(Lines, Line)) {
        const std::string Prefix = "XDG_PICTURES_DIR=\"";
        const auto Start = Line.find_first_not_of(" \t");
        // The npos test must come first, because compare throws for a start beyond the end of the
        // line. A line commented out with # fails the comparison, since its first character is not
        // the prefix's.
        if (Start == std::string::npos || Line.compare(Start, Prefix.size(), Prefix) != 0) continue;
        const auto ValueStart = Start + Prefix.size();
        const auto End = Line.find('"', ValueStart);
        if (End == std::string::npos) continue;
        std::string Value = Line.substr(ValueStart, End - ValueStart);
        // The 5 is the length of "$HOME". The strings are joined, not the paths: with Home
        // /home/ann, "$HOME/Pictures" gives /home/ann/Pictures, while the path operator / would
        // drop Home before the absolute "/Pictures". A relative value matches neither branch and
        // leaves an earlier find in place.
        if (Value.rfind("$HOME", 0) == 0)
            Found = Home.string() + Value.substr(5);
        else if (!Value.empty() && Value.front() == '/')
            Found = Value;
    }
    return Found;
}

fs::path PicturesFolder() {
    const fs::path Home = HomeFolder();
    const char* ConfigHome = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored just like an unset one.
    const fs::path Config =
        ConfigHome != nullptr && ConfigHome[0] == '/' ? fs::path(ConfigHome) : Home / ".config";
    std::ifstream In(Config / "user-dirs.dirs");
    if (In) {
        std::ostringstream Text;
        Text << In.rdbuf();
        const fs::path Pictures = PicturesFolderIn(Text.str(), Home);
        if (!Pictures.empty()) return Pictures;
    }
    return Home;
}

// The stamp has 15 characters, as in 20240305-140709, so it fits the buffer. If
// orvane-20240305-140709.png is taken, the suffixes -2, -3 and so on are tried in turn.
fs::path FreePicturePath(const fs::path& Folder, const std::tm& When) {
    char Stamp[32];
    std::strftime(Stamp, sizeof Stamp, "%Y%m%d-%H%M%S", &When);
    const std::string Base = std::string("orvane-") + Stamp;
    fs::path Candidate = Folder / (Base + ".png");
    std::error_code Error;
    // symlink_status does not follow links, so a link whose target is gone still counts as a taken
    // name. A status that cannot be read counts as free, which ends the loop and leaves the
    // failure to the writing.
    for (int Suffix = 2; fs::exists(fs::symlink_status(Candidate, Error)); ++Suffix)
        Candidate = Folder / (Base + "-" + std::to_string(Suffix) + ".png");
    return Candidate;
}

std::vector<cImageText> PictureTexts(const cExactRect& R, modNavigation::cPictureSize Size,
                                     std::int32_t StepLimit, bool DeepPath, std::int32_t Palette,
                                     std::int32_t Shift, bool Smooth) {
    // These three are written even at their defaults; the later ones are left out at theirs, which
    // the readers take as 0 or false. Palette indexes the name table unchecked, so the caller must
    // pass a number from 0 to PaletteCount - 1.
    std::vector<cImageText> Texts{{ViewKey, modNavigation::FormatRect(R, Size)},
                                  {StepsKey, std::to_string(StepLimit)},
                                  {DeepKey, DeepPath ? "on" : "off"}};
    // A picture in the default palette carries what it always did.
    if (Palette != 0) Texts.push_back({PaletteKey, modBandContract::PaletteNames[Palette]});
    if (Shift != 0) Texts.push_back({ShiftKey, std::to_string(Shift)});
    if (Smooth) Texts.push_back({ColouringKey, "smooth"});
    return Texts;
}

fs::path SavePicture(const std::shared_ptr<cPixelSurface>& Picture, const cExactRect& R,
                     std::int32_t StepLimit, bool DeepPath, std::int32_t Palette, std::int32_t Shift,
                     bool Smooth) {
    const fs::path Folder = PicturesFolder();
    std::error_code Error;
    // A folder that is already there is no error here; missing parents are made too.
    fs::create_directories(Folder, Error);
    if (Error) throw std::runtime_error("cannot make the folder " + Folder.string() + ": " + Error.message());
    const std::time_t Now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm Local{};
    localtime_r(&Now, &Local);
    const fs::path Path = FreePicturePath(Folder, Local);
    // The rectangle is formatted for the picture's own pixel size, not the window's. A failure to
    // write leaves as the image store's exception, so a returned path means the call came back
    // normally.
    KitGraphics->ImageStore()->SaveImageFile(
        Picture, Path.string(),
        PictureTexts(R, {Picture->Width(), Picture->Height()}, StepLimit, DeepPath, Palette, Shift, Smooth));
    return Path;
}

namespace {

// The first text of Key among Texts; null when there is none.
const std::string* TextOf(const std::vector<cImageText>& Texts, std::string_view Key) {
    // The pointer returned points into Texts and is valid no longer than that vector.
    for (const cImageText& Text : Texts)
        if (Text.Key == Key) return &Text.Value;
    return nullptr;
}

} // namespace

cPictureSettings ReadPicture(const std::string& Path) {
    // One reading of the file, which keeps no chunk but these.
    static constexpr std::string_view Keys[] = {ViewKey, StepsKey, DeepKey};
    // Kept in a local for the whole function, because View, Steps and Deep below point into it.
    const std::vector<cImageText> Texts = KitGraphics->ImageStore()->ImageFileTexts(Path, Keys);
    cPictureSettings Settings;

    const std::string* View = TextOf(Texts, ViewKey);
    if (!View) throw std::runtime_error(Path + " holds no Orvane view (no text chunk '" + ViewKey + "')");
    // As with --view: read for the window as it opens.
    const modNavigation::cParsedRect Parsed = modNavigation::ParseRect(*View, cfMain::StartSize);
    if (!Parsed.Rect)
        throw std::runtime_error(Path + ": its rectangle " + modNavigation::Quoted(*View, 80) +
                                 " is not valid: " + Parsed.Error);
    Settings.View = *Parsed.Rect;

    // Without this text Settings keeps modStepLimit::Default; a text that is there but does not
    // parse is refused and not replaced by the default.
    if (const std::string* Steps = TextOf(Texts, StepsKey)) {
        const std::optional<std::int32_t> Limit = modStepLimit::Parse(*Steps);
        if (!Limit)
            throw std::runtime_error(Path + ": its step limit " + modNavigation::Quoted(*Steps, 80) +
                                     " is not " + std::string(modStepLimit::AllowedText));
        Settings.StepLimit = *Limit;
    }

    if (const std::string* Deep = TextOf(Texts, DeepKey)) {
        if (*Deep != "on" && *Deep != "off")
            throw std::runtime_error(Path + ": its deep path " + modNavigation::Quoted(*Deep, 80) +
                                     " is neither on nor off");
        Settings.DeepPath = *Deep == "on";
    }
    return Settings;
}

// The comparison is exact, case included. The index is the number PictureTexts looks the name up
// with, so a saved palette comes back as the same number.
std::optional<std::int32_t> PaletteNamed(std::string_view Name) {
    for (std::int32_t Index = 0; Index < modBandContract::PaletteCount; ++Index)
        if (Name == modBandContract::PaletteNames[Index]) return Index;
    return std::nullopt;
}

// The first palette text decides: it either names a known palette or throws, and later ones are
// not looked at.
std::int32_t PaletteOfPicture(const std::string& Path) {
    for (const cImageText& Text : KitGraphics->ImageStore()->ImageFileTexts(Path)) {
        if (Text.Key != PaletteKey) continue;
        if (const auto Index = PaletteNamed(Text.Value)) return *Index;
        throw std::runtime_error(Path + ": its palette " + modNavigation::Quoted(Text.Value, 80) +
                                 " is none of Orvane's");
    }
    return 0;
}

std::int32_t ShiftOfPicture(const std::string& Path) {
    for (const cImageText& Text : KitGraphics->ImageStore()->ImageFileTexts(Path)) {
        if (Text.Key != ShiftKey) continue;
        const std::string& V = Text.Value;
        // At most three digits keeps stoi far from overflow. "007" is read as 7, "256" passes here
        // but fails the range test below, and "-1", "+5" and an empty text are refused as not
        // being digits.
        const bool Digits = !V.empty() && V.size() <= 3 &&
                            std::all_of(V.begin(), V.end(), [](char C) { return C >= '0' && C <= '9'; });
        if (Digits && std::stoi(V) <= 255) return std::stoi(V);
        throw std::runtime_error(Path + ": its colour shift " + modNavigation::Quoted(V, 80) +
                                 " is not 0 to 255");
    }
    return 0;
}

// "smooth" is the one word accepted. Counts colouring is told by the missing text, so a word for
// it would throw.
bool SmoothOfPicture(const std::string& Path) {
    for (const cImageText& Text : KitGraphics->ImageStore()->ImageFileTexts(Path)) {
        if (Text.Key != ColouringKey) continue;
        if (Text.Value == "smooth") return true;
        throw std::runtime_error(Path + ": its colouring " + modNavigation::Quoted(Text.Value, 80) +
                                 " is not smooth");
    }
    return false;
}

} // namespace modPictureFiles
