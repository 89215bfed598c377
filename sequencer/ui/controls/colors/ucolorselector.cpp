/*
 * Stores a colour, announces it with `notifyChanged` when it is set, and hands itself to a modal
 * dialog that writes the choice back through `setColor`.
 */
#include "sequencer/ui/controls/colors/ucolorselector.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/controls/colors/ucolorselectordialog.h"
#include "sequencer/win/urect.h"

CMOBJECT_REGISTER(UColorSelector, CmObject, 0)

namespace {

constexpr FRect kDialogFrame(0, 0, 400, 310);

} // namespace

UColorSelector::UColorSelector(int32 mode) : colour(0), mode(mode) {}

UColorSelector::UColorSelector(const UColor& colour, int32 mode) : colour(colour), mode(mode) {
    notifyChanged(1);
}

UColorSelector::UColorSelector(const UColorSelector& other)
    : CmObject(other), colour(other.colour), mode(other.mode) {}

void UColorSelector::setColor(const UColor& newColour) {
    colour = newColour;
    // Comes after the store, so dependents that ask `getColor` see the new colour.
    notifyChanged(1);
}

bool UColorSelector::run() {
    // There is no system colour dialog on this platform: every mode runs the own one.
    return runDialog();
}

bool UColorSelector::runDialog() {
    auto* dialog = new UColorSelectorDialog(URect(kDialogFrame), this);
    dialog->runModal();
    dialog->release();
    // Tells nothing about how the dialog ended; a caller learns of a choice from the change
    // message.
    return true;
}
