#pragma once
// The start-up module: the program's start routine, the main window's lifetime and the start-up
// failures' report. The kit's handles and the base folder are the kit interface's (KitHandles.h).

#include "Kit.h"
#include "KitHandles.h"

#include <memory>
#include <string>
#include <string_view>

class cfMain;

// The main window, created on its first use (which is Main showing it); kept until ReleaseMainWindow.
cfMain& MainWindow();
// Destroys the main window, if there is one, and with it the view and its worker threads. Main calls
// it before it lets go of the kit, so that every worker is joined while the kit is still alive.
void ReleaseMainWindow();

// The step of Main after StartKit, which the tests take too: stores "Res/Undo.png" and
// "Res/Redo.png" below Base under "Undo" and "Redo", and their strips of twice the pixels,
// "Res/Undo@2x.png" and "Res/Redo@2x.png", under "Undo@2x" and "Redo@2x", which the buttons look
// up when they enter the tree, so it comes before the main window exists.
void AddButtonImages(const std::string& Base);

class cCommandLine;

// Reports a start-up failure: one line "Orvane: Reason" on standard error (line breaks in Reason
// become spaces) and, while the kit is loaded, the same Reason in a message box that waits for the
// user, for a program started from a desktop's menu, which has no terminal. Setting
// ORVANE_NO_MESSAGE_BOX (as the tests do) leaves the box out. Returns the exit status, 1.
int ReportStartupFailure(std::string Reason);
// Shows Reason in a message box titled Title that waits for the user, while the kit is loaded and
// unless ORVANE_NO_MESSAGE_BOX is set; without a display it shows nothing.
void ShowFailureBox(std::string_view Title, const std::string& Reason);

// The program's start routine: loads the kit, shows the main window at the rectangle the command
// line asks for and runs the message loop. Returns the process's exit status: 2 for a picture file
// that holds no rectangle, reported before any window opens; 1 for a failure of a step, reported
// with ReportStartupFailure.
int Main(const cCommandLine& Line);
