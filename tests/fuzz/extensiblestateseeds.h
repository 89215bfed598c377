// The extensible views of the extensible-state harness and of its seeds: a skin with the
// extension's template, installed as the program's skin, a controller for it, and a remembering
// view with a divider on its left, retracted or extended. The seed writer stores the view's state
// after moving the divider and retracting once; the harness restores stored states into both.
#pragma once

#include "sequencer/ui/layout/uextensibleview.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/controllers/fcontroller.h"
#include "sequencer/ui/values/uintvalue.h"
#include "tests/fuzz/fuzzskin.h"

#include <cstring>

namespace extensiblestateseeds {

constexpr const char8* kSkin = "<skin><templates>"
                               "<template name=\"Side\" size=\"0,0,60,100\">"
                               "<view name=\"side\" size=\"0,0,60,100\"/></template>"
                               "</templates></skin>";

constexpr int32 kStyle = UExtensibleView::kLeft | UExtensibleView::kSeparator |
                         UExtensibleView::kFullSeparator | UExtensibleView::kRememberExtension |
                         UExtensibleView::kResetSeparator;

// Installs the skin into the global skin manager once.
inline void installSkin() {
    static const bool installed = (installFuzzSkin(kSkin), true);
    (void)installed;
}

// The process's controller of the views.
inline FController* controller() {
    static FController* made = new FController;
    return made;
}

// A 200 x 100 view over its base; value (may be null) decides whether it starts extended.
inline UExtensibleView* makeView(UValue* value) {
    installSkin();
    return new UExtensibleView(URect(FRect(0, 0, 200, 100)), value, kStyle,
                               new UView(URect(FRect(0, 0, 10, 10)), u"base"), controller()->getController(),
                               "Side", 5, 5, 0);
}

} // namespace extensiblestateseeds
