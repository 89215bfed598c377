// The windows the modality code sees, held in a map so that tests set them up and read back which
// ones it disabled, how often it changed one and which it activated; and a fixture that installs
// them for each test and leaves no modal state behind. Main thread only.
#pragma once

#include "sequencer/win/events/modality.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace modalitytest {

struct FakeWindow {
    bool enabled = true;
    bool visible = true;
    bool tool = false;
};

class FakeWindows final : public ModalityWindows {
public:
    std::vector<plat::HWnd> topLevelWindows() override {
        std::vector<plat::HWnd> out;
        for (const auto& [hwnd, w] : windows) out.push_back(hwnd);
        return out;
    }
    bool isEnabled(plat::HWnd hwnd) override { return windows[hwnd].enabled; }
    bool isVisible(plat::HWnd hwnd) override { return windows[hwnd].visible; }
    bool isToolWindow(plat::HWnd hwnd) override { return windows[hwnd].tool; }
    void enable(plat::HWnd hwnd, bool on) override {
        // As the window procedure does: the current modal window refuses to be disabled unless
        // the change is marked as meant.
        if (!on && getModalWindow() == hwnd) return;
        windows[hwnd].enabled = on;
        changes++;
    }
    void activate(plat::HWnd hwnd) override { activated.push_back(hwnd); }
    plat::HWnd frameWindow() override { return frame; }

    std::set<plat::HWnd> disabled() const {
        std::set<plat::HWnd> out;
        for (const auto& [hwnd, w] : windows)
            if (!w.enabled) out.insert(hwnd);
        return out;
    }

    std::map<plat::HWnd, FakeWindow> windows;
    std::vector<plat::HWnd> activated;
    plat::HWnd frame = 0;
    int32 changes = 0;
};

// Installs fake (its frame and windows set by the test's SetUp) over an empty modal stack.
class FakeModalityTest : public ::testing::Test {
protected:
    void SetUp() override {
        ModalWindowStack::reset();
        setModalityWindows(&fake);
    }
    void TearDown() override {
        setModalWindow(0);
        ModalWindowStack::reset();
        setModalityWindows(nullptr);
    }

    FakeWindows fake;
};

} // namespace modalitytest
