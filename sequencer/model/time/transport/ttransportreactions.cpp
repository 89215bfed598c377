// The transport device's reactions to its changed parameters: every parameter has the device as
// its controller, so a press on the panel, a transport command and a remote surface all end
// here, in the reaction the parameter's tag selects. Start, stop, winding, recording with and
// without pre-roll, the one-button record, cycle and punch, time and locator edits, time
// formats, markers, nudging and bar stepping drive the engine through its command queue; the
// engine-changed step brings the switches back into step with what the engine reports.
//
// While the record lock is on the engine refuses stops and punch-outs. A refused request then
// changes nothing here either: `recording`, the switches and the positions stay as the engine
// reports them.
#include "sequencer/model/time/transport/ttransportdevice.h"

#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/model/markers/imarkerprovider.h"
#include "sequencer/model/time/conversion/teternaltoprojecttransformer.h"
#include "sequencer/model/time/signature/tsignaturetrack.h"
#include "sequencer/model/time/signature/tsignaturevalue.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/model/time/transport/ttransportmachine.h"
#include "sequencer/model/time/values/ttimedomainvalue.h"
#include "sequencer/model/time/values/ttimevalue.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/ui/window/core/imainloop.h"

#include <cmath>
#include <cstring>

namespace {

// The engine's modes as the device reads them: following external timecode, and driving a
// transport machine.
constexpr int32 kReactionModeFollowing = TTransport::Offline;
constexpr int32 kReactionModeMachine = TTransport::External;

// Positions closer than this count as the same bar line (seconds).
constexpr double kBarLineTolerance = 0.001;
// Cycle markers starting this close to a position start there (seconds).
constexpr double kCycleMarkerTolerance = 0.0001;
// Seconds a machine gets to stop (or to start) before the device releases its pause.
constexpr double kMachineStopDelay = 0.5;
constexpr double kMachineStartDelay = 1.0;

// The two flags of a time edit: the edit under way (a drag of `time`), and whether the
// transport ran when it began, so that playback continues when it ends.
bool timeEditActive = false;
bool wasRunningAtEditStart = false;

TGTransport* theEngine() {
    return TGTransport::getTransport();
}

bool engineRunning(const TGTransport* engine) {
    return engine &&
           (engine->getState() == TGTransport::Starting || engine->getState() == TGTransport::Running);
}

// A start the engine has been asked for and not yet taken from its queue.
bool startQueued(TGTransport* engine) {
    return engine && engine->getRequested() == TGTransport::kStartRequested && !engine->isIdle();
}

int32 engineMode() {
    TGTransport* engine = theEngine();
    return engine ? engine->getMode() : TTransport::Realtime;
}

TTime timeOfSeconds(double value) {
    return TTime(gSecondsDomain, value);
}

// A marker position (or a locator) that is no number, or infinite, names no place to go.
bool isPlace(double a, double b = 0.0) {
    return std::isfinite(a) && std::isfinite(b);
}

// Sets the value through its edit path, so that its reaction follows.
void pressReaction(UValue* value, int32 state) {
    if (value) value->getPlug()->setValueEdited(state);
}

bool pressed(UValue* value) {
    return value && value->getValue() != 0;
}

bool isReactionTimecodeType(int32 type) {
    return (type >= TTimeDomain::kFrames24 && type <= TTimeDomain::kFrames30Drop) ||
           (type >= TTimeDomain::kFramesUser && type <= TTimeDomain::kFrames60);
}

// `from` moved by one frame of the engine's frame rate, after rounding it to a whole frame
// (halfway rounds down).
double frameStep(const TGTransport& engine, double from, bool forward) {
    const TTimeDomain frames(engine.getFrameRateType(), engine.getSampleRate());
    const double value = TTimeDomain::convert(gSecondsDomain, frames, from);
    const double whole = std::floor(value + 0.49999999) + (forward ? 1.0 : -1.0);
    return TTimeDomain::convert(frames, gSecondsDomain, whole);
}

// `from` moved to the next bar line (forward) or back to the start of its bar; a position on a
// bar line moves by a whole bar. False without a signature track or a bar there.
bool barStep(const TGTransport& engine, double from, bool forward, double& target) {
    TSignatureTrack* track = engine.getSignatureTrack();
    if (!track) return false;
    TBarInfo bar;
    if (!track->getBarInfo(engine.secondsToTicks(from), bar)) return false;
    if (forward) {
        target = engine.ticksToSeconds(static_cast<double>(bar.barEnd));
        if (std::fabs(target - from) < kBarLineTolerance) {
            TBarInfo next;
            if (!track->getBarInfo(static_cast<double>(bar.barEnd), next)) return false;
            target = engine.ticksToSeconds(static_cast<double>(next.barEnd));
        }
        return true;
    }
    target = engine.ticksToSeconds(static_cast<double>(bar.barStart));
    if (from - target < kBarLineTolerance) {
        TBarInfo previous;
        if (!track->getBarInfo(static_cast<double>(bar.barStart) - 1.0, previous)) return false;
        target = engine.ticksToSeconds(static_cast<double>(previous.barStart));
    }
    return true;
}

// `from` moved by one unit of the domain.
double unitStep(const TTimeDomain& domain, double from, bool forward) {
    const double value = TTimeDomain::convert(gSecondsDomain, domain, from);
    return TTimeDomain::convert(domain, gSecondsDomain, value + (forward ? 1.0 : -1.0));
}

} // namespace

