/*
 * Keeps a list of the expand views among a row or column's children and acts for them as a group.
 * Adding a panel also makes the rack its dependent, and the panel's change 2 takes its pointer out
 * of the list before it can dangle. The same list drives the saving and restoring of the open
 * states. Panels talk back by message, and a change of state is passed on through the rack's
 * value.
 */
#include "sequencer/ui/views/urackview.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/layout/uexpandview.h"
#include "sequencer/ui/values/uvalue.h"

#include <algorithm>

CMOBJECT_REGISTER(URackView, URowColumn, 0)

URackView::URackView() : URackView(URect(), 0, nullptr) {}

URackView::URackView(const URect& rect, uint32 style, UValue* value) : URowColumn(rect, style), value(value) {
    if (value) value->addRef();
    setPersistent(true);
}

URackView::URackView(const URackView& other)
    : URowColumn(other), expandViews(other.expandViews), value(other.value) {
    if (value) value->addRef();
    // One registration per list entry matches the one removal per entry in the destructor.
    for (UExpandView* view : expandViews) view->addDependent(this);
}

URackView::~URackView() {
    for (UExpandView* view : expandViews) view->removeDependent(this);
    expandViews.clear();
    if (value) value->release();
}

UExpandView* URackView::getExpandView(int32 index) const {
    return index >= 0 && index < countExpandViews() ? expandViews[size_t(index)] : nullptr;
}

bool URackView::addSubView(UView* view) {
    if (!URowColumn::addSubView(view)) return false;
    if (view->isTypeOf("UExpandView")) {
        auto* panel = static_cast<UExpandView*>(view);
        // Each panel is listed once, so a single removeDependent undoes its registration.
        if (std::find(expandViews.begin(), expandViews.end(), panel) == expandViews.end()) {
            expandViews.push_back(panel);
            panel->addDependent(this);
        }
    }
    return true;
}

void URackView::update(FUnknown* changed, int32 message) {
    if (message == 2) {
        // A panel is being destroyed: only its address is compared. The registration goes too, so
        // that a later object at the same address is not watched.
        CmObject* gone = castToCmObject(changed);
        auto it = std::find_if(expandViews.begin(), expandViews.end(),
                               [gone](UExpandView* view) { return static_cast<CmObject*>(view) == gone; });
        // Change 2 from an object that is not listed stops here and does not reach the base class.
        if (it == expandViews.end()) return;
        expandViews.erase(it);
        gone->removeDependent(this);
        return;
    }
    URowColumn::update(changed, message);
}

int32 URackView::handleMessage(FMessage* message) {
    if (!message) return 0;
    if (message->isMessage(UExpandView::kRackAwareMessage)) return 1;
    if (message->isMessage(UExpandView::kStateChangedMessage)) {
        // Told as the user's edit, also when the value already was 0.
        if (value) value->setValueWith(0, true);
        return 1;
    }
    return CmObject::handleMessage(message);
}

bool URackView::storeAttributes(FAttributes& attributes) {
    for (UExpandView* panel : expandViews) {
        // The state name is the only link between saving and restoring, so panels need different
        // names to keep separate states.
        const String& name = panel->getStateName();
        attributes.setInt(name.text8(), panel->isExpanded() ? 1 : 0);
    }
    return true;
}

bool URackView::restoreAttributes(FAttributes& attributes) {
    // The list may change while panels change size; the copy keeps the walk safe.
    const std::vector<UExpandView*> panels = expandViews;
    for (UExpandView* panel : panels) {
        int64 state = 0;
        // A panel without an entry is closed, not left as it was; so is one whose entry is 0 or
        // negative.
        if (attributes.getInt(panel->getStateName().text8(), state) && state > 0)
            panel->expand();
        else
            panel->collapse();
    }
    return true;
}
