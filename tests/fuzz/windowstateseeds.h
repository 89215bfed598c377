// The remembering panel of the window-state harness and of its seed: the seed writer closes it to
// store its state, the harness opens it on the stored state, so both build the same panel. Its
// subviews are three plain views and a content view holding a rack of two expandable panels
// (their open states by state name) and a divider between two panes (its "Position"); the
// content's stored view states come back only when their count matches its persistent views.
#pragma once

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/ui/layout/uexpandview.h"
#include "sequencer/ui/views/urackview.h"
#include "sequencer/ui/views/useparatorview.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/urect.h"

namespace windowstateseeds {

constexpr uint32 kRemembering = UWindow::kSizable | UWindow::kMaximizeBox | UWindow::kMenu |
                                UWindow::kRememberSize | UWindow::kRememberPos | UWindow::kRememberViews |
                                UWindow::kTransparent;

struct Panel {
    UPanel* panel = nullptr;
    URackView* rack = nullptr;
    USeparatorView* divider = nullptr;
};

inline void adopt(UView* parent, UView* view) {
    if (!parent->addSubView(view)) view->release();
}

inline Panel makePanel() {
    // The divider's and the rack's lists follow their views' destruction through the update
    // handler, which the program makes at start.
    UpdateHandler::instance(true);
    Panel made;
    made.panel = new UPanel(URect(FRect(40, 40, 440, 340)), kRemembering, u"Fuzz");
    made.panel->setPersistenceName("FuzzWindow");
    for (int32 i = 0; i < 3; ++i) {
        auto* child = new UView(URect(FRect(10 * i, 10 * i, 100 + 10 * i, 80 + 10 * i)), u"child");
        child->setPersistent(true);
        adopt(made.panel, child);
    }
    // A window's own subviews store the persistent views inside them, so these go into one.
    auto* content = new UView(URect(FRect(0, 100, 400, 300)), u"content");
    made.rack = new URackView(URect(FRect(0, 0, 180, 200)), 0, nullptr);
    for (const char16* name : {u"Inputs", u"Sends"})
        made.rack->addSubView(new UExpandView(URect(FRect(0, 0, 180, 60)), name, name, true));
    adopt(content, made.rack);
    auto* left = new UView(URect(FRect(200, 0, 290, 200)), u"left");
    auto* right = new UView(URect(FRect(300, 0, 400, 200)), u"right");
    adopt(content, left);
    adopt(content, right);
    made.divider = new USeparatorView(left, right, 0, nullptr, -1);
    adopt(content, made.divider);
    adopt(made.panel, content);
    return made;
}

} // namespace windowstateseeds
