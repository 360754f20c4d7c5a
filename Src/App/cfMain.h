#pragma once
// The main window: the kit window with the fractal view over its whole client area and the two
// history buttons inside the view. Every finished picture becomes the window's background, and the
// caption reports the worker threads, the time the picture took and its plane rectangle.

#include "Kit.h"
#include "View/modNavigation.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

class cwOrvaneView;
class cPosterSave;
class cwHelpOverlay;

class cfMain {
public:
    // Creates the window (not shown yet), the view under "OrvaneView", hidden and without size, and
    // the buttons "Undo" at (6, 8) and "Redo" at (32, 8) in the view's child list, and over the view
    // the notice "Notice", in which the view shows its texts, and over all the hidden help list "Help".
    cfMain();
    cfMain(const cfMain&) = delete;
    cfMain& operator=(const cfMain&) = delete;
    // Stops a poster still being computed.
    ~cfMain();

    // The size the window opens at, in the desktop's units; a start rectangle (given with --view or
    // read from a picture) is read for a picture of this size.
    static constexpr std::int32_t StartWidth = 800, StartHeight = 600;
    static constexpr modNavigation::cPictureSize StartSize{StartWidth, StartHeight};

    // The caption's elapsed-time text: 1000 x Seconds in single precision, rounded to a whole number
    // with halves away from zero, followed by " msec" ("123 msec", "-250 msec").
    static std::string ElapsedTimeText(float Seconds);

    std::shared_ptr<cKitForm> Form;
    std::shared_ptr<cwOrvaneView> OrvaneView;
    // The list of the keys and gestures, shown by F1 or "?" over the whole window.
    std::shared_ptr<cwHelpOverlay> Help;

private:
    void Form_ResizeWithDimensions(std::int32_t NewWidth, std::int32_t NewHeight);
    void Form_BubblingEvent(const std::shared_ptr<cDispatch>& Sender, const std::string& EventName,
                            std::span<const Variant> P);
    // Performs the key's action of the key table (modKeys): the window's own (full screen, save, copy
    // and paste the place), or the view's.
    void Form_KeyDown(std::int32_t KeyCode, std::int32_t Shift);
    // Writes the last finished picture into the pictures folder; the notice says where, or why not.
    void SavePicture();
    // Starts a poster of the last finished picture's place, unless one is being computed.
    void SavePoster();

    // The poster being computed, or the last one.
    std::unique_ptr<cPosterSave> PosterSave;

    cSubscriptions Subscriptions;
};