//------------------------------------------------------------------------------------------------
// Dispatch

void TransportDevice::handleParameterChange(UValue* value) {
    if (!value) return;
    // Following external timecode, the timecode drives the transport: the switches only show it.
    if (engineMode() == kReactionModeFollowing) {
        refreshTransportSwitches();
        return;
    }
    TGTransport* transport = activeTransport;
    TGTransport* facts = engine();
    const int32 tag = value->getTag();
    const bool withControl = (getModifiers() & IMainLoop::kControl) != 0;
    const bool withModifier = getModifiers() != 0;

    if (onNumberedMarkerButton(tag, value, withModifier) || runPressedCommand(tag)) return;

    switch (tag) {
    case kTagStart:
        onStart();
        return;
    case kTagStop:
        onStop();
        return;
    case kTagForward:
    case kTagFastForward:
        onWind(true, value);
        return;
    case kTagRewind:
    case kTagFastRewind:
        onWind(false, value);
        return;
    case kTagRecord:
        onRecord();
        return;
    case kTagOneButtonRecord:
        onOneButtonRecord();
        return;
    case kTagPunchIn:
        if (transport) transport->setPunchIn(pressed(punchIn));
        setModified();
        return;
    case kTagPunchOut:
        onPunchOut();
        return;
    case kTagCycle:
        onCycle();
        return;
    case kTagTime:
        onTimeEdit();
        return;
    case kTagDisplayTime:
        relocateDeadline = systemTime() + kRelocateDelay;
        return;
    case kTimeFormatTag:
        onTimeFormat();
        return;
    case kTimeFormat2Tag:
        time2->setDomain(timeFormat2->getDomain());
        timeDomain2->setDomain(timeFormat2->getDomain());
        return;
    case kTagSwapTimeFormats:
        onSwapTimeFormats();
        return;
    case kTagSignature:
        onSignatureEdit();
        return;
    case kTagPunchInTime:
        if (transport) transport->setPunchInTime(punchInTime->getTime());
        setModified();
        return;
    case kTagPunchOutTime:
        if (transport) transport->setPunchOutTime(punchOutTime->getTime());
        setModified();
        return;
    case kTagCycleLeftTime:
    case kTagCycleRightTime:
        onLocatorEdit(tag == kTagCycleLeftTime);
        return;
    case kTagPreRoll:
    case kTagPostRoll:
    case kTagEditMode:
        if (facts) facts->notifyChangedLater(UValue::kChanged);
        return;
    case kTagSyncActive:
        onSyncActive(withControl);
        return;
    case kTagUsePreRoll:
    case kTagUsePostRoll:
        onUseRoll(tag == kTagUsePreRoll, withControl);
        return;
    case kTagMetronomeOn:
        onMetronomeOn(withControl);
        return;
    case kTagPrecountOn:
        onPrecountOn(withControl);
        return;
    case kTagMidiRecordMode:
    case kTagMidiCycleRecordMode:
        reconcileRecordModes();
        return;
    case kTagLocateMarkerMenu:
        goToMarker(value->getValue());
        return;
    case kTagMarkerWindow:
        if (pressed(markerWindow) && markerProvider) markerProvider->openMarkerWindow();
        return;
    case kTagGotoNextMarker:
    case kTagGotoPrevMarker:
        onMarkerStep(tag == kTagGotoNextMarker, value);
        return;
    case kTagStepBar:
        if (pressed(stepBar)) nudge(true, kNudgeBar);
        return;
    case kTagStepBackBar:
        if (pressed(stepBackBar)) nudge(false, kNudgeBar);
        return;
    case kTagGotoLeftLocator:
        if (pressed(gotoLeftLocator)) locate(cycleLeftTime->getTime(), kLocateUser);
        return;
    case kTagGotoRightLocator:
        if (pressed(gotoRightLocator)) locate(cycleRightTime->getTime(), kLocateUser);
        return;
    case kTagSetLeftLocator:
    case kTagSetRightLocator:
        onSetLocator(tag == kTagSetLeftLocator);
        return;
    case kTagMarkerButtonL:
    case kTagMarkerButtonR:
        onLocatorButton(tag == kTagMarkerButtonL, value, withModifier);
        return;
    default:
        return;
    }
}

