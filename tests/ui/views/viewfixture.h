// Views and a window for the view-tree tests: a window that stands in for a platform window and
// records every rectangle invalidated in it, views that journal their drawing, attaching and
// ancestor notifications, and a dependent that records change messages. Main (test) thread.
#pragma once

#include "sequencer/base/values/frect.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "tests/support/geometryprint.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

// The rectangle as "(left, top, right, bottom)".
std::string text(const FRect& r);

// What the journalling views did, in order ("a draw (0, 0, 10, 10)", "a attached", ...).
extern std::vector<std::string> viewJournal;

class TestWindow : public UWindow {
public:
    explicit TestWindow(const FRect& frame) : UWindow(URect(frame), 0, u"window") {}

    int32 getWindowType() const override { return 0; }
    bool invalidateRect(const URect& rect) override;
    bool draw(const URect& update) override;
    void checkMouseOverView() override { mouseChecks++; }

    // Every rectangle the window accepted, in window coordinates.
    std::vector<FRect> invalidated;
    int32 mouseChecks = 0;

protected:
    bool createPlatformWindow() override { return true; }
};

class TestView : public UView {
public:
    // border insets the client area on every side.
    TestView(const char* label, const FRect& frame, int32 border = 0);

    bool draw(const URect& update) override;
    void attached(UView* parent) override;
    void removed(UView* parent) override;
    bool resized(const URect& oldClient) override;
    void ancestorSized() override { ancestorSizedCount++; }
    bool moved() override;
    void updateClientRect() override;

    std::string label;
    int32 border = 0;
    int32 ancestorSizedCount = 0;
    int32 resizedCount = 0;
    int32 movedCount = 0;
};

// Drops every registration of its own when it goes, also those on objects already destroyed.
class ViewChangeRecorder : public FObject {
public:
    ~ViewChangeRecorder() override;
    void update(FUnknown*, int32 message) override { messages.push_back(message); }
    std::vector<int32> messages;
};

// An open 200 x 200 window at (300, 200) on the screen, with the update handler running.
class ViewTreeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Adds a new view to parent (the window when null) and answers it.
    TestView* add(const char* label, const FRect& frame, UView* parent = nullptr, int32 border = 0);

    TestWindow* window = nullptr;
};
