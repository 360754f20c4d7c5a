#pragma once
// One name for each signature of the kit's events; the events of the kit's classes and every
// handler of the system use these.

#include "Forward.h"
#include "cEvent.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

// An event without values: AddedToHierarchy, Resize, DblClick, Timer.
using cNotifyHandler = void();

// Paint the widget on CC, whose origin is the widget's top-left corner and whose clip is the
// widget's rectangle, all in the desktop's units. xAbs, yAbs: the widget's origin in the window;
// dx_Aligned, dy_Aligned: its size in whole units; UserObj: Empty.
using cPaintHandler = void(cDrawContext& CC, double xAbs, double yAbs, double dx_Aligned, double dy_Aligned,
                           const Variant& UserObj);

// MouseDown, MouseMove, MouseUp. Button: 1 left, 2 right, 4 middle (MouseMove: the buttons held).
// Shift: 1 Shift, 2 Ctrl, 4 Alt. x, y in the widget's own coordinates, in units.
using cMouseHandler = void(std::int32_t Button, std::int32_t Shift, float x, float y);

// MouseWheel: the wheel turned by Delta notches (positive away from the user) with the pointer at
// (x, y) in the widget's own coordinates; Shift as for the mouse buttons.
using cWheelHandler = void(std::int32_t Delta, std::int32_t Shift, float x, float y);

// MouseEnter and MouseLeave: OtherWidget is the widget the pointer came from or went to (or null).
using cHoverHandler = void(cWidgetCore* OtherWidget);

// A bubbling event raised by a widget below; P holds P1 to P7 (Empty where absent).
using cBubblingHandler = void(const std::shared_ptr<cDispatch>& Sender, const std::string& EventName,
                              std::span<const Variant> P);

// A key pressed while the window has the keyboard: KeyCode from KeyCodes.h, Shift the modifiers
// held (1 Shift, 2 Ctrl, 4 Alt).
using cKeyHandler = void(std::int32_t KeyCode, std::int32_t Shift);

// A window's client size in the desktop's units (drawable pixels at scale 1).
using cSizeHandler = void(std::int32_t NewWidth, std::int32_t NewHeight);

// The end of a call on a worker. A failed call has an Empty Result and its error in the other
// three; ErrNumber is 0 for a call that succeeded.
using cMethodFinishedHandler = void(const std::string& MethodName, const Variant& Result,
                                    const std::string& ErrString, const std::string& ErrSource,
                                    std::int32_t ErrNumber);