bool TransportDevice::onNumberedMarkerButton(int32 tag, UValue* value, bool withModifier) {
    if (tag >= kTagMarkerButtonFirst && tag <= kTagMarkerButtonLast) {
        if (!pressed(value)) return true;
        const int32 id = tag - (kTagMarkerButtonFirst - 1);
        if (withModifier)
            setMarker(id);
        else
            goToMarker(id);
        return true;
    }
    if (tag >= kTagSetMarkerFirst && tag <= kTagSetMarkerLast) {
        if (pressed(value)) setMarker(tag - (kTagSetMarkerFirst - 1));
        return true;
    }
    if (tag >= kTagGotoMarkerFirst && tag <= kTagGotoMarkerLast) {
        if (pressed(value)) goToMarker(tag - (kTagGotoMarkerFirst - 1));
        return true;
    }
    return false;
}

bool TransportDevice::runPressedCommand(int32 tag) {
    struct PressedCommand {
        int32 tag;
        UValue* TransportDevice::*button;
        const char8* command;
    };
    static constexpr PressedCommand kPressedCommands[] = {
        {kTagNudgeUp, &TransportDevice::nudgeUp, kCommandNudgeRight},
        {kTagNudgeDown, &TransportDevice::nudgeDown, kCommandNudgeLeft},
        {kTagReturnToZero, &TransportDevice::returnToZero, kCommandReturnToZero},
        {kTagGotoEnd, &TransportDevice::gotoEnd, kCommandGotoEnd},
    };
    for (const PressedCommand& entry : kPressedCommands) {
        if (entry.tag != tag) continue;
        if (pressed(this->*entry.button)) runTransportCommand(entry.command);
        return true;
    }
    return false;
}

void TransportDevice::onPunchOut() {
    if (TGTransport* transport = activeTransport) {
        transport->setPunchOut(pressed(punchOut));
        if (recording && stopAfterAutoPunchOut && !pressed(punchOut)) transport->setStopAt(-1.0, false);
    }
    setModified();
}

void TransportDevice::onCycle() {
    if (oneButtonPunchOut) {
        // The one-button record ends at its punch-out; cycle would carry it past.
        cycle->setValue(0);
        return;
    }
    if (TGTransport* transport = activeTransport) {
        if (!recording) transport->setCycle(pressed(cycle));
        cycle->setValue(transport->isCycleEnabled());
    }
    setModified();
}

void TransportDevice::onTimeFormat() {
    TGTransport* transport = activeTransport;
    if (transport && !timeFormat->getDomain().isSameAs(transport->getTimeFormat()))
        transport->setTimeFormat(timeFormat->getDomain().type);
    timeDomain->setDomain(timeFormat->getDomain());
    preRoll->setDomain(timeDomain->getDomain());
    postRoll->setDomain(timeDomain->getDomain());
    setModified();
}

void TransportDevice::onSwapTimeFormats() {
    if (!pressed(swapTimeFormats) || timeFormat->getDomain().isSameAs(timeFormat2->getDomain())) return;
    const TTimeDomain first = timeFormat->getDomain();
    timeFormat->setDomain(timeFormat2->getDomain());
    timeFormat2->setDomain(first);
    // The engine, the domains and the second display follow as they do for a chosen format.
    handleParameterChange(timeFormat);
    handleParameterChange(timeFormat2);
}

void TransportDevice::onSyncActive(bool withControl) {
    if (withControl) {
        syncActive->setValue(pressed(syncActive) ? 0 : 1);
        runTransportCommand(kCommandSyncSetup);
        return;
    }
    setSyncActive(pressed(syncActive));
    if (pressed(cycle)) {
        // Off and on again re-applies the cycle to the engine under the new sync.
        pressReaction(cycle, 0);
        pressReaction(cycle, 1);
    }
}

