/*
 * A press with no value, or with a disabled one, is taken without calling openPopup.
 */
#include "sequencer/ui/controls/menus/uoptionpopup.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/values/uvalue.h"

CMOBJECT_REGISTER_ABSTRACT(UOptionPopup, UOptionMenu, 0)

bool UOptionPopup::onMouseDown(const UPoint&) {
    UValue* value = getValue();
    if (value && value->plugIsEnabled()) return openPopup();
    return true;
}
