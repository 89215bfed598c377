/*
 * Each matches call judges one object, and view predicates run behind a null and type test that
 * makes the cast valid.
 */
#include "sequencer/ui/views/uviewfilter.h"

#include "sequencer/ui/views/uview.h"

bool FClassNameFilter::matches(FObject* object) {
    return object && className && object->isTypeOf(className, true);
}

bool UViewFilter::matches(FObject* object) {
    if (!object || !object->isTypeOf("UView", true)) return false;
    return acceptView(static_cast<UView*>(object));
}

// A view clipped away entirely by its ancestors fails at the last step, even when showing and
// enabled.
bool UFocusFilter::acceptView(UView* view) {
    if (!view->isFocusable() || !view->isShowing() || !view->isEnabled()) return false;
    if ((mask & kRemoteNavigation) && (view->getFlags() & UView::kNoRemoteFocus)) return false;
    URect visible;
    return view->getVisibleClientRect(visible);
}

// Matching an object again without clear in between lists it twice.
bool FObjectCollector::matches(FObject* object) {
    if (!accept(object)) return false;
    objects.push_back(object);
    return true;
}
