// The port settings page: the output mode values and the port table view.

#include "sequencer/app/live/rlportsettingscontroller.h"

#include "sequencer/app/live/rlaudioporthandler.h"
#include "sequencer/app/live/rlportmatrixdef.h"
#include "sequencer/app/project/parrangesetupdialog.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/model/time/transport/ttransportdevice.h"
#include "sequencer/ui/controls/lists/umatrixview.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "sequencer/ui/values/controllers/uvaluecontainer.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/win/urect.h"

#include <cstring>

CMOBJECT_REGISTER(RLPortSettingsController, FController, 1)

RLPortSettingsController::RLPortSettingsController() {
    init();
}

// A copy shows the same handler: it makes its own values and follows the handler by itself.
RLPortSettingsController::RLPortSettingsController(const RLPortSettingsController& other)
    : FController(other) {
    // Neither the values nor the handler pointer is taken over from the other controller. Both
    // start as null, which init relies on: follow(true) would return at once if a handler were
    // already set.
    init();
}

// The order matters: refreshValues writes into the container, so the values must exist first, and
// it reads the mode from the handler, so follow has to come before it.
void RLPortSettingsController::init() {
    values = new UValueContainer;
    UStringListValue* mode = values->addStringListValue(this, kTagOutputMode, "outputMode");
    FTranslator* translator = FTranslator::instance();
    // The order of the two entries is the index the value carries. refreshValues writes the
    // handler's mode into it unchanged and notify passes it back the same way, so the order must
    // match the handler's mode constants.
    mode->append(translator ? translator->translate(u"Multi Track") : u"Multi Track");
    mode->append(translator ? translator->translate(u"Stereo") : u"Stereo");
    values->addBoolValue(this, kTagMultiTrackMode, "multiTrackMode");
    values->addBoolValue(this, kTagStereoMode, kStereoModeValue);
    if (TransportDevice* transport = TransportDevice::getInstance())
        if (UValue* record = transport->getParameterValue(TransportDevice::kTagRecord)) {
            // The record value belongs to the transport device, so a reference is added before it
            // goes into this page's container.
            record->addRef();
            values->addNamedValue(record, "isRecording");
        }
    follow(true);
    refreshValues();
}

RLPortSettingsController::~RLPortSettingsController() {
    // Following ends before the values are released, since a notification from the handler runs
    // refreshValues, which writes into them.
    follow(false);
    if (values) values->release();
}

void RLPortSettingsController::follow(bool on) {
    if (on) {
        // A second follow(true) stops here, so the controller is added to the handler only once.
        if (handler) return;
        handler = RLAudioPortHandler::instance(true);
        if (handler) handler->addDependent(this);
        return;
    }
    if (!handler) return;
    // The handler may have gone with the singletons already.
    if (RLAudioPortHandler::instance(false) == handler) handler->removeDependent(this);
    // The pointer is cleared even when the handler is already gone, and it is not dereferenced in
    // that case.
    handler = nullptr;
}

void RLPortSettingsController::refreshValues() {
    // With no handler the page shows multi track. The two switches are always opposites: stereo
    // mode gives 0 for "multiTrackMode" and 1 for "stereoMode".
    const int32 mode = handler ? handler->getMode() : RLAudioPortHandler::kMultiTrackMode;
    values->setIntValue(kTagMultiTrackMode, mode == RLAudioPortHandler::kMultiTrackMode ? 1 : 0);
    values->setIntValue(kTagStereoMode, mode == RLAudioPortHandler::kStereoMode ? 1 : 0);
    values->setIntValue(kTagOutputMode, mode);
}

void RLPortSettingsController::notify(CmObject* sender, int32 message) {
    if (!sender) return;
    if (handler && sender == static_cast<CmObject*>(handler)) {
        refreshValues();
        return;
    }
    // The type is checked before the cast below, as the sender comes in as a plain CmObject.
    if (message != UValue::kChanged || !sender->isTypeOf("UValue")) return;
    auto* value = static_cast<UValue*>(sender);
    int32 mode = -1;
    switch (value->getTag()) {
    case kTagOutputMode:
        mode = value->getValue();
        break;
    case kTagMultiTrackMode:
        // Clearing one switch selects the other mode: "multiTrackMode" set to 0 asks for stereo,
        // just as "stereoMode" set to 1 does.
        mode = value->getValue() < 1 ? RLAudioPortHandler::kStereoMode : RLAudioPortHandler::kMultiTrackMode;
        break;
    case kTagStereoMode:
        mode = value->getValue() > 0 ? RLAudioPortHandler::kStereoMode : RLAudioPortHandler::kMultiTrackMode;
        break;
    default:
        return;
    }
    // The handler may have been unavailable when the page was made, so an edit tries once more to
    // get it and to follow it.
    if (!handler) follow(true);
    // The handler refuses the current mode and any change during a take; the values then show the
    // mode that stays in force.
    if (!handler || !handler->setMode(mode)) refreshValues();
}

// The page's own values come first, so a value of the same name known to the base class is hidden
// by them.
UValue* RLPortSettingsController::findValue(const char8* name) {
    if (UValue* value = values->findValue(name)) return value;
    return FController::findValue(name);
}

UMatrixView* RLPortSettingsController::makePortMatrix(const URect& size) {
    UColumnList* columns = RLPortMatrixDef::makeColumns();
    auto* definition = new RLPortMatrixDef;
    FRect frame = size.rect;
    UScheme* scheme = UScheme::getDefaultScheme();
    // Only the right edge is moved; position and height stay as given. With columns of 510 and a
    // scroll bar metric of 16 the view is 526 wide. The total is read here, before the columns are
    // handed to the view.
    frame.right = frame.left + (scheme ? scheme->getMetric(kScrollBarMetric) : 0) + columns->getTotalWidth();
    // The view takes over both references.
    auto* view = new UMatrixView(URect(frame), kMatrixStyle, definition, columns);
    view->setRowHeight(kMatrixRowHeight);
    view->setScrollSteps(0, view->getRowHeight());
    return view;
}

UView* RLPortSettingsController::createView(const char8* name, UIViewElement* element) {
    if (!name || std::strcmp(name, kPortMatrixView) != 0) return nullptr;
    // Without an element the rectangle is a default one; the width still comes from the columns.
    const URect size(element ? element->getSizeRect() : FRect{});
    return makePortMatrix(size);
}

FController* makeLiveSettingsChild(const char8* name, PArrangement* document) {
    if (!name) return nullptr;
    if (std::strcmp(name, RLPortSettingsController::kChildName) == 0) return new RLPortSettingsController;
    // Without a document this test fails and the name ends in the null below, like an unknown one.
    if (std::strcmp(name, PArrangeSetupController::kChildName) == 0 && document)
        return new PArrangeSetupController(document);
    return nullptr;
}
