#include "sequencer/model/time/tempo/ttempocontroller.h"

#include "sequencer/model/time/tempo/mtempotrackevent.h"
#include "sequencer/model/time/tempo/ttempotrack.h"
#include "sequencer/model/time/tempo/ttempovalue.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/values/controllers/uvaluecontainer.h"
#include "sequencer/ui/values/valuetextsuffix.h"

namespace {

constexpr int32 kControlModifier = 4;

float floatOf(UValue* value) {
    return static_cast<UFloatValue*>(value)->getValueFloat();
}

// Typed text that reads as no tempo (0 or less) is taken and dropped, so that the tempo value's
// range does not turn it into its lowest tempo; any other text is read by the value itself.
class TypedTempoFilter final : public IValueTextConverter {
public:
    tresult queryInterface(const TUID&, void** obj) override {
        if (obj) *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    tresult toText(IValuePlug*, IString*) override { return kResultFalse; }
    tresult fromText(IValuePlug* value, const char16* text, int32) override {
        const double typed = applyTextSuffix(text, value ? value->getValueFloat() : 0.0);
        return typed > 0.0 ? kResultFalse : kResultOk;
    }
};

TypedTempoFilter typedTempoFilter;

} // namespace

TTempoController::TTempoController(void* context, ITempoControllerOwner* owner)
    : owner(owner), context(context), values(new UValueContainer) {
    tempo = values->addValue(new TTempoValue, this, kTagTempo, "tempo");
    tempo->setConverter(&typedTempoFilter);
    rehearsal = values->addBoolValue(this, kTagRehearsalTempo, "rehearsalTempo");
    master = values->addBoolValue(this, kTagMasterOn, "masterOn");
    savedTempo = floatOf(tempo);
}

TTempoController::~TTempoController() {
    values->release();
}

UValue* TTempoController::findValue(const char8* name) {
    return values->findValue(name);
}

void TTempoController::notify(CmObject* sender, int32 message) {
    if (message != UValue::kChanged) return;
    UValue* value = UValue::cast(sender);
    if (!value || value->getController() != this) return;
    switch (value->getTag()) {
    case kTagTempo:
        onTempoEdited(floatOf(value));
        break;
    case kTagRehearsalTempo:
        onRehearsalSwitched(value->getValue() != 0);
        break;
    case kTagMasterOn:
        onMasterSwitched(value->getValue() != 0);
        break;
    default:
        break;
    }
}

void TTempoController::showTempoAt(TTempoTrack* track, double position) {
    if (track) static_cast<UFloatValue*>(tempo)->setValueFloat(track->getTempoAtPosition(position));
}

void TTempoController::updateFromTempoTrack(TTempoTrack* track, double position) {
    if (!track) return;
    const bool rehearsalMode = track->isRehearsalMode();
    master->setValue(rehearsalMode ? 0 : 1);
    masterBefore = !rehearsalMode;
    static_cast<UFloatValue*>(tempo)->setValueFloat(track->getTempoAtPosition(position));
    MTempoTrackEvent* project = projectTempoTrack();
    if (project && !rehearsalMode) rehearsal->setValue(isSlowedDown(project) ? 1 : 0);
}

TTempoTrack* TTempoController::transportTempoTrack() {
    TGTransport* engine = TGTransport::getTransport();
    return engine ? engine->getTempoTrack() : nullptr;
}

MTempoTrackEvent* TTempoController::projectTempoTrack() {
    TTempoTrack* track = transportTempoTrack();
    if (!track) return nullptr;
    CmObject* object = castToCmObject(track);
    return object && object->isTypeOf("MTempoTrackEvent", true) ? static_cast<MTempoTrackEvent*>(object)
                                                                : nullptr;
}

void TTempoController::onTempoEdited(float bpm) {
    MTempoTrackEvent* project = projectTempoTrack();
    if (!project || !(bpm > 0.f)) return;
    if (project->isRehearsalMode()) changeRehearsalTempo(project, bpm);
}

void TTempoController::onRehearsalSwitched(bool on) {
    auto* tempoValue = static_cast<UFloatValue*>(tempo);
    TTempoTrack* track = transportTempoTrack();
    if (track && track->isRehearsalMode()) {
        // The edit report of the tempo value records the new rehearsal tempo.
        if (on) {
            savedTempo = tempoValue->getValueFloat();
            tempoValue->setValueFloatEdited(tempoValue->getValueFloat() * kSlowDown);
            tempoValue->plugSetEnabled(false);
        } else {
            tempoValue->setValueFloatEdited(tempoValue->getValueFloat() / kSlowDown);
            tempoValue->plugSetEnabled(true);
        }
        return;
    }
    MTempoTrackEvent* project = projectTempoTrack();
    if (!project) return;
    // The switch shows what the track did: a slow-down that was not carried out puts it back.
    if (!setSlowDown(project, on)) rehearsal->setValue(isSlowedDown(project) ? 1 : 0);
}

void TTempoController::onMasterSwitched(bool on) {
    if (owner && (owner->getModifiers() & kControlModifier)) {
        master->setValue(masterBefore ? 1 : 0);
        openTempoTrack();
        return;
    }
    masterBefore = on;
    if (TTempoTrack* track = transportTempoTrack()) track->setRehearsalMode(!on);
    if (owner) owner->markModified();
}

//------------------------------------------------------------------------------------------------
// The tempo-track edits, undoable through the track's edits

void TTempoController::changeRehearsalTempo(MTempoTrackEvent* track, float bpm) {
    track->changeRehearsalTempo(bpm);
}

bool TTempoController::setSlowDown(MTempoTrackEvent* track, bool on) {
    return track->setSlowDown(on);
}

bool TTempoController::isSlowedDown(MTempoTrackEvent* track) {
    return track->isSlowedDown();
}

void TTempoController::openTempoTrack() {
    GCommandManager* manager = GCommandManager::instance();
    if (!manager) return;
    if (GCommand* command = manager->findCommand(GCommand::kProjectCategory, "Open Tempo Track"))
        command->perform(0);
}
