// A window's saved state: the input is the settings file "Defaults" as the program loads it at
// start. A panel that remembers its size, position, subviews and opacity opens from the group
// named after it (its views' states too: plain views, a rack's open panels, a divider's place),
// takes the "Layout" tree of that group as a stored window layout, and closes, which stores its
// state into the group again.
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/urect.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tests/fuzz/windowstateseeds.h"
#include "tests/support/ui/fakeplatformwindow.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FakePlatformWindowFactory factory;
    fuzz::loadDefaults(data, size);
    FDefaultPool* pool = FDefaultPool::instance();

    // An open window holds itself (the creator's reference) until it closes; the harness keeps
    // one more to look at it afterwards.
    UPanel* panel = windowstateseeds::makePanel().panel;
    panel->addRef();
    const bool opened = panel->open();
    if (opened) {
        if (FDefaults* group = pool->getDefaults("FuzzWindow", 0, false))
            if (CmObject* layout = group->getObject("Layout", "FAttributes"))
                panel->restoreAttributes(*static_cast<FAttributes*>(layout));
        panel->setPosition(UPoint(60, 70));
        panel->close();
    } else {
        panel->release();
    }
    panel->release();
    return 0;
}
