// `CountingWindows`: the window side of the plug-in editor windows for headless tests; it counts
// the editor windows it opens and gives each device one stand-in window object. Header-only;
// main (test) thread.
#pragma once

#include "sequencer/plugins/device/pluxctrleffect.h"
#include "sequencer/ui/values/uvalue.h"

class CountingWindows : public PluxCtrlEffect::IEditorWindows {
public:
    FObject* openEditorWindow(PluxCtrlEffect* device, const String&, int32, int32, bool) override {
        if (FObject* open = device->getEditorWindow()) return open;
        opened++;
        device->setEditorWindow(&window);
        return &window;
    }
    void closeEditorWindow(PluxCtrlEffect*, FObject*) override {}
    void setEditorWindowTitle(FObject*, const String&) override {}
    void getEditorWindowPlace(FObject*, int32& x, int32& y, int32& state) override {
        x = y = 0;
        state = PluxCtrlEffect::kStateDocument;
    }
    void moveEditorWindow(FObject*, int32, int32) override {}

    int32 opened = 0;
    UValue window; // any object stands for the window
};
