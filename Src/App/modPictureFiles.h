#pragma once
// Where saved pictures go and what they are called, and the view's rectangle stored in them: the
// user's pictures folder as the desktop names it, "orvane-YYYYMMDD-HHMMSS.png" without replacing a
// file that is there, and the text chunks "orvane:view" and "orvane:steps" that bring the rectangle
// and the step limit back.

#include "Kit.h"
#include "View/modNavigation.h"
#include "View/modStepLimit.h"

#include <cstdint>

#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace modPictureFiles {

// The key of the text chunk that holds the rectangle as "x y width height".
inline constexpr const char* ViewKey = "orvane:view";
// The key of the text chunk that holds the step limit in decimal.
inline constexpr const char* StepsKey = "orvane:steps";
// The key of the text chunk that says whether the deep path was asked for: "on" or "off".
inline constexpr const char* DeepKey = "orvane:deep";
// The key of the text chunk that holds the palette's name; a picture in the default palette has none.
inline constexpr const char* PaletteKey = "orvane:palette";
// The key of the text chunk that holds the shift of the palette's colours, 1 to 255 in decimal; an
// unshifted picture has none.
inline constexpr const char* ShiftKey = "orvane:colour-shift";
// The key of the text chunk that says how the picture is coloured: "smooth"; a picture coloured by its
// counts, the default, has none.
inline constexpr const char* ColouringKey = "orvane:colouring";

// The user's pictures folder: XDG_PICTURES_DIR of $XDG_CONFIG_HOME/user-dirs.dirs (by default
// ~/.config/user-dirs.dirs), else the home folder, as xdg-user-dir PICTURES answers.
std::filesystem::path PicturesFolder();
// The XDG_PICTURES_DIR that the text of a user-dirs.dirs file names, with $HOME expanded; empty
// when it names none.
std::filesystem::path PicturesFolderIn(const std::string& UserDirs, const std::filesystem::path& Home);

// "orvane-YYYYMMDD-HHMMSS.png" for the local time When; from the second file of the same second
// on "orvane-YYYYMMDD-HHMMSS-2.png" and so on: the first name in Folder that no file has.
std::filesystem::path FreePicturePath(const std::filesystem::path& Folder, const std::tm& When);

// The text chunks a saved picture of R, Size pixels large, at the step limit StepLimit, with the
// deep path asked for or not, in the palette Palette (a number of modBandContract::PaletteNames)
// with its colours shifted by Shift (0 to 255), coloured smoothly or not, carries.
std::vector<cImageText> PictureTexts(const cExactRect& R, modNavigation::cPictureSize Size,
                                     std::int32_t StepLimit, bool DeepPath = false, std::int32_t Palette = 0,
                                     std::int32_t Shift = 0, bool Smooth = false);

// Writes Picture with the texts of R, StepLimit, DeepPath, Palette and Shift as a new file in the
// pictures folder and returns its path. Fails with the reason when the folder cannot be made or written.
std::filesystem::path SavePicture(const std::shared_ptr<cPixelSurface>& Picture, const cExactRect& R,
                                  std::int32_t StepLimit, bool DeepPath = false, std::int32_t Palette = 0,
                                  std::int32_t Shift = 0, bool Smooth = false);

// What a saved picture brings back.
struct cPictureSettings {
    // Its rectangle at any depth, as it is read for a window of 800 x 600.
    cExactRect View;
    // 1023 when it holds none (it was saved before there were others).
    std::int32_t StepLimit = modStepLimit::Default;
    // No when it says nothing (it was saved before there was the setting).
    bool DeepPath = false;
};

// Reads the picture at Path once, keeping only its own text chunks. Fails naming the file when it
// cannot be read, holds no valid rectangle, a step limit that is not one of modStepLimit's or a deep
// path that is neither "on" nor "off".
cPictureSettings ReadPicture(const std::string& Path);

// The palette named Name, by its number; none for a name that is no palette's.
std::optional<std::int32_t> PaletteNamed(std::string_view Name);

// The palette a saved picture at Path was coloured with: 0 when it names none. Fails naming the file
// when it cannot be read or names a palette that there is not.
std::int32_t PaletteOfPicture(const std::string& Path);

// The shift of the colours a saved picture at Path was coloured with: 0 when it names none. Fails
// naming the file when it cannot be read or its shift is not 0 to 255 in decimal.
std::int32_t ShiftOfPicture(const std::string& Path);

// Whether a saved picture at Path was coloured smoothly. Fails naming the file when it cannot be read or
// its colouring is another word than "smooth".
bool SmoothOfPicture(const std::string& Path);

} // namespace modPictureFiles