void TransportDevice::onUseRoll(bool pre, bool withControl) {
    UValue* use = pre ? usePreRoll : usePostRoll;
    UValue* otherUse = pre ? usePostRoll : usePreRoll;
    TPrerollValue* roll = pre ? preRoll : postRoll;
    TPrerollValue* otherRoll = pre ? postRoll : preRoll;
    // Pre-roll and precount exclude each other.
    if (pre && pressed(usePreRoll) && pressed(precountOn)) pressReaction(precountOn, 0);
    if (withControl) {
        otherUse->setValue(use->getValue());
        otherRoll->plugSetEnabled(pressed(otherUse));
    }
    roll->plugSetEnabled(pressed(use));
    if (TGTransport* facts = engine()) facts->notifyChangedLater(UValue::kChanged);
}

void TransportDevice::onMetronomeOn(bool withControl) {
    if (withControl) {
        metronomeOn->setValue(pressed(metronomeOn) ? 0 : 1);
        runTransportCommand(kCommandMetronomeSetup);
        return;
    }
    setModified();
}

void TransportDevice::onPrecountOn(bool withControl) {
    if (withControl) {
        if (!pressed(usePreRoll) || pressed(precountOn)) {
            precountOn->setValue(pressed(precountOn) ? 0 : 1);
            runTransportCommand(kCommandMetronomeSetup);
        }
        return;
    }
    if (pressed(usePreRoll) && pressed(precountOn)) pressReaction(usePreRoll, 0);
    setModified();
}

void TransportDevice::onSetLocator(bool left) {
    if (!pressed(left ? setLeftLocator : setRightLocator)) return;
    (left ? cycleLeftTime : cycleRightTime)->setTime(displayTime->getTime());
    onLocatorEdit(left);
}

void TransportDevice::onLocatorButton(bool left, UValue* button, bool withModifier) {
    if (!pressed(button)) return;
    if (withModifier)
        setParameterValue(left ? kTagSetLeftLocator : kTagSetRightLocator, 1);
    else
        setParameterValue(left ? kTagGotoLeftLocator : kTagGotoRightLocator, 1);
}

//------------------------------------------------------------------------------------------------
// Start and stop

void TransportDevice::onStart() {
    TGTransport* transport = activeTransport;
    if (!pressed(start) || !transport) return;
    if (engineMode() == kReactionModeMachine) {
        // The machine starts first; the idle step starts the engine when it stopped winding,
        // or releases the pause when the deadline passes.
        startDeadline = systemTime() + kMachineStartDelay;
        startPendingOnMachine = true;
        transportMachine->pause(true);
        return;
    }
    if (windingForward || windingBackward) {
        transport->locate(time->getTime());
        transport->start();
        windingForward = windingBackward = false;
        // With the flags cleared nothing would stop the machine: it would wind on under playback.
        transportMachine->stopWind(true);
        return;
    }
    if (engineRunning(engine())) return;
    bool fromDisplay = false;
    if (relocateDeadline != 0.0) {
        relocateDeadline = 0.0;
        startPosition = displayTime->getTime();
        transportMachine->locateTo(startPosition, false);
        fromDisplay = true;
    } else {
        startPosition = time->getTime();
    }
    if (pressed(usePreRoll) && preRoll->getTimeValue() != 0.0) {
        const TTimeDomain& domain = preRoll->getDomain();
        transport->locate(TTime(domain, startPosition.convertTo(domain) - preRoll->getTimeValue()));
    } else if (fromDisplay) {
        // A position typed a moment ago is where playback starts, not where the engine stood.
        transport->locate(startPosition);
    }
    prerollStartPending = true;
    transport->start();
}

