/*
 * Ties one on/off value to the timecode reader and works out where incoming timecode puts the
 * project start. The reader is looked up once, at construction. The two static functions use no
 * controller state: the time and reference from readSettledTimecode are what projectStartFor
 * takes.
 */
#include "sequencer/app/live/rlmtccontroller.h"

#include "sequencer/model/time/transport/tmtcreader.h"
#include "sequencer/ui/values/controllers/uvaluecontainer.h"
#include "sequencer/ui/values/uvalue.h"

#include <cmath>

RLMtcController::RLMtcController() : values(new UValueContainer), reader(TMtcReader::findInStudio()) {
    UValue* enable = values->addBoolValue(this, kEnableTag, kEnableName);
    if (reader && enable) enable->setValue(reader->isEnabled() ? 1 : 0);
}

// valueLookup is not copied: its default initializer binds it to the new controller, so lookups
// never reach the other one.
RLMtcController::RLMtcController(const RLMtcController& other)
    : FController(other), values(static_cast<UValueContainer*>(other.values->clone())), reader(other.reader) {
}

RLMtcController::~RLMtcController() {
    values->release();
}

void RLMtcController::notify(CmObject* sender, int32 message) {
    if (sender && sender->isTypeOf("UValue") && message == 1 && reader) {
        auto* value = static_cast<UValue*>(sender);
        if (value->getTag() == kEnableTag) reader->setEnabled(value->getValue() > 0);
    }
    FController::notify(sender, message);
}

UValue* RLMtcController::findValue(const char8* name) {
    return values->findValue(name);
}

FUnknown* RLMtcController::getObject(const char8* name) {
    if (reader && name && FObject::classNameIs(name, TMtcReader::kReceivingName))
        return reader->findObject(name);
    return values->getController();
}

void RLMtcController::readSettledTimecode(const TMtcReader& reader, const std::function<void(int32)>& wait,
                                          double& time, double& reference) {
    double first = 0.0, firstReference = 0.0;
    reader.getTimeAndReference(first, firstReference);
    if (wait) wait(kSettleMs);
    reader.getTimeAndReference(time, reference);
    // Equal readings mean the timecode stands still, so the second one serves. If 10.00 is
    // followed by 10.04, a third reading replaces both time and reference.
    if (time == first) return;
    if (wait) wait(kSettleMs);
    reader.getTimeAndReference(time, reference);
}

bool RLMtcController::projectStartFor(double time, double reference, double currentStart, double& start) {
    const double wanted = time - reference;
    // The finite check is needed because a NaN difference would pass the threshold test. With time
    // 3600 and reference 10, a current start of 3590.1 is kept, while 3589 gives 3590.
    if (!std::isfinite(wanted) || std::fabs(wanted - currentStart) < kMinimumShift) return false;
    start = wanted;
    return true;
}
