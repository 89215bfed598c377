// `FakePlatformInfo`: platform information for headless window-system tests. A test sets the
// monitors (rectangle, work area, refresh rate), the primary monitor, the frame sizes a window
// kind answers and whether a screen capture succeeds; the fake replaces the platform's own
// while it lives. The screen rectangle is (0, 0) to the first monitor's size with one monitor,
// else the union of all monitors, as the platform answers it. Main thread only.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/frect.h"
#include "sequencer/win/window/iplatforminfo.h"

#include <vector>

class FakePlatformInfo : public IPlatformInfo {
public:
    struct Monitor {
        FRect rect;
        FRect workArea;
        double refreshRate = 60.0;
    };

    FakePlatformInfo() : previous(platformInfo()) { setPlatformInfo(this); }
    ~FakePlatformInfo() { setPlatformInfo(previous); }
    FakePlatformInfo(const FakePlatformInfo&) = delete;
    FakePlatformInfo& operator=(const FakePlatformInfo&) = delete;

    // One monitor per rectangle, its work area 30 pixels shorter at the bottom (a panel).
    void setMonitors(const std::vector<FRect>& rects) {
        monitors.clear();
        for (const FRect& r : rects)
            monitors.push_back({r, FRect(r.left, r.top, r.right, r.bottom - 30), 60.0});
    }

    tresult queryInterface(const TUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }

    int32 getMonitorCount() override { return static_cast<int32>(monitors.size()); }
    int32 getPrimaryMonitor() override { return primary; }
    bool getMonitorRect(int32 index, bool workArea, FRect& out) override {
        if (index < 0 || index >= getMonitorCount()) return false;
        const Monitor& m = monitors[static_cast<size_t>(index)];
        out = workArea ? m.workArea : m.rect;
        return true;
    }
    double getMonitorRefreshRate(int32 index) override {
        if (index < 0 || index >= getMonitorCount()) return 0;
        return monitors[static_cast<size_t>(index)].refreshRate;
    }
    bool getScreenRect(FRect& out) override {
        ++screenQuestions;
        if (monitors.empty()) return false;
        if (monitors.size() == 1) {
            out = FRect(0, 0, monitors[0].rect.getWidth(), monitors[0].rect.getHeight());
            return true;
        }
        out = monitors[0].rect;
        for (const Monitor& m : monitors) out.join(m.rect);
        return true;
    }
    bool getDesktopRect(FRect& out) override {
        if (!desktopAnswers) return false;
        return getScreenRect(out);
    }
    bool getFrameSize(int32 windowType, int32 styleFlags, FRect& out) override {
        lastFrameQuestion = {windowType, styleFlags};
        if (!frameAnswers) return false;
        out = frame;
        return true;
    }
    int32 getColorDepth(int32) override { return 24; }
    bool getUserName(String& out) override {
        out.assign(u"tester");
        return true;
    }
    bool getComputerName(String& out) override {
        out.assign(u"testhost");
        return true;
    }
    bool getPlatformName(String& out) override {
        out.assign(u"Linux64");
        return true;
    }
    bool getOSName(String& out) override {
        out.assign(u"Linux");
        return true;
    }
    bool getOSVersion(int32& major, int32& minor, int32& build) override {
        major = 6;
        minor = 1;
        build = 0;
        return true;
    }
    void showLastError() override { ++errorsShown; }
    tresult captureScreen(FUnknown* target, const FRect& rect) override {
        captured.push_back(rect);
        return captureAnswers && target ? 1 : 0;
    }

    std::vector<Monitor> monitors;
    int32 primary = 0;
    bool desktopAnswers = true;
    bool frameAnswers = false;
    FRect frame;
    bool captureAnswers = true;
    std::pair<int32, int32> lastFrameQuestion{-1, -1};
    std::vector<FRect> captured;
    int screenQuestions = 0;
    int errorsShown = 0;

private:
    IPlatformInfo* previous = nullptr;
};