void TransportDevice::onStop() {
    TGTransport* transport = activeTransport;
    TGTransport* facts = engine();
    const bool stopOn = pressed(stop);
    // The engine refuses every stop under the record lock: the running take, the punch-out
    // that ends it and the positions stay, and the switches show that it still runs. A start
    // still waiting in the engine's queue runs as well, so it counts as running.
    if (stopOn && transport && ITransportDevice::recordLocked() &&
        (engineRunning(facts) || startQueued(facts))) {
        refreshTransportSwitches();
        return;
    }
    prerolling->setValue(0);
    if (oneButtonPunchOut) {
        setPunchOut(false);
        oneButtonPunchOut = false;
    } else if (engineMode() == kReactionModeMachine && !transportMachine->isStopped()) {
        stopDeadline = systemTime() + kMachineStopDelay;
        transportMachine->pause(true);
        return;
    }
    const bool wasPending = prerollStartPending || recordPending;
    prerollStartPending = recordPending = false;

    transportMachine->stopWind(true);
    if (transport) {
        transport->stopChase(true);
        transport->setStopAt(-1.0, false);
    }
    transportMachine->stopChase(true);
    resetShuttle();
    if (!stopOn || !transport) return;

    const bool winding = windingForward || windingBackward;
    if (!engineRunning(facts)) {
        if (wasPending) {
            start->setValue(0);
            record->setValue(0);
            stop->setValue(1);
        } else if (!winding) {
            // Stop while stopped returns to where playback last started.
            const TTime position = timeOfSeconds(facts ? facts->getPositionSeconds() : 0.0);
            if (position > startPosition) {
                time->setTime(startPosition);
                transport->locate(startPosition);
                displayTime->setTime(startPosition);
            }
            return;
        } else {
            // A released switch locates the engine to where winding took the display; that
            // locate is still queued, so the place it goes to is the new start position (a
            // further Stop stays there rather than going back to where winding began).
            bool released = false;
            for (UValue* wind : {rewind, forward, fastRewind, fastForward})
                if (pressed(wind)) {
                    pressReaction(wind, 0);
                    released = true;
                }
            windingForward = windingBackward = false;
            startPosition =
                released ? displayTime->getTime() : timeOfSeconds(facts ? facts->getPositionSeconds() : 0.0);
            requestStop();
            return;
        }
    }
    if (!transport->stop()) {
        // Refused (record lock): nothing moves.
        refreshTransportSwitches();
        return;
    }
    if (!winding) {
        if (returnToStartOnStop) {
            time->setTime(startPosition);
            transport->locate(time->getTime());
            displayTime->setTime(time->getTime());
        } else {
            time->setTime(timeOfSeconds(facts ? facts->getPositionSeconds() : 0.0));
        }
    }
    windingForward = windingBackward = windingByMachine = false;
}

//------------------------------------------------------------------------------------------------
// Winding

void TransportDevice::onWind(bool forwardDirection, UValue* changed) {
    TGTransport* transport = activeTransport;
    TGTransport* facts = engine();
    UValue* normal = forwardDirection ? forward : rewind;
    UValue* fast = forwardDirection ? fastForward : fastRewind;
    UValue* opposite = forwardDirection ? rewind : forward;
    UValue* oppositeFast = forwardDirection ? fastRewind : fastForward;
    bool& winding = forwardDirection ? windingForward : windingBackward;
    bool& otherWinding = forwardDirection ? windingBackward : windingForward;

    if (recording) {
        winding = false;
        transportMachine->stopWind(true);
        refreshTransportSwitches();
        return;
    }
    if (!pressed(normal) && !pressed(fast)) {
        // Released: the engine goes to where winding took the display, and plays on when it ran.
        if (otherWinding || (!winding && !windingByMachine)) return;
        const bool running = engineRunning(facts);
        if (transport) {
            if (running) transport->setResume(true);
            transport->locate(displayTime->getTime());
            if (running) transport->start();
        }
        winding = false;
        windingByMachine = false;
        transportMachine->stopWind(true);
        return;
    }
    if (!winding) {
        double speed = forwardDirection ? windSpeed : -windSpeed;
        if (transport && engineRunning(facts) && stopPlaybackWhileWinding) transport->stop();
        if (changed == fast || (getModifiers() & IMainLoop::kShift)) speed *= fastWindFactor;
        if (engineMode() == TTransport::Realtime)
            transportMachine->wind(displayTime->getSeconds(), 0, speed, -1);
        otherWinding = false;
        // Both switches of the other direction go off, the fast one too: left on, it would keep
        // that direction's winding pressed.
        for (UValue* other : {opposite, oppositeFast})
            if (pressed(other)) pressReaction(other, 0);
        winding = true;
    } else if (otherWinding) {
        winding = false;
        windingByMachine = false;
        transportMachine->stopWind(true);
        pressReaction(normal, 0);
    }
    if (pressed(editMode) && facts) facts->notifyChangedLater(UValue::kChanged);
}

//------------------------------------------------------------------------------------------------
// Recording

