#include "sequencer/ui/controls/colors/ucolorselectordialog.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/controls/colors/ucolorselector.h"
#include "sequencer/ui/localization/ftranslator.h"

CMOBJECT_REGISTER(UColorSelectorDialog, UModalDialog, 0)

UColorSelectorDialog::UColorSelectorDialog() = default;

UColorSelectorDialog::UColorSelectorDialog(const URect& frame, UColorSelector* selector)
    : UModalDialog(frame, kDialogStyle, FTranslator::instance()->translate(u"Color Selector")),
      selector(selector) {
    if (selector) selector->addRef();
}

UColorSelectorDialog::UColorSelectorDialog(const UColorSelectorDialog& other)
    : UModalDialog(other), selector(other.selector) {
    if (selector) selector->addRef();
}

UColorSelectorDialog::~UColorSelectorDialog() {
    if (selector) selector->release();
}
