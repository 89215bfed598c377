// The window side of the built-in processors' displays: the controllers lie below the windows,
// so their view factories call the makers this start-up procedure installs. Each maker reads the
// skin element: the compressor and input filter displays take the element's size, lose their
// margins when its "frame" property is false and take its "popup" template; the EQ's curve view
// reads its own properties (`PluxEqDisplay::make`).
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/mixer/processors/pluxctrlcompressor.h"
#include "sequencer/mixer/processors/pluxctrleq.h"
#include "sequencer/mixer/processors/pluxctrlinputfilter.h"
#include "sequencer/mixer/processors/views/compressordisplay.h"
#include "sequencer/mixer/processors/views/inputfilterdisplay.h"
#include "sequencer/mixer/processors/views/pluxeqdisplay.h"
#include "sequencer/ui/skin/uiviewelement.h"

namespace {

constexpr const char8* kProcessorDisplaysProcedure = "ProcessorDisplays";
constexpr const char8* kFrameProperty = "frame";
constexpr const char8* kPopupProperty = "popup";

using EquipmentMake = UView* (*)(const URect&, IController*, const char8*);

UView* makeEquipmentDisplay(EquipmentMake make, UIViewElement* element, IController* controller) {
    String popup;
    if (const String* text = element->findPropertyValue(kPopupProperty)) popup = *text;
    UView* made = make(URect(element->getSizeRect()), controller, popup.isEmpty() ? nullptr : popup.text8());
    if (made && !element->getPropertyBool(kFrameProperty, true))
        static_cast<EquipmentDisplayBase*>(made)->setMargins(0, 0, 0, 0);
    return made;
}

UView* makeCompressorDisplay(UIViewElement* element, IController* controller) {
    return makeEquipmentDisplay(&CompressorDisplay::make, element, controller);
}

UView* makeInputFilterDisplay(UIViewElement* element, IController* controller) {
    return makeEquipmentDisplay(&InputFilterDisplay::make, element, controller);
}

bool installProcessorDisplays() {
    PluxCtrlCompressor::installDisplayMaker(&makeCompressorDisplay);
    PluxCtrlInputFilter::installDisplayMaker(&makeInputFilterDisplay);
    PluxCtrlEQ::installDisplayMaker(&PluxEqDisplay::make);
    return true;
}

bool removeProcessorDisplays() {
    PluxCtrlCompressor::installDisplayMaker(nullptr);
    PluxCtrlInputFilter::installDisplayMaker(nullptr);
    PluxCtrlEQ::installDisplayMaker(nullptr);
    return true;
}

const OneTimeProcedure processorDisplaysStartup(true, &installProcessorDisplays, kProcessorDisplaysProcedure,
                                                50);
const OneTimeProcedure processorDisplaysShutdown(false, &removeProcessorDisplays, kProcessorDisplaysProcedure,
                                                 50);

} // namespace
