/*
 * Forwards the selector to the one installed hook; a null selector or no hook answers false.
 */
#include "sequencer/win/window/colorchooser.h"

namespace {

ColorChooserHook chooserHook = nullptr;

} // namespace

ColorChooserHook setColorChooserHook(ColorChooserHook hook) {
    ColorChooserHook previous = chooserHook;
    chooserHook = hook;
    return previous;
}

bool runColorChooser(UColorSelector* selector) {
    if (!selector || !chooserHook) return false;
    return chooserHook(selector);
}
