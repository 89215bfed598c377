// `UWindowController`: publishes a window's minimize, maximize, close, title and opacity as named
// values ("window.minimize", "window.maximize", "window.close", "window.title",
// "window.opacity") so that skin controls can drive the window. Its window is the desktop's first
// window whose controller is the object set with `setWindowController` (none while unset);
// classes that embed it may answer another window.
//
// It owns its five values. Main thread only.
#pragma once

#include "sequencer/ui/values/controllers/fcontroller.h"

class UIntValue;
class UStringValue;
class UWindow;

class UWindowController : public FController {
public:
    CMOBJECT_CLASS(UWindowController, FController)

    enum Tags : int32 { kMinimizeTag = 0, kMaximizeTag = 1, kCloseTag = 2, kOpacityTag = 3 };

    UWindowController();
    UWindowController(const UWindowController& other);
    UWindowController& operator=(const UWindowController&) = delete;
    ~UWindowController() override;

    CmObject* clone() const override { return new UWindowController(*this); }

    // The five values by name; other names as FController.
    UValue* findValue(const char8* name) override;
    // "MsgWindowMaximized", "MsgWindowMinimized" and "Before Open" read the window's show state
    // (0); "MsgWindowTitle" reads its title (1).
    int32 handleMessage(FMessage* message) override;
    // An edited value acts on the window.
    void notify(CmObject* sender, int32 message) override;

    // The controller object whose window this controller drives; not referenced.
    void setWindowController(FUnknown* controller) { windowController = controller; }
    FUnknown* getWindowController() const { return windowController; }
    virtual UWindow* getWindow() const;

    UValue* getMinimizeValue() const { return minimize; }
    UValue* getMaximizeValue() const { return maximize; }
    UValue* getCloseValue() const { return closeValue; }
    UStringValue* getTitleValue() const { return title; }
    UIntValue* getOpacityValue() const { return opacity; }

private:
    void createValues();
    void readWindowState(UWindow* window);

    UValue* minimize = nullptr;
    UValue* maximize = nullptr;
    UValue* closeValue = nullptr;
    UStringValue* title = nullptr;
    UIntValue* opacity = nullptr;
    FUnknown* windowController = nullptr;
};
