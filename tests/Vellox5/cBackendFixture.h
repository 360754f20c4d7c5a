#pragma once
// The backend tests' start: a form set on a loop of its own, whose windows get the recording tree.

#include "KitServices.h"
#include "cRecordingTree.h"
#include "utilities/cMessageLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

class cBackendFixture : public testing::Test {
public:
    // Creates the window, not shown yet, and takes its tree.
    void CreateWindow(std::string_view Caption, int Width, int Height) {
        Form = Forms->CreateForm(2, Caption, true, Width, Height, 0);
        Tree = cRecordingTree::Last;
    }

    std::shared_ptr<cMessageLoop> Loop = cMessageLoop::Create();
    std::shared_ptr<cFormSet> Forms = Vellox5::NewFormSet(Loop, nullptr);
    std::shared_ptr<cKitForm> Form;
    cRecordingTree* Tree = nullptr;
};
