#pragma once
// The start-up module: the program's start routine, its base folder, and the kit's three central
// objects that every part of the viewer reaches the kit through.

#include "Kit.h"

#include <memory>
#include <string>

// Set once by Main before anything else runs, kept until the program ends.
extern std::shared_ptr<cConstructor> KitRoot;
extern std::shared_ptr<cThreadHost> KitThreads;
extern std::shared_ptr<cGraphics> KitGraphics;

class cfMain;

// The main window, created on its first use (which is Main showing it); kept until ReleaseMainWindow.
cfMain& MainWindow();
// Destroys the main window, if there is one, and with it the view and its worker threads. Main calls
// it before it lets go of the kit, so that every worker is joined while the kit is still alive.
void ReleaseMainWindow();

// The folder of the running program followed by "/"; everything the program loads lies below it.
// Computed anew on every call.
std::string BasePath();

// The first steps of Main, which the tests take too. StartKit loads the kit from the kit folder
// below Base (which ends in "/") and sets the three globals from its root; AddButtonImages stores
// "Res/Undo.png" and "Res/Redo.png" below Base under "Undo" and "Redo", which the buttons look up
// when they enter the tree, so it comes before the main window exists.
void StartKit(const std::string& Base);
void AddButtonImages(const std::string& Base);

class cCommandLine;

// Reports a start-up failure: one line "Orvane: Reason" on standard error (line breaks in Reason
// become spaces) and, while the kit is loaded, the same Reason in a message box that waits for the
// user, for a program started from a desktop's menu, which has no terminal. Setting
// ORVANE_NO_MESSAGE_BOX (as the tests do) leaves the box out. Returns the exit status, 1.
int ReportStartupFailure(std::string Reason);

// The program's start routine: loads the kit, shows the main window at the rectangle the command
// line asks for and runs the message loop. Returns the process's exit status: 2 for a picture file
// that holds no rectangle, reported before any window opens; 1 for a failure of a step, reported
// with ReportStartupFailure.
int Main(const cCommandLine& Line);
