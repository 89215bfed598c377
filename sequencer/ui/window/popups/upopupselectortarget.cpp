/*
 * Pairs the constructor's addRef on the owner with one release in the destructor, both skipped for
 * a null owner.
 */
#include "sequencer/ui/window/popups/upopupselectortarget.h"

#include "sequencer/base/objects/fobject.h"

UPopupSelectorTarget::UPopupSelectorTarget(CmObject* owner) : owner(owner) {
    if (owner) owner->addRef();
}

UPopupSelectorTarget::~UPopupSelectorTarget() {
    if (owner) owner->release();
}

int32 UPopupSelectorTarget::getItemState(int32) {
    return 0;
}
