// `UFinderWindow`: the non-modal finder window (`UFinder::openWindow`), a document window whose
// content is a finder panel (ufinderview.h). Return or Enter starts a search while Start is
// enabled; key commands go to the current criterion. The window keeps its size and position per
// finder class in the defaults pool (group: the finder's class name, "Size" and "Location", both
// `UPoint`); what it reads back is kept inside its size limits and the screen, as settings come
// from a file.
//
// Closing the window during a threaded search asks the search to stop and waits, processing
// events, until the search thread has told the panel it ended, so the panel outlives the thread.
//
// Released by its close step like every window. Main thread only.
#pragma once

#include "sequencer/ui/window/windows/udocumentwindow.h"

class UFinder;
class UFinderView;

class UFinderWindow : public UDocWindow {
public:
    FOBJECT_TYPE(UFinderWindow, UDocWindow)

    static constexpr const char8* kSizeKey = "Size";
    static constexpr const char8* kLocationKey = "Location";
    static constexpr int32 kMaxWidth = 1000;
    static constexpr int32 kMaxHeight = 1000;

    UFinderWindow(UFinder* finder, int32 panelFlags, const char16* title);
    UFinderWindow(const UFinderWindow&) = delete;
    UFinderWindow& operator=(const UFinderWindow&) = delete;
    ~UFinderWindow() override;

    CmObject* clone() const override { return nullptr; }

    // "Interpret" and "CanInterpret" go to the current criterion; others to the window.
    int32 handleMessage(FMessage* message) override;
    bool onKeyDown(const UKeyCode& key) override;
    // Waits for a running search to end, stores the geometry, then closes. A close asked for
    // while that wait processes events leaves the window to the waiting one.
    void close() override;

    UFinderView* getPanel() const;
    // The geometry read back from the settings, bounded: the size within the limits, the position
    // so that the window's top-left corner lies on the screen.
    static void boundSize(UPoint& size, int32 minWidth, int32 minHeight);
    static void boundLocation(UPoint& location, const URect& screen);

private:
    void restoreGeometry();

    // The finder's class name.
    const char8* group = nullptr;
    int32 minimumWidth = 0;
    int32 minimumHeight = 0;
    bool closing = false;
};
