// `UStringListWindow`: a component that shows lines of text in a window of their own, for modules
// and tools that report as they go. It is created by its class id only (no class name), which is
// also its interface id. The first `open` makes a 500 by 500 document window with the title,
// holding a string list (`UStringList`, style 19: both scroll bars and a border) inset by the
// scheme's margin on every side and following all four edges, without showing it (`show` does);
// later calls answer kResultFalse while that window exists. Until then `show`, `addString` and
// `removeAll` answer kUnexpected.
//
// The window belongs to the window system; the component forgets it when it closes (a later
// `open` makes a new one). When the
// component goes while its window is hidden, the window is closed with it; a window the user sees
// stays open. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/ui/window/windows/iwindow.h"

class UStringList;
class UWindow;

class IStringListWindow : public FUnknown {
public:
    // {F4AD4D6B-9AB0-4736-86BE-9F4A58A7AA79}
    static constexpr TUID iid = makeTUID(0xF4AD4D6B, 0x9AB04736, 0x86BE9F4A, 0x58A7AA79);

    virtual tresult open(const char16* title) = 0;
    virtual tresult show(bool visible) = 0;
    virtual tresult addString(const char16* text) = 0;
    virtual tresult removeAll() = 0;
    // The list's rows; 0 before open.
    virtual int32 getCount() = 0;

protected:
    ~IStringListWindow() = default;
};

class UStringListWindow : public FObject, public IStringListWindow, public IWindowListener {
public:
    FOBJECT_TYPE(UStringListWindow, FObject)

    static constexpr TUID kClassId = IStringListWindow::iid;
    static constexpr int32 kWindowSize = 500;
    static constexpr uint32 kWindowStyle = 0xD0;
    static constexpr uint32 kListStyle = 19;

    UStringListWindow() = default;
    UStringListWindow(const UStringListWindow&) = delete;
    UStringListWindow& operator=(const UStringListWindow&) = delete;
    ~UStringListWindow() override;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    tresult open(const char16* title) override;
    tresult show(bool visible) override;
    tresult addString(const char16* text) override;
    tresult removeAll() override;
    int32 getCount() override;

    void windowClosing(IWindow* window) override;

    UWindow* getWindow() const { return window; }
    UStringList* getList() const { return list; }

private:
    UWindow* window = nullptr;
    UStringList* list = nullptr;
};