void TransportDevice::onRecord() {
    TGTransport* transport = activeTransport;
    transportMachine->stopWind(true);
    recordPending = true;
    playing = engineRunning(engine());
    if (pressed(record) && !playing && transport) {
        windingForward = windingBackward = false;
        // With external sync the timecode starts the transport, and the take with it.
        if (pressed(syncActive) && syncSource) return;
        if (relocateDeadline != 0.0 && systemTime() > relocateDeadline) {
            relocateDeadline = 0.0;
            startPosition = displayTime->getTime();
            transport->locate(startPosition);
            transportMachine->locateTo(startPosition, false);
        } else {
            startPosition = time->getTime();
        }
        TTime recordStart = startPosition;
        if (pressed(recordFromLeftLocator)) {
            recordStart = cycleLeftTime->getTime();
            startPosition = recordStart;
        }
        if (stopAfterAutoPunchOut && pressed(punchOut) && startPosition < cycleRightTime->getTime()) {
            double stopTime = cycleRightTime->getSeconds();
            if (pressed(usePostRoll)) stopTime += postRoll->getSeconds();
            if (!transport->isCycleEnabled()) transport->setStopAt(stopTime, false);
        }
        if (pressed(recordFromLeftLocator)) {
            locate(recordStart, kLocateUser);
            transport->waitUntilIdle();
        }
        applyRecordState();
        return;
    }
    applyRecordState();
    recordPending = false;
    // A punch-out the engine refused leaves `record` lit again.
    refreshTransportSwitches();
}

void TransportDevice::applyRecordState() {
    TGTransport* transport = activeTransport;
    if (!transport) return;
    if (pressed(record) && !recording) {
        if (playing) {
            transport->requestRecordOn();
        } else if (pressed(usePreRoll) && preRoll->getTimeValue() != 0.0) {
            if (relocateDeadline != 0.0) {
                relocateDeadline = 0.0;
                startPosition = displayTime->getTime();
                transport->locate(startPosition);
            } else {
                startPosition = time->getTime();
            }
            const TTimeDomain& domain = preRoll->getDomain();
            transport->locate(TTime(domain, startPosition.convertTo(domain) - preRoll->getTimeValue()));
            transport->start();
            transport->waitUntilIdle();
            transport->scheduleRecordStart(startPosition);
            playing = true;
        } else {
            startPosition = displayTime->getTime();
            // Located first: a start from a stopped engine turns into a stop and a locate
            // behind the punch-in, and that locate would end the take at once.
            transport->locate(startPosition);
            transport->start();
            transport->requestRecordOn();
            playing = true;
        }
        recording = true;
    } else if (!pressed(record) && recording) {
        if (ITransportDevice::recordLocked()) {
            // The engine refuses the punch-out: the take goes on and `record` shows it.
            refreshTransportSwitches();
            return;
        }
        if (deactivatePunchInOnStop && pressed(punchIn)) {
            punchIn->setValue(0);
            transport->setPunchIn(false);
        }
        // A take whose punch-in still waits (in the pre-roll) does not begin; a take the
        // engine runs, or is about to punch in, is punched out.
        TGTransport* facts = engine();
        if (facts && !facts->isRecording()) transport->setPunchIn(transport->isPunchInOn());
        if (transport->requestRecordOff()) recording = false;
    } else if (!pressed(record) && !recording) {
        // Switched off during the pre-roll: the take that was to begin at the start position
        // does not begin (the punch-in event goes back to what the punch-in switch says).
        transport->setPunchIn(transport->isPunchInOn());
    }
    refreshTransportSwitches();
}

void TransportDevice::onOneButtonRecord() {
    if (!pressed(oneButtonRecord)) return;
    const TTime left = cycleLeftTime->getTime();
    const TTime right = cycleRightTime->getTime();
    // The button springs back also when the locators allow no take, so it never stays pressed.
    oneButtonRecord->setValue(0);
    if (left < timeOfSeconds(0.0) || !(left < right)) return;
    pressReaction(cycle, 0);
    punchOutTime->setTime(right);
    if (activeTransport) activeTransport->setPunchOutTime(punchOutTime->getTime());
    setPunchOut(true);
    oneButtonPunchOut = true;
    setRecord(true);
}

//------------------------------------------------------------------------------------------------
// Time, locators and signature

