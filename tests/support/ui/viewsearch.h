// Finds views of a tree by name for tests that drive a window as a user would.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/views/uview.h"

namespace testsupport {

// The first view below root (depth first, root itself not counted) named name; null when none.
inline UView* findViewNamed(const UView* root, const char16* name) {
    if (!root) return nullptr;
    for (UView* sub = root->getFirstSubView(); sub; sub = root->getNextSubView(sub)) {
        if (sub->getName() == String(name)) return sub;
        if (UView* found = findViewNamed(sub, name)) return found;
    }
    return nullptr;
}

} // namespace testsupport
