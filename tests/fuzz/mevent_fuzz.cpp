// Events from outside data, as projects and in-memory copies store them: the input is read as an
// event in its binary archive form (`MEvent::load`) and, separately, as an attribute tree in its
// binary form whose values are restored into an event (`MEvent::restoreAttributes`). Whatever
// was taken must have finite times, and its additional attributes answer the typed queries and
// the event object interface consistently; it is then written again and read back.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/events/meventattributes.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/ui/values/text/utexteditorbuffer.h"
#include "tests/fuzz/archivedobjects.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tests/support/timedtestevent.h"

#include <cmath>
#include <cstdlib>

// A plain event keeping its times and, with a reference, the data node it is given.
class FuzzEvent : public TimedTestEvent<NodeHoldingEvent> {
public:
    CMOBJECT_CLASS(FuzzEvent, MEvent)

    FuzzEvent() = default;
    FuzzEvent(const FuzzEvent& other) = default;

    CmObject* clone() const override { return new FuzzEvent(*this); }
};

CMOBJECT_REGISTER(FuzzEvent, MEvent, 0)

namespace {

void checkTimes(const MEvent& event) {
    if (!std::isfinite(event.getStart()) || !std::isfinite(event.getLength())) std::abort();
}

// Reads the additional attributes the way the event's users do: the typed queries of the event
// base and the free attributes of the event object interface, whatever kind the stored entries
// turned out to have.
void readAdditionalAttributes(MEvent& event) {
    int32 value = 0;
    if (event.getColor(&value) != event.hasColor()) fuzz::fail("colour query disagrees");
    if (event.getColorIndex(&value) != event.hasColorIndex()) fuzz::fail("colour index query disagrees");
    event.isHidden();
    event.isListExcluded();
    if (UTextEditorBuffer* notepad = event.getNotepad(false))
        if (!notepad->isTypeOf("UTextEditorBuffer")) fuzz::fail("notepad of another class");
    if (CmObject* controller = event.getEventController()) {
        if (!controller->isTypeOf("MEventController")) fuzz::fail("controller of another class");
        controller->release();
    }
    IEventObject* part = event.getEventObject();
    for (const char8* name : {"Colr", "NPad", "Ctrl", "note", ""}) {
        FTaggedValue out;
        const tresult result = part->getAttribute(name, out);
        if (result == kResultOk && out.isOwned()) fuzz::fail("attribute value handed out as owned");
        if (result == kResultOk && out.getKind() == FTaggedValue::kString8 && !out.value.string8)
            fuzz::fail("narrow text without text");
    }
}

void writeAndReadBack(MEvent* event) {
    fuzz::writeAndReadBack<MEvent>(event, "MEvent", checkTimes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::readBothForms<MEvent>(
        data, size, "MEvent", [] { return new FuzzEvent; },
        [](MEvent& event) {
            checkTimes(event);
            readAdditionalAttributes(event);
            MEvent* copy = event.duplicate(0);
            if (copy) copy->release();
            writeAndReadBack(&event);
        },
        [](MEvent& event) {
            checkTimes(event);
            readAdditionalAttributes(event);
            FAttributes again;
            event.storeAttributes(again);
            writeAndReadBack(&event);
        });
    return 0;
}