void TransportDevice::onTimeEdit() {
    TGTransport* transport = activeTransport;
    if (!transport || recording) return;
    if (engineMode() == kReactionModeMachine) {
        transport->locate(time->getTime());
        transportMachine->locateTo(time->getTime(), false);
        return;
    }
    if (!timeEditActive) {
        // A transport whose stop is on its way (a frame nudge stops it first) does not play on.
        TGTransport* facts = engine();
        wasRunningAtEditStart = engineRunning(facts) && facts->getRequested() != TGTransport::kStopRequested;
        timeEditActive = time->isEditing();
    }
    const bool inGesture = time->isEditing();
    if (wasRunningAtEditStart && !inGesture) transport->setResume(true);
    transport->locate(time->getTime());
    if (inGesture) return;
    if (wasRunningAtEditStart) {
        startPosition = time->getTime();
        transport->start();
        wasRunningAtEditStart = false;
    }
    timeEditActive = false;
}

void TransportDevice::onLocatorEdit(bool left) {
    TGTransport* transport = activeTransport;
    if (!transport) return;
    if (recording) {
        // The locators do not move under a take.
        (left ? cycleLeftTime : cycleRightTime)
            ->setTime(left ? transport->getLeftLocator() : transport->getRightLocator());
        return;
    }
    transport->setLocators(cycleLeftTime->getTime(), cycleRightTime->getTime());
    // The punch points follow the locators, in the engine too.
    if (left) {
        punchInTime->setTime(transport->getLeftLocator());
        transport->setPunchInTime(punchInTime->getTime());
    } else {
        punchOutTime->setTime(transport->getRightLocator());
        transport->setPunchOutTime(punchOutTime->getTime());
    }
    setModified();
}

void TransportDevice::onSignatureEdit() {
    TGTransport* transport = engine();
    TSignatureTrack* track = transport ? transport->getSignatureTrack() : nullptr;
    if (!track) return;
    TBarInfo bar;
    if (!track->getBarInfo(transport->getMusicalPosition(), bar)) return;
    const int32 numerator = signature->getNumerator();
    const int32 denominator = signature->getDenominator();
    if (numerator > 0 && denominator > 0)
        track->setSignatureAt(bar.signatureStart, static_cast<int16>(numerator),
                              static_cast<int16>(denominator));
    TBarInfo after;
    if (track->getBarInfo(transport->getMusicalPosition(), after) && after.numerator > 0 &&
        after.denominator > 0)
        signature->setFraction(after.numerator, after.denominator);
}

void TransportDevice::setLocators(const TTime& left, const TTime& right, bool cycleAndPlay) {
    TGTransport* transport = activeTransport;
    if (!transport || recording) return;
    // The engine takes the locators as they are; a broken one would break its cycle.
    if (!isPlace(left.convertTo(gSecondsDomain), right.convertTo(gSecondsDomain))) return;
    transport->setLocators(left, right);
    cycleLeftTime->setTime(transport->getLeftLocator());
    cycleRightTime->setTime(transport->getRightLocator());
    punchInTime->setTime(transport->getLeftLocator());
    punchOutTime->setTime(transport->getRightLocator());
    transport->setPunchInTime(punchInTime->getTime());
    transport->setPunchOutTime(punchOutTime->getTime());
    if (!cycleAndPlay) return;
    pressReaction(cycle, 1);
    // The start applies the pre-roll, so playback begins before the left locator by it once.
    const TTime from = cycleLeftTime->getTime();
    locate(from, kLocateUser);
    requestStart();
}

//------------------------------------------------------------------------------------------------
// Nudging

void TransportDevice::nudge(bool forwardDirection, int32 unit) {
    TGTransport* transport = activeTransport;
    TGTransport* facts = engine();
    if (!transport || !facts || recording || facts->getMode() != TTransport::Realtime) return;
    const double from = time->getSeconds();
    double target = from;
    switch (unit) {
    case kNudgeFrame:
        if (engineRunning(facts)) transport->stop();
        target = frameStep(*facts, from, forwardDirection);
        break;
    case kNudgeBar:
        if (!barStep(*facts, from, forwardDirection, target)) return;
        break;
    case kNudgeDisplayStep: {
        const TTimeDomain& format = facts->getTimeFormat();
        if (format.isMusical()) {
            if (!barStep(*facts, from, forwardDirection, target)) return;
        } else if (isReactionTimecodeType(format.type)) {
            target = frameStep(*facts, from, forwardDirection);
        } else {
            target = unitStep(format, from, forwardDirection);
        }
        break;
    }
    default:
        return;
    }
    if (!std::isfinite(target)) return;
    locate(timeOfSeconds(target), kLocateUser);
}

