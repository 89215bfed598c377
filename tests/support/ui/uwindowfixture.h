// The setting of the window tests: a window whose type and close answer a test chooses and that
// reports its destruction, a controller that records the messages it gets and answers them from a
// table, and a fixture with the update handler, a UI controller on the test clock,
// the fake platform window factory, fake platform information (monitors) and a desktop. Main (test) thread
// only.
#pragma once

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/values/frect.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/ui/values/controllers/fcontroller.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/plat/eventloop.h"
#include "tests/support/ui/fakeplatforminfo.h"
#include "tests/support/ui/fakeplatformwindow.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

// Every window and controller of a test writes here: "<name> destroyed", "<name> <message>".
inline std::vector<std::string> windowJournal;

class JournalWindow : public UWindow {
public:
    JournalWindow(const char* label, int32 type, const FRect& frame = FRect(100, 100, 500, 400),
                  uint32 style = 0)
        : UWindow(URect(frame), style, u"window"), label(label), type(type) {}
    ~JournalWindow() override { windowJournal.push_back(label + " destroyed"); }

    int32 getWindowType() const override { return type; }
    bool canClose() override { return closable; }

    std::string label;
    int32 type;
    bool closable = true;
};

// Records the messages with their "state" and answers from `answers` (0 when not listed).
class RecordingController : public FController {
public:
    explicit RecordingController(const char* label) : label(label) {}
    ~RecordingController() override = default;

    int32 handleMessage(FMessage* message) override {
        std::string line = label + " " + message->getID();
        if (message->hasAttribute("state")) line += " " + std::to_string(message->getInt("state"));
        if (message->hasAttribute("State")) line += " " + std::to_string(message->getInt("State"));
        windowJournal.push_back(line);
        if (onMessage) onMessage(message);
        auto it = answers.find(message->getID());
        return it == answers.end() ? 0 : it->second;
    }

    std::string label;
    std::map<std::string, int32> answers;
    void (*onMessage)(FMessage*) = nullptr;
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Headless: the seam makes this thread the main thread.
        plat::open(nullptr);
        windowJournal.clear();
        ASSERT_NE(UpdateHandler::instance(true), nullptr);
        ASSERT_NE(FMessenger::instance(), nullptr);
        desktop = new UDesktop;
        ASSERT_EQ(UDesktop::instance(), desktop);
    }
    void TearDown() override {
        desktop->release();
        windowJournal.clear();
        plat::close();
    }

    // Delivers the posted messages once.
    void deliverPosted() { FMessenger::instance()->dispatchMessages(); }

    // A new open window that the window system holds; the test never releases it.
    JournalWindow* openWindow(const char* label, int32 type = UWindow::kDocument, uint32 style = 0,
                              const FRect& frame = FRect(100, 100, 500, 400)) {
        auto* window = new JournalWindow(label, type, frame, style);
        EXPECT_TRUE(window->open()) << label;
        return window;
    }

    UController controller;
    FakePlatformWindowFactory factory;
    FakePlatformInfo platform;
    UDesktop* desktop = nullptr;
};
