// Fakes of the plug-in view tests: a journal that every fake writes to, the native window
// table over no windows at all, an editor of the current protocol with settable answers, and a
// window that stands in for a platform window. Main (test) thread.
#pragma once

#include "sequencer/foundation/modules/ipluginview.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/plugview/plugviewnative.h"

#include <functional>
#include <string>
#include <vector>

namespace plugtest {

// What the fakes did, in order.
extern std::vector<std::string> journal;
std::string joined(const std::vector<std::string>& entries);

// Native handles the fake table hands out.
constexpr uintptr_t kEditorWindow = 0x100; // the UI window's native window
constexpr uintptr_t kHiddenFrame = 0x200;  // the parking parent
constexpr uintptr_t kFirstChild = 0x300;

// The fake native table: children are numbers, their parents and rectangles are remembered,
// and every call is journalled ("create TolvanePluginWrapper in 0x100", "parent 0x300 0x200").
struct FakeNative {
    static void install();
    static void uninstall();
    // Makes the next createChild fail.
    static bool failCreate;
    static bool focusInside;
    static void* parentOf(void* window);
    static FRect rectOf(void* window);
    static int32 liveWindows();
    static void* lastUserData;
};

inline void* handle(uintptr_t value) {
    return reinterpret_cast<void*>(value);
}

// An editor of the current protocol. Answers are set per test; every call is journalled with
// its arguments. throwOnKeyDown makes onKeyDown throw.
class FakeEditor : public FObject, public IPluxPlugView {
public:
    FOBJECT_TYPE(FakeEditor, FObject)

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    tresult isPlatformTypeSupported(const char8* type) override;
    tresult attached(void* parent, const char8* type) override;
    tresult removed() override;
    tresult onWheel(float distance) override;
    tresult onKeyDown(char16 key, int16 keyCode, int16 modifiers) override;
    tresult onKeyUp(char16 key, int16 keyCode, int16 modifiers) override;
    tresult getSize(ViewRect* size) override;
    tresult onSize(ViewRect* newSize) override;
    tresult onFocus(bool state) override;
    tresult setFrame(IPluxPlugFrame* frame) override;
    tresult canResize() override;
    tresult checkSizeConstraint(ViewRect* rect) override;

    std::string supportedType = "XID";
    ViewRect size{0, 0, 200, 100};
    bool resizable = false;
    // What checkSizeConstraint makes of a proposal.
    std::function<void(ViewRect&)> constrain;
    tresult keyAnswer = kResultOk;
    tresult attachAnswer = kResultOk;
    bool throwOnKeyDown = false;
    IPluxPlugFrame* frame = nullptr;
    void* parentWhenAttached = nullptr;
    void* parkedUnderWhenAttached = nullptr;
};

// An open window at (300, 200) that stands in for a platform window.
class FakeWindow : public UWindow {
public:
    explicit FakeWindow(const FRect& frame) : UWindow(URect(frame), 0, u"editor") {}
    int32 getWindowType() const override { return 0; }
    bool setSize(const URect& frame, bool invalidate) override;
    // Called from setSize before the window changes.
    std::function<void(const FRect&)> onSetSize;

protected:
    bool createPlatformWindow() override { return true; }
};

std::string text(const ViewRect& r);
std::string text(const FRect& r);

} // namespace plugtest