//------------------------------------------------------------------------------------------------
// Markers

void TransportDevice::onMarkerStep(bool next, UValue* button) {
    if (!pressed(button)) return;
    if (markerProvider) {
        double position = displayTime->getSeconds();
        if (markerProvider->findMarker(position,
                                       next ? IMarkerProvider::kNext : IMarkerProvider::kPrevious)) {
            if (!isPlace(position)) {
                button->setValue(0);
                return;
            }
            if (pressed(setCycleOnLocateMarker)) followCycleMarker(position);
            locate(timeOfSeconds(position), kLocateUser);
        } else if (next) {
            runTransportCommand(kCommandGotoEnd);
        } else {
            locate(timeOfSeconds(0.0), kLocateUser);
        }
    }
    button->setValue(0);
}

void TransportDevice::goToMarker(int32 id) {
    if (!markerProvider) return;
    if (!markerProvider->hasPositionMarker(id)) {
        goToCycleMarker(id);
        return;
    }
    double position = 0.0;
    if (!markerProvider->getMarkerPosition(id, position) || !isPlace(position)) return;
    if (pressed(setCycleOnLocateMarker)) followCycleMarker(position);
    locate(timeOfSeconds(position), kLocateUser);
}

void TransportDevice::goToCycleMarker(int32 id) {
    if (!markerProvider) return;
    double left = 0.0;
    double right = 0.0;
    if (markerProvider->countCycleMarkers(id) < 1 || !markerProvider->getCycleMarkerRange(id, left, right) ||
        !isPlace(left, right))
        return;
    if (pressed(setCycleOnLocateMarker)) followCycleMarker(left);
    locate(timeOfSeconds(left), kLocateUser);
}

void TransportDevice::recallCycleMarker(int32 id) {
    if (!markerProvider) return;
    double left = 0.0;
    double right = 0.0;
    if (markerProvider->getCycleMarkerRange(id, left, right))
        setLocators(timeOfSeconds(left), timeOfSeconds(right), false);
}

void TransportDevice::setMarker(int32 id) {
    if (markerProvider) markerProvider->addPositionMarker(displayTime->getSeconds(), id);
}

void TransportDevice::followCycleMarker(double position) {
    if (!markerProvider) return;
    const int32 count = markerProvider->countMarkers();
    for (int32 i = 0; i < count; ++i) {
        IMarkerProvider::Entry entry;
        if (!markerProvider->getMarker(i, entry)) break;
        if (!entry.kind || std::strcmp(entry.kind, "range") != 0) continue;
        if (std::fabs(entry.start - position) < kCycleMarkerTolerance)
            setLocators(timeOfSeconds(entry.start), timeOfSeconds(entry.end), false);
    }
}

//------------------------------------------------------------------------------------------------
// Pushing the state to the engine

void TransportDevice::applyToEngine() {
    setLocators(cycleLeftTime->getTime(), cycleRightTime->getTime(), false);
    setCycle(pressed(cycle));
    // The roll switches take effect as they stand: a restored state keeps both the pre-roll and
    // the precount when it holds both.
    preRoll->plugSetEnabled(pressed(usePreRoll));
    postRoll->plugSetEnabled(pressed(usePostRoll));
    if (TGTransport* facts = engine()) facts->notifyChangedLater(UValue::kChanged);

    const char8* machine = FDefaultPool::instance()->getString8(kSettingsGroup, kMachineControlKey);
    if (machine && *machine && std::strcmp(machine, kNoSyncDevice) != 0) {
        setSyncActive(false);
        syncActive->setValue(0);
    } else {
        applySyncSettings();
        setSyncActive(pressed(syncActive));
    }

    TGTransport* transport = activeTransport;
    if (!transport) return;
    transport->setPunchIn(pressed(punchIn));
    transport->setPunchOut(pressed(punchOut));
    TEternalToProjectTransformer::getGlobal()->notifyPosition(time->getTime());
    relocateDeadline = systemTime() + kRelocateDelay;
    displayTime->setTime(time->getTime());
    if (TGTransport* facts = engine()) facts->locate(time->getTime());
    if (transport != engine()) transport->locate(time->getTime());
}

void TransportDevice::reconcileRecordModes() {
    rebuildCombinedRecordModes();
}

void TransportDevice::runTransportCommand(const char8* name) {
    GCommand command(kCommandCategory, name);
    command.perform(0);
}
