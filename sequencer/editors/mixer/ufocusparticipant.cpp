/*
 * Reports the state of one view to the nearest container among its parents. Registering remembers
 * that container, so later reports go straight to it; while none is remembered, each hover,
 * selection or move report searches the parents afresh.
 */
#include "sequencer/editors/mixer/ufocusparticipant.h"

#include "sequencer/ui/views/uview.h"

void UFocusParticipant::getFrameSize(URect& out) const {
    if (view)
        view->getFrameSize(out);
    else
        out = URect();
}

void UFocusParticipant::getOutline(URect& out) const {
    getFrameSize(out);
    out.rect.left -= kOutline;
    out.rect.top -= kOutline;
    out.rect.right += kOutline;
    out.rect.bottom += kOutline;
}

IFocusParticipantContainer* UFocusParticipant::findContainer() const {
    for (UView* up = view ? view->getParent() : nullptr; up; up = up->getParent())
        if (auto* container = dynamic_cast<IFocusParticipantContainer*>(up)) return container;
    return nullptr;
}

void UFocusParticipant::registerWithContainer() {
    // A second call while registered does nothing, so the container hears of each registration
    // once. If no container was found, the next call searches again.
    if (registeredWith) return;
    registeredWith = findContainer();
    if (registeredWith) registeredWith->participantRegistered(this, true);
}

void UFocusParticipant::unregisterFromContainer() {
    IFocusParticipantContainer* container = registeredWith;
    // Cleared before the call, so isRegistered() is already false while the container handles it.
    // The container told is the one registered with, even if the view has since moved elsewhere in
    // the tree.
    registeredWith = nullptr;
    if (container) container->participantRegistered(this, false);
}

void UFocusParticipant::setHover(bool on) {
    hovered = on;
    if (IFocusParticipantContainer* container = registeredWith ? registeredWith : findContainer())
        container->participantHovered(this, on);
}

void UFocusParticipant::setSelected(bool on) {
    selected = on;
    if (IFocusParticipantContainer* container = registeredWith ? registeredWith : findContainer())
        container->participantSelected(this, on);
}

void UFocusParticipant::mouseMoved(const UPoint& where) {
    if (IFocusParticipantContainer* container = registeredWith ? registeredWith : findContainer()) {
        container->participantMoved(this, where);
        container->participantHovered(this, hovered);
    }
}
