// `UTextListWindow`: a component that shows lines of text in a window of their own, for modules
// and tools that report as they go. It is created by its class id only (no class name), which is
// also its interface id. The first `open` makes a 500 by 500 document window with the title,
// holding a list (`UStringList`, style 19) inset by the scheme's margin on every side and
// following all four edges; later calls do nothing. Until then `show`, `addLine` and `clear`
// answer kUnexpected.
//
// The window belongs to the window system; the component forgets it when it closes.
// Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/ui/window/windows/iwindow.h"

class UStringList;
class UWindow;

class ITextListWindow : public FUnknown {
public:
    // {F4AD4D6B-9AB0-4736-86BE-9F4A58A7AA79}
    static constexpr TUID iid = makeTUID(0xF4AD4D6B, 0x9AB04736, 0x86BE9F4A, 0x58A7AA79);

    virtual tresult open(const char16* title) = 0;
    virtual tresult show(bool state) = 0;
    virtual tresult addLine(const char16* text) = 0;
    virtual tresult clear() = 0;

protected:
    ~ITextListWindow() = default;
};

class UTextListWindow : public FObject, public ITextListWindow, public IWindowListener {
public:
    FOBJECT_TYPE(UTextListWindow, FObject)

    static constexpr TUID kClassId = ITextListWindow::iid;
    static constexpr int32 kWindowSize = 500;
    static constexpr uint32 kWindowStyle = 0xD0;
    static constexpr uint32 kListStyle = 19;

    UTextListWindow() = default;
    UTextListWindow(const UTextListWindow&) = delete;
    UTextListWindow& operator=(const UTextListWindow&) = delete;
    ~UTextListWindow() override;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    tresult open(const char16* title) override;
    tresult show(bool state) override;
    tresult addLine(const char16* text) override;
    tresult clear() override;

    void windowClosing(IWindow* window) override;

    UWindow* getWindow() const { return window; }
    UStringList* getList() const { return list; }

private:
    UWindow* window = nullptr;
    UStringList* list = nullptr;
    bool opened = false;
};
