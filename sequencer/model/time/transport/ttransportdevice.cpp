// The transport device: construction, the parameter table and lookups, the control interface,
// the direct operations, locate, the engine-changed step, the idle step, the archive form and the
// life cycle. The reactions, commands, settings, sync and the family's values live in the other
// ttransport*.cpp files.
#include "sequencer/model/time/transport/ttransportdevice.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/studio/pstudio.h"
#include "sequencer/model/markers/imarkerprovider.h"
#include "sequencer/model/time/conversion/teternaltoprojecttransformer.h"
#include "sequencer/model/time/signature/tsignaturetrack.h"
#include "sequencer/model/time/signature/tsignaturevalue.h"
#include "sequencer/model/time/tempo/mtempotrackevent.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/model/time/transport/ttransportmachine.h"
#include "sequencer/model/time/values/ttimedomainvalue.h"
#include "sequencer/model/time/values/ttimevalue.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/core/imainloop.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

// Presents the engine's playback, recording, locators and cycle as a set of values that buttons,
// displays, commands and other objects can read and edit. A user edit reaches notify and from
// there handleParameterChange, while a change of the engine arrives in update and is copied back
// into the values by onEngineChanged. Between the two, onIdle moves the displayed position,
// carries out delayed relocations and tells the position listeners. createValues has to run before
// attachValues, and activate before the start, stop and locate requests reach an engine. Small
// interface parts forward to the one device and share its reference count.
CMOBJECT_REGISTER(TransportDevice, PDevice, 1)

namespace {

// The published device: set by the first constructor to run while it is null and cleared by that
// device's destructor. Copies and further devices never replace it.
TransportDevice* theDevice = nullptr;

// These two static objects hook startUp and shutDown into the program's start and end; the leading
// flag tells which of the two a procedure belongs to.
const OneTimeProcedure deviceStartUp(true, &TransportDevice::startUp, "TransportDevice", 50);
const OneTimeProcedure deviceShutDown(false, &TransportDevice::shutDown, "TransportDevice", 50);

FTranslatedString kAudioModes[] = {
    {WideLiteralCache::instance()->wideString("Keep History[RM]"), nullptr},
    {WideLiteralCache::instance()->wideString("Cycle History + Replace[RM]"), nullptr},
    {WideLiteralCache::instance()->wideString("Replace[RM]"), nullptr},
};
// The archive stores the chosen MIDI mode as a number, so the order of these texts is part of the
// file format. Reordering them would give saved projects another mode.
FTranslatedString kMidiModes[] = {
    {WideLiteralCache::instance()->wideString("New[RM]"), nullptr},
    {WideLiteralCache::instance()->wideString("Merge[RM]"), nullptr},
    {WideLiteralCache::instance()->wideString("Replace[RM]"), nullptr},
};
// Stored by number in the archive like the MIDI modes above, so new texts may only be added behind
// the existing ones.
FTranslatedString kMidiCycleModes[] = {
    {WideLiteralCache::instance()->wideString("Mix[RM]"), nullptr},
    {WideLiteralCache::instance()->wideString("Overwrite[RM]"), nullptr},
    {WideLiteralCache::instance()->wideString("Keep Last[RM]"), nullptr},
};

// A string list of the three translated texts.
UStringListValue* newModeList(FTranslatedString (&texts)[3]) {
    // The list value receives only a pointer, so the closing nullptr is what marks the end of the
    // three texts.
    const char16* list[] = {FTranslatedString::get(texts[0]), FTranslatedString::get(texts[1]),
                            FTranslatedString::get(texts[2]), nullptr};
    return new UStringListValue(list);
}

// The engine's modes as the device reads them: 1 follows an outside time source (cycle and the
// start switch play no part), 2 drives a machine.
constexpr int32 kDeviceModeFollowing = TTransport::Offline;
// In this mode the machine's position leads: the idle step shows it instead of the engine's, and
// locate presses stop before it moves anything.
constexpr int32 kDeviceModeMachine = TTransport::External;

// Starting counts as running too, so the switches already show playback while the engine is still
// getting under way. The engine must not be null; callers check that first.
bool engineRuns(const TGTransport* engine) {
    const int32 state = engine->getState();
    return state == TGTransport::Starting || state == TGTransport::Running;
}

// A table row holds a plain function pointer, which cannot carry an index at run time. The index
// is therefore a template argument, giving each marker button its own accessor.
template <int Index> UValue* markerButtonMember(PDeviceNode& node) {
    return static_cast<TransportDevice&>(node).markerButtons[Index];
}

// A row stores an accessor for the member, not a pointer to a value, so that one static table can
// serve several devices. The device is passed in when the row is read.
#define TRANSPORT_ROW(tag, member, name)                                                                     \
    { tag, &parameterMember<TransportDevice, &TransportDevice::member>, name, nullptr, nullptr, false, false }
// The tag is computed from the index, so the marker button tags must be consecutive: index 14
// gives the first tag plus 14, named "markerButton15".
#define MARKER_ROW(index, name)                                                                              \
    {                                                                                                        \
        TransportDevice::kTagMarkerButtonFirst + index, &markerButtonMember<index>, name, nullptr, nullptr,  \
            false, false                                                                                     \
    }

// The one list of the device's table parameters. Besides the lookup by tag, index or name, the
// copy constructor, releaseValues and refreshTimeValues walk it through rowValue. A value added
// here is copied and released with the others, and one left out needs that handling by hand.
const PParameterTable& parameterTable() {
    using D = TransportDevice;
    static const PParameterEntry entries[] = {
        TRANSPORT_ROW(D::kTagStart, start, "start"),
        TRANSPORT_ROW(D::kTagStop, stop, "stop"),
        TRANSPORT_ROW(D::kTagForward, forward, "forward"),
        TRANSPORT_ROW(D::kTagRewind, rewind, "rewind"),
        TRANSPORT_ROW(D::kTagFastForward, fastForward, "fastForward"),
        TRANSPORT_ROW(D::kTagFastRewind, fastRewind, "fastRewind"),
        TRANSPORT_ROW(D::kTagReturnToZero, returnToZero, "returnToZero"),
        TRANSPORT_ROW(D::kTagGotoEnd, gotoEnd, "gotoEnd"),
        TRANSPORT_ROW(D::kTagGotoNextMarker, gotoNextMarker, "gotoNextMarker"),
        TRANSPORT_ROW(D::kTagGotoPrevMarker, gotoPrevMarker, "gotoPrevMarker"),
        TRANSPORT_ROW(D::kTagRecord, record, "record"),
        TRANSPORT_ROW(D::kTagOneButtonRecord, oneButtonRecord, "onButtonRecord"),
        TRANSPORT_ROW(D::kTagNudgeUp, nudgeUp, "nudgeUp"),
        TRANSPORT_ROW(D::kTagNudgeDown, nudgeDown, "nudgeDown"),
        TRANSPORT_ROW(D::kTagStepBar, stepBar, "stepBar"),
        TRANSPORT_ROW(D::kTagStepBackBar, stepBackBar, "stepBackBar"),
        TRANSPORT_ROW(D::kTagPunchIn, punchIn, "punchIn"),
        TRANSPORT_ROW(D::kTagPunchOut, punchOut, "punchOut"),
        TRANSPORT_ROW(D::kTagCycle, cycle, "cycle"),
        TRANSPORT_ROW(D::kTagTime, time, "time"),
        TRANSPORT_ROW(D::kTagTime2, time2, "time2"),
        TRANSPORT_ROW(D::kTagDisplayTime, displayTime, "displayTime"),
        TRANSPORT_ROW(D::kTagPunchInTime, punchInTime, "punchInTime"),
        TRANSPORT_ROW(D::kTagPunchOutTime, punchOutTime, "punchOutTime"),
        TRANSPORT_ROW(D::kTagCycleLeftTime, cycleLeftTime, "cycleLeftTime"),
        TRANSPORT_ROW(D::kTagCycleRightTime, cycleRightTime, "cycleRightTime"),
        TRANSPORT_ROW(D::kTagPreRoll, preRoll, "preRoll"),
        TRANSPORT_ROW(D::kTagPostRoll, postRoll, "postRoll"),
        TRANSPORT_ROW(D::kTimeFormatTag, timeFormat, "timeFormat"),
        TRANSPORT_ROW(D::kTimeFormat2Tag, timeFormat2, "timeFormat2"),
        TRANSPORT_ROW(D::kTagTimeDomain, timeDomain, "timeDomain"),
        TRANSPORT_ROW(D::kTagTimeDomain2, timeDomain2, "timeDomain2"),
        TRANSPORT_ROW(D::kTagSwapTimeFormats, swapTimeFormats, "swapTimeFormats"),
        TRANSPORT_ROW(D::kTagSignature, signature, "signature"),
        TRANSPORT_ROW(D::kTagSyncActive, syncActive, "syncActive"),
        TRANSPORT_ROW(D::kTagMessage, message, "message"),
        TRANSPORT_ROW(D::kTagMetronomeOn, metronomeOn, "metronomeOn"),
        TRANSPORT_ROW(D::kTagPrecountOn, precountOn, "precountOn"),
        TRANSPORT_ROW(D::kTagEditMode, editMode, "editMode"),
        TRANSPORT_ROW(D::kTagUsePreRoll, usePreRoll, "usePreRoll"),
        TRANSPORT_ROW(D::kTagUsePostRoll, usePostRoll, "usePostRoll"),
        TRANSPORT_ROW(D::kTagRecordLock, recordLock, "recordLock"),
        TRANSPORT_ROW(D::kTagAudioRecordMode, audioRecordMode, "audioRecordMode"),
        TRANSPORT_ROW(D::kTagMidiRecordMode, midiRecordMode, "midiRecordMode"),
        TRANSPORT_ROW(D::kTagMidiCycleRecordMode, midiCycleRecordMode, "midiCycleRecordMode"),
        TRANSPORT_ROW(D::kTagMidiRecordModesCombined, midiRecordModesCombined, "midiRecordModesCombined"),
        TRANSPORT_ROW(D::kTagRecordFromLeftLocator, recordFromLeftLocator, "recordFromLeftLocator"),
        TRANSPORT_ROW(D::kTagMidiInActivity, midiInActivity, "midiInActivity"),
        TRANSPORT_ROW(D::kTagMidiOutActivity, midiOutActivity, "midiOutActivity"),
        TRANSPORT_ROW(D::kTagMarkerButtonL, markerButtonL, "markerButtonL"),
        TRANSPORT_ROW(D::kTagMarkerButtonR, markerButtonR, "markerButtonR"),
        MARKER_ROW(0, "markerButton1"),
        MARKER_ROW(1, "markerButton2"),
        MARKER_ROW(2, "markerButton3"),
        MARKER_ROW(3, "markerButton4"),
        MARKER_ROW(4, "markerButton5"),
        MARKER_ROW(5, "markerButton6"),
        MARKER_ROW(6, "markerButton7"),
        MARKER_ROW(7, "markerButton8"),
        MARKER_ROW(8, "markerButton9"),
        MARKER_ROW(9, "markerButton10"),
        MARKER_ROW(10, "markerButton11"),
        MARKER_ROW(11, "markerButton12"),
        MARKER_ROW(12, "markerButton13"),
        MARKER_ROW(13, "markerButton14"),
        MARKER_ROW(14, "markerButton15"),
        TRANSPORT_ROW(D::kTagMarkerWindow, markerWindow, "markerWindow"),
        TRANSPORT_ROW(D::kTagSetCycleOnLocateMarker, setCycleOnLocateMarker, "setCycleOnLocateMarker"),
    };
    // The loops over the rows run up to kParameterCount, not up to the size of the array. A row
    // added without raising the constant, or the reverse, stops the build here instead of skipping
    // a value or reading past the end.
    static_assert(sizeof(entries) / sizeof(entries[0]) == TransportDevice::kParameterCount);
    static const PParameterTable table{entries, TransportDevice::kParameterCount};
    return table;
}

#undef TRANSPORT_ROW
#undef MARKER_ROW

// The value of a table row of a device.
UValue* rowValue(TransportDevice& device, int32 index) {
    // The index is not checked; callers keep it from 0 to kParameterCount - 1.
    return parameterTable().entries[index].member(device);
}

} // namespace

//------------------------------------------------------------------------------------------------
// Interface parts

class TransportDevice::ControlPart final : public ITransportControl {
public:
    // The owner is a plain pointer without a reference of its own. The device deletes the part in
    // its destructor, so a counted pointer back would keep both alive for ever.
    explicit ControlPart(TransportDevice* owner) : owner(owner) {}
    // Identity and reference counting are the device's. Holding this part therefore keeps the
    // whole device alive, and other interfaces can be asked for from here.
    tresult queryInterface(const TUID& iid, void** obj) override { return owner->queryInterface(iid, obj); }
    uint32 addRef() override { return owner->addRef(); }
    uint32 release() override { return owner->release(); }

    bool requestStart() override { return owner->requestStart(); }
    bool requestStop() override { return owner->requestStop(); }
    bool isPlaying() override { return owner->isPlaying(); }
    bool setRecord(bool on) override { return owner->setRecord(on); }
    bool isRecord() override { return owner->isRecord(); }
    double getPosition() override { return owner->getPosition(); }
    void locate(double seconds) override { owner->locate(seconds); }
    double getDisplayPosition() override { return owner->getDisplayPosition(); }
    void setDisplayPosition(double seconds) override { owner->setDisplayPosition(seconds); }
    void setLocators(double left, double right) override { owner->setLocators(left, right); }
    double getLeftLocator() override { return owner->getLeftLocator(); }
    double getRightLocator() override { return owner->getRightLocator(); }
    void setCycle(bool on) override { owner->setCycle(on); }
    bool isCycle() override { return owner->isCycle(); }
    double getPreRoll() override { return owner->getPreRoll(); }
    void setPreRoll(double seconds) override { owner->setPreRoll(seconds); }
    bool isPreRollOn() override { return owner->isPreRollOn(); }
    void setUsePreRoll(bool on) override { owner->setUsePreRoll(on); }
    double getPostRoll() override { return owner->getPostRoll(); }
    void setPostRoll(double seconds) override { owner->setPostRoll(seconds); }
    bool isPostRollOn() override { return owner->isPostRollOn(); }
    void setUsePostRoll(bool on) override { owner->setUsePostRoll(on); }
    bool isPunchIn() override { return owner->isPunchIn(); }
    void setPunchIn(bool on) override { owner->setPunchIn(on); }
    bool isPunchOut() override { return owner->isPunchOut(); }
    void setPunchOut(bool on) override { owner->setPunchOut(on); }
    bool isSyncActive() override { return owner->syncActive->getValue() != 0; }
    bool setSyncActive(bool on) override { return owner->setSyncActive(on); }
    // A value found through this interface carries a reference that the caller must release. The
    // device's own findValue and the one of LookupPart hand out the value without adding one.
    UValue* findValue(const char8* name) override {
        UValue* value = owner->findValue(name);
        if (value) value->addRef();
        return value;
    }
    void addListener(ITransportPositionListener* listener) override { owner->addListener(listener); }
    void removeListener(ITransportPositionListener* listener) override { owner->removeListener(listener); }
    void addSlave(FUnknown* target) override { owner->addSlave(target); }
    void removeSlave(FUnknown* target) override { owner->removeSlave(target); }
    double getEnginePosition() override { return owner->getEnginePosition(); }
    double getEngineStartPosition() override { return owner->getEngineStartPosition(); }

private:
    TransportDevice* owner;
};

// Offers the lookup by name alone, for callers that need no control. The value is borrowed: no
// reference is added here, unlike in ControlPart.
class TransportDevice::LookupPart final : public ITransportValueLookup {
public:
    explicit LookupPart(TransportDevice* owner) : owner(owner) {}
    tresult queryInterface(const TUID& iid, void** obj) override { return owner->queryInterface(iid, obj); }
    uint32 addRef() override { return owner->addRef(); }
    uint32 release() override { return owner->release(); }
    UValue* findValue(const char8* name) override { return owner->findValue(name); }

private:
    TransportDevice* owner;
};

// Gives access to the two engine times alone and reads them through the same device methods as
// ControlPart, so both parts give the same answers.
class TransportDevice::ClockPart final : public ITransportPositionClock {
public:
    explicit ClockPart(TransportDevice* owner) : owner(owner) {}
    tresult queryInterface(const TUID& iid, void** obj) override { return owner->queryInterface(iid, obj); }
    uint32 addRef() override { return owner->addRef(); }
    uint32 release() override { return owner->release(); }
    double getEnginePosition() override { return owner->getEnginePosition(); }
    double getEngineStartPosition() override { return owner->getEngineStartPosition(); }

private:
    TransportDevice* owner;
};

//------------------------------------------------------------------------------------------------
// Construction

TransportDevice::TransportDevice()
    : PDevice("Transport", nullptr), controlPart(new ControlPart(this)), lookupPart(new LookupPart(this)),
      clockPart(new ClockPart(this)) {
    // Comes first, because the tempo controller takes the time value and attachValues reaches into
    // nearly all of the values.
    createValues();

    // Published before the values that follow the time format register with it. A further
    // device (made by class name while one exists) stays unpublished, so the first one keeps
    // its place and nothing points at the further one once it goes.
    if (!theDevice) {
        theDevice = this;
        // Both places are filled only when empty, so a device or time source that was installed
        // earlier is kept.
        if (!ITransportDevice::getDevice()) ITransportDevice::setDevice(this);
        if (!getGroupEditTimeSource()) setGroupEditTimeSource(this);
    }

    readTimecodeSettings();
    // The doubling belongs to this constructor alone. A copy takes over the doubled number, and
    // doubling there again would give four times the setting.
    lockFrames *= 2;
    tempoController = new TTempoController(time, this);
    attachValues();
}

// Makes new values and new interface parts, then carries the other's state over. Sharing the parts
// would make the copy answer for the original and delete them twice. The copy is not published as
// the device, and the listeners, slaves, value providers and the active engine are not taken over.
TransportDevice::TransportDevice(const TransportDevice& other)
    : PDevice(other), ITransportDevice(), IGroupEditTimeSource(), ITempoControllerOwner(),
      controlPart(new ControlPart(this)), lookupPart(new LookupPart(this)), clockPart(new ClockPart(this)) {
    // The values have to be attached before the other's state goes in, because attachValues itself
    // writes defaults, such as stop on, record lock off and the first message text. Run later, it
    // would overwrite the copied state.
    createValues();
    tempoController = new TTempoController(time, this);
    attachValues();
    // Every value takes the other's state.
    for (int32 i = 0; i < kParameterCount; ++i) {
        UValue* target = rowValue(*this, i);
        // The table's accessors take a device that is not const; the source is only read.
        UValue* source = rowValue(const_cast<TransportDevice&>(other), i);
        TTimeValue* targetTime = TTimeValue::cast(target);
        TTimeValue* sourceTime = TTimeValue::cast(source);
        if (targetTime && sourceTime) {
            if (target == time2) continue; // follows time
            // The maximum goes first. Set the other way round, a time beyond the copy's present
            // bound would be cut before the bound is raised.
            targetTime->setMax(sourceTime->getMaxTime());
            targetTime->setTime(sourceTime->getTime());
        } else if (target == message || target == midiRecordModesCombined) {
            // The content of these two is their text, which the plain number copied in the last
            // branch would not carry.
            static_cast<UStringValue*>(target)->setString(
                static_cast<UStringValue*>(source)->getString().text16());
        } else if (target == timeFormat || target == timeFormat2 || target == timeDomain ||
                   target == timeDomain2) {
            // A time domain is more than the one number that getValue returns, so it is carried
            // over as a whole.
            static_cast<TTimeDomainValue*>(target)->setDomain(
                static_cast<TTimeDomainValue*>(source)->getDomain());
        } else if (target == signature) {
            signature->setFraction(other.signature->getNumerator(), other.signature->getDenominator());
        } else {
            target->setValue(source->getValue());
        }
        // The enabled state is separate from the value. The pre-roll time, for example, is
        // disabled while its switch is off, and the copy has to look the same.
        target->plugSetEnabled(source->hasFlag(UValue::kValueEnabled));
    }
    prerolling->setValue(other.prerolling->getValue());
    startPosition = other.startPosition;
    displayedValue = other.displayedValue;
    relocateDeadline = other.relocateDeadline;
    // The idle step compares the displayed time with this one. Copied along with the deadline, it
    // keeps the copy from relocating to a position that the original has already gone to.
    lastRelocated->setTime(other.lastRelocated->getTime());
    windSpeed = other.windSpeed;
    fastWindFactor = other.fastWindFactor;
    windSpeedMode = other.windSpeedMode;
    zoomFactor = other.zoomFactor;
    startDeadline = other.startDeadline;
    startPendingOnMachine = other.startPendingOnMachine;
    stopDeadline = other.stopDeadline;
    projectTimeOffset = other.projectTimeOffset;
    timeOrigin = other.timeOrigin;
    barOffset = other.barOffset;
    detectedFrameRate = other.detectedFrameRate;
    playing = other.playing;
    recording = other.recording;
    windingForward = other.windingForward;
    windingBackward = other.windingBackward;
    windingByMachine = other.windingByMachine;
    prerollStartPending = other.prerollStartPending;
    recordPending = other.recordPending;
    oneButtonPunchOut = other.oneButtonPunchOut;
    dropOutFrames = other.dropOutFrames;
    lockFrames = other.lockFrames;
    inhibitMilliseconds = other.inhibitMilliseconds;
    // An atomic cannot be copied as a member, so its content is loaded and stored.
    timecodeFlags.store(other.timecodeFlags.load());
    deactivatePunchInOnStop = other.deactivatePunchInOnStop;
    stopAfterAutoPunchOut = other.stopAfterAutoPunchOut;
    returnToStartOnStop = other.returnToStartOnStop;
    stopPlaybackWhileWinding = other.stopPlaybackWhileWinding;
    projectLength = other.projectLength;
    upperBoundMirror.store(other.upperBoundMirror.load());
    // The setter, unlike an assignment, takes a reference for the copy; the destructor gives it
    // back.
    setMarkerProvider(other.markerProvider);
    // attachValues filled the mirrors from the defaults. Here they end up matching the copied
    // record lock, record and sync values.
    refreshMirrors();
}

// Creates the device's values, with the exception of the locate-marker menu, which
// getParameterValue makes on demand. Each is created with a reference that releaseValues gives
// back, so a new value also needs its place there or in the parameter table.
void TransportDevice::createValues() {
    // Without an engine the formats start from a default domain; activate later replaces the
    // domain of timeFormat and timeDomain with the engine's.
    const TTimeDomain format = engine() ? engine()->getTimeFormat() : TTimeDomain();
    start = new UValue;
    stop = new UValue;
    forward = new UValue;
    rewind = new UValue;
    fastForward = new UValue;
    fastRewind = new UValue;
    returnToZero = new UValue;
    gotoEnd = new UValue;
    gotoNextMarker = new UValue;
    gotoPrevMarker = new UValue;
    record = new UValue;
    oneButtonRecord = new UValue;
    nudgeUp = new UValue;
    nudgeDown = new UValue;
    stepBar = new UValue;
    stepBackBar = new UValue;
    punchIn = new UValue;
    punchOut = new UValue;
    cycle = new UValue;
    time = new TTimeValue(TTime(), false);
    // The proxy has nothing to show until attachValues gives it the main time as its target.
    time2 = new TTimeProxyValue(nullptr);
    displayTime = new TTimeValue(TTime(), false);
    punchInTime = new TTimeValue(TTime(), false);
    punchOutTime = new TTimeValue(TTime(), false);
    cycleLeftTime = new TTimeValue(TTime(), false);
    cycleRightTime = new TTimeValue(TTime(), false);
    preRoll = new TPrerollValue;
    postRoll = new TPrerollValue;
    timeFormat = new TTimeFormatValue(format);
    timeFormat2 = new TTimeFormatValue(format);
    timeDomain = new TTimeDomainValue(format);
    timeDomain2 = new TTimeDomainValue(format);
    swapTimeFormats = new UValue;
    signature = new TSignatureValue;
    syncActive = new UValue;
    message = new UStringValue;
    metronomeOn = new UValue;
    precountOn = new UValue;
    editMode = new UValue;
    usePreRoll = new UValue;
    usePostRoll = new UValue;
    recordLock = new UValue;
    audioRecordMode = newModeList(kAudioModes);
    midiRecordMode = newModeList(kMidiModes);
    midiCycleRecordMode = newModeList(kMidiCycleModes);
    midiRecordModesCombined = new UStringValue;
    recordFromLeftLocator = new UValue;
    // The range does the limiting for raiseMeter, which may hand in far larger sums.
    midiInActivity = new UIntValue(0, 127);
    midiOutActivity = new UIntValue(0, 127);
    markerButtonL = new UValue;
    markerButtonR = new UValue;
    for (UValue*& button : markerButtons) button = new UValue;
    markerWindow = new UValue;
    setCycleOnLocateMarker = new UValue;

    // The marker slots and the locator buttons below are not rows of the table, so their
    // controller and tag are set by hand. getParameterValue finds them again from the tag, and
    // releaseValues releases them separately.
    for (int32 i = 0; i < kMarkerSlotCount; ++i) {
        gotoMarker[i] = new UValue;
        gotoMarker[i]->setController(this, kTagGotoMarkerFirst + i, false);
        setMarkerButtons[i] = new UValue;
        setMarkerButtons[i]->setController(this, kTagSetMarkerFirst + i, false);
    }
    gotoLeftLocator = new UValue;
    gotoLeftLocator->setController(this, kTagGotoLeftLocator, false);
    gotoRightLocator = new UValue;
    gotoRightLocator->setController(this, kTagGotoRightLocator, false);
    setLeftLocator = new UValue;
    setLeftLocator->setController(this, kTagSetLeftLocator, false);
    setRightLocator = new UValue;
    setRightLocator->setController(this, kTagSetRightLocator, false);

    prerolling = new UValue;
    jogLeft = new UValue;
    jogRight = new UValue;
    shuttle = createShuttleValue();
    // The rest position is 500, the middle of the range, with room for both directions.
    // resetShuttle returns to the same number, so the two must change together.
    shuttlePosition = new UIntValue(0, 1000);
    shuttlePosition->setValue(500);
    shuttlePosition->setFlag(UValue::kAlwaysReportEditEnd, true);
    integerSwitch = new UIntValue(0, 1);
    integerSwitch->setValue(1);
    lastRelocated = new TTimeValue(TTime(), false);
    // There is a machine from the start, and setTransportMachine falls back to this one when given
    // null. That is why locate and onIdle use the pointer without a check.
    transportMachine = &TSoftwareMachine::instance();
}

// Gives the new values their starting state and links them to each other, to the controller and to
// the machine. Both constructors call it once, after createValues and after the tempo controller
// exists.
void TransportDevice::attachValues() {
    prerolling->setValue(0);
    recordLock->setValue(0);
    stop->setValue(1);
    time->setMax(projectLength);
    // This ties the value to timeFormat, as is done for the display and the locators below.
    // Because of that link releaseValues lets timeFormat go last.
    time->setFollowTransportFormat(true, timeFormat);
    // The end of a drag of the position is reported, so that playback continues from there.
    time->setFlag(UValue::kAlwaysReportEditEnd, true);
    time2->setTarget(time);
    time2->setDomain(timeFormat2->getDomain());
    displayTime->setMax(projectLength);
    displayTime->setFollowTransportFormat(true, timeFormat);
    // With this flag the end of an edit arrives in handleMessage as a message, where the displayed
    // time is handed on to the main time.
    displayTime->setFlag(UValue::kSendEditMessages, true);
    for (TTimeValue* value : {punchInTime, punchOutTime, cycleLeftTime, cycleRightTime})
        value->setFollowTransportFormat(true, timeFormat);
    message->setString(u"Offline");
    // The combined text is derived from the two MIDI mode lists, so it is empty until it is built
    // once here.
    rebuildCombinedRecordModes();
    attachAllParameters();
    // The roll times can only be edited while their switches are on; this brings the enabled state
    // in line with the switches from the beginning.
    preRoll->plugSetEnabled(usePreRoll->getValue() != 0);
    postRoll->plugSetEnabled(usePostRoll->getValue() != 0);
    transportMachine->attachShuttle(shuttle);

    // The answers the engine reads on its own threads follow these values at once.
    for (UValue* value : {recordLock, record, syncActive}) {
        // A deferred notification would leave the mirrors behind the values for a while. Sent at
        // once, the change runs through update into refreshMirrors before the setter returns.
        value->setImmediateNotification(true);
        value->addDependent(this);
    }
    refreshMirrors();
}

// Takes the device apart from the outside in: first the engine and the settings, then the global
// places, then the observers and the machine, and the values after those. Each step still finds
// the objects it needs.
TransportDevice::~TransportDevice() {
    // Must run while the values exist, since switching sync off and detaching the machine work on
    // them.
    if (started) deactivate();
    releasePreferences();
    // Each global place is cleared only if it names this device, so a copy or a further device
    // that goes away leaves the published one standing.
    if (theDevice == this) theDevice = nullptr;
    if (ITransportDevice::getDevice() == this) ITransportDevice::setDevice(nullptr);
    if (getGroupEditTimeSource() == this) setGroupEditTimeSource(nullptr);
    // Changes still waiting for delivery would otherwise reach a device that is gone. The false
    // argument asks for an existing handler without creating one at this late point.
    if (UpdateHandler* handler = UpdateHandler::instance(false)) handler->cancelDeferedChanges(this);
    for (UValue* value : {recordLock, record, syncActive}) value->removeDependent(this);
    // The proxy lets go of the main time before releaseValues releases it.
    time2->setTarget(nullptr);
    setMarkerProvider(nullptr);
    listeners.clear();
    valueProviders.clear();
    // The list holds a reference on each slave, which is given back before the list is emptied.
    for (CmObject* slave : slaves) slave->release();
    slaves.clear();
    // The machine can outlive the device, as the shared software machine does, so it must forget
    // the shuttle value before that is released.
    if (transportMachine) transportMachine->attachShuttle(nullptr);
    releaseValues();
    tempoController->release();
    delete controlPart;
    delete lookupPart;
    delete clockPart;
}

void TransportDevice::releaseValues() {
    // The followers go before the format values they observe.
    for (int32 i = 0; i < kParameterCount; ++i) {
        // The table covers most of the values; those outside it follow below, and each must be
        // released exactly once.
        UValue* value = rowValue(*this, i);
        if (value != timeFormat) value->release();
    }
    timeFormat->release();
    for (int32 i = 0; i < kMarkerSlotCount; ++i) {
        gotoMarker[i]->release();
        setMarkerButtons[i]->release();
    }
    for (UValue* value : {gotoLeftLocator, gotoRightLocator, setLeftLocator, setRightLocator, prerolling,
                          jogLeft, jogRight, shuttle, static_cast<UValue*>(shuttlePosition),
                          static_cast<UValue*>(integerSwitch), static_cast<UValue*>(lastRelocated)})
        value->release();
    // Null unless somebody has asked for the menu; the pointer is reset so that it does not name a
    // released value.
    if (locateMarkerMenu) locateMarkerMenu->release();
    locateMarkerMenu = nullptr;
}

// Null until a device exists. No reference is added, so the pointer is only good while the device
// lives.
TransportDevice* TransportDevice::getInstance() {
    return theDevice;
}

// Adds a reference for the caller, who has to release it. Since the part counts through the
// device, that reference keeps the whole device alive.
ITransportControl* TransportDevice::getTransportControl() {
    if (!theDevice) return nullptr;
    ITransportControl* control = theDevice->getControl();
    control->addRef();
    return control;
}

// Lends the part without a reference; getTransportControl is the variant that adds one.
ITransportControl* TransportDevice::getControl() const {
    return controlPart;
}

// Makes the device unless one exists already. Commands, preferences and settings are set up in
// either case, even if no studio took the device.
bool TransportDevice::startUp() {
    if (!theDevice) {
        // The constructor publishes the device itself, so theDevice needs no assignment here. If
        // the studio is missing or refuses, releasing the device runs the destructor, which takes
        // it out of its global places again.
        auto* device = new TransportDevice;
        PStudio* studio = PStudio::instance();
        // The studio takes over the reference; without one there is nothing to present.
        if (!studio || !studio->addDevice(device, kStudioFlags)) device->release();
    }
    registerCommands();
    registerPreferences();
    initialiseSettings();
    return true;
}

// Nothing to do at this point: the device takes itself apart in its destructor when the last
// reference goes.
bool TransportDevice::shutDown() {
    return true;
}

// Looked up at each call instead of being kept, so a replaced engine is noticed. The answer can be
// null, and callers have to check it.
TGTransport* TransportDevice::engine() {
    return TGTransport::getTransport();
}

// The clock for the deadlines of the idle step. Without an engine it stands at 0.0, so no deadline
// set to a later time ever passes.
double TransportDevice::systemTime() {
    TGTransport* transport = engine();
    return transport ? transport->getClockTime() : 0.0;
}

//------------------------------------------------------------------------------------------------
// Replaced operations of the bases

tresult TransportDevice::queryInterface(const TUID& iid, void** obj) {
    // Each branch below adds the reference on the device before handing out a part, because the
    // parts have no count of their own. An interface not listed here is left to the base class.
    if (!obj) return kInvalidArgument;
    if (iid == ITransportControl::iid) {
        addRef();
        *obj = static_cast<ITransportControl*>(controlPart);
        return kResultOk;
    }
    if (iid == ITransportValueLookup::iid) {
        addRef();
        *obj = static_cast<ITransportValueLookup*>(lookupPart);
        return kResultOk;
    }
    if (iid == ITransportPositionClock::iid) {
        addRef();
        *obj = static_cast<ITransportPositionClock*>(clockPart);
        return kResultOk;
    }
    if (iid == IController::iid) {
        addRef();
        *obj = static_cast<IController*>(&transportControllerPart);
        return kResultOk;
    }
    return PDevice::queryInterface(iid, obj);
}

int64 TransportDevice::getParameterInfo(int32 request, int32 tagOrIndex, const char8* name) {
    return queryParameterTable(parameterTable(), *this, request, tagOrIndex, name);
}

// The base class answers for its own parameters and the table; what follows are the values outside
// the table. For a marker slot the place in the array is the tag less the first tag of its group,
// so the first tag plus 2 is slot 2. The result is borrowed, and null for an unknown tag.
UValue* TransportDevice::getParameterValue(int32 tag) {
    if (UValue* value = PDevice::getParameterValue(tag)) return value;
    if (tag >= kTagGotoMarkerFirst && tag <= kTagGotoMarkerLast) return gotoMarker[tag - kTagGotoMarkerFirst];
    if (tag >= kTagSetMarkerFirst && tag <= kTagSetMarkerLast)
        return setMarkerButtons[tag - kTagSetMarkerFirst];
    switch (tag) {
    case kTagGotoLeftLocator:
        return gotoLeftLocator;
    case kTagGotoRightLocator:
        return gotoRightLocator;
    case kTagSetLeftLocator:
        return setLeftLocator;
    case kTagSetRightLocator:
        return setRightLocator;
    case kTagLocateMarkerMenu:
        // Made at the first request and kept until releaseValues, so later requests get the same
        // value.
        if (!locateMarkerMenu) {
            locateMarkerMenu = createLocateMarkerValue();
            locateMarkerMenu->setController(this, kTagLocateMarkerMenu, false);
        }
        return locateMarkerMenu;
    default:
        return nullptr;
    }
}

// Writes through the plug, so the change counts as an edit, as if the user had worked the control;
// locate presses stop this way. Unknown tags are ignored.
void TransportDevice::setParameterValue(int32 tag, int32 value) {
    // A domain is not set from a bare number here; setTimeDomainType does that and brings the time
    // format along.
    if (tag == kTagTimeDomain) return;
    if (UValue* target = getParameterValue(tag)) target->getPlug()->setValueEdited(value);
}

// Tells the transport's own values from those the base class handles for every device: write and
// read enable, the title and the preset choice. A null value, or one controlled by somebody else,
// is not its own.
bool TransportDevice::isOwnValue(UValue* value) const {
    if (!value || value->getController() != this) return false;
    const int32 tag = value->getTag();
    return tag != kTagWriteEnable && tag != kTagReadEnable && tag != kTagTitle && value != getPresetChoice();
}

// Sends changes of the transport's own values to handleParameterChange and leaves the rest to the
// base. A sender that is not a value becomes null in the cast, which isOwnValue turns down.
void TransportDevice::notify(CmObject* sender, int32 changeMessage) {
    if (changeMessage == UValue::kChanged) {
        UValue* value = UValue::cast(sender);
        if (isOwnValue(value)) {
            handleParameterChange(value);
            return;
        }
    }
    PDevice::notify(sender, changeMessage);
}

void TransportDevice::update(FUnknown* changed, int32 changeMessage) {
    // Both the present engine and the one taken at activation count here, since they can differ
    // when an engine is replaced. Without the null test a change from an unknown object would
    // match a missing engine.
    CmObject* object = castToCmObject(changed);
    if (object &&
        (object == static_cast<CmObject*>(engine()) || object == static_cast<CmObject*>(activeTransport))) {
        if (changeMessage == UValue::kDestroyed) {
            // An engine that goes away leaves nothing to drive.
            if (UpdateHandler* handler = UpdateHandler::instance(false))
                handler->removeDependent(changed, this);
            // From here on start, stop and locate find no engine and return early.
            if (object == static_cast<CmObject*>(activeTransport)) activeTransport = nullptr;
        } else if (changeMessage == UValue::kChanged && object == static_cast<CmObject*>(engine())) {
            onEngineChanged();
        }
        return;
    }
    // These three are observed only for their mirrors. Their meaning as parameters is handled in
    // notify, so the base class is not asked.
    if (object == recordLock || object == record || object == syncActive) {
        refreshMirrors();
        return;
    }
    PDevice::update(changed, changeMessage);
}

int32 TransportDevice::handleMessage(FMessage* msg) {
    // The result is 1 for a message handled here and 0 for one that was not; messages not
    // recognised go to the base class.
    if (!msg) return 0;
    if (msg->isMessage(IMainLoop::kIdleMessage)) {
        onIdle();
        return 1;
    }
    if (msg->isMessage(UValue::kEndEditMessage) &&
        castToCmObject(msg->getObject(UValue::kValueAttribute)) == displayTime) {
        // The end of a drag on the display is handed to the main time, which is the value that
        // moves the engine.
        time->setTime(displayTime->getTime());
        return 1;
    }
    if (msg->isMessage("DisplayMessage")) {
        // The receiving end of postDisplayMessage.
        message->setString(msg->getString("Text"));
        return 1;
    }
    // Both command messages take the same path. The flag separates carrying a command out from
    // only asking whether it could be, so the two answers cannot drift apart.
    if (msg->isMessage(GAction::kInterpretMessage)) return interpretCommand(msg, true);
    if (msg->isMessage(GAction::kCanInterpretMessage)) return interpretCommand(msg, false);
    // Runs the reaction for a value on demand, even if its content has not changed.
    if (msg->isMessage("UpdateValue")) {
        UValue* value = UValue::cast(castToCmObject(msg->getObject(UValue::kValueAttribute)));
        if (!value) return 0;
        handleParameterChange(value);
        return 1;
    }
    return PDevice::handleMessage(msg);
}

//------------------------------------------------------------------------------------------------
// Start-up and terminate

bool TransportDevice::activate() {
    PDevice::activate();
    // The base class is called each time, but the registrations below must happen only once, or
    // the device would be listed twice.
    if (started) return true;
    started = true;
    detectedFrameRate = -1;
    TGTransport* transport = engine();
    if (transport) {
        // deactivate undoes this by setting the reference clock to null.
        transport->createReferenceClock();
        // From now on changes of the engine reach update and thereby onEngineChanged.
        transport->addDependent(this);
    }
    if (IMainLoop* controller = IMainLoop::instance()) controller->addIdleListener(this);
    if (GCommandManager* manager = GCommandManager::instance()) manager->addCommandTarget(this);
    if (transport) {
        timeDomain->setDomain(transport->getTimeFormat());
        timeFormat->setDomain(transport->getTimeFormat());
    }
    // This opens the way for locate, requestStart and requestStop, which do nothing without an
    // active engine.
    activeTransport = transport;
    // Sync begins switched off; the settings read next may change that.
    syncActive->setValue(0);
    applySyncSettings();
    readSettings();
    return true;
}

bool TransportDevice::deactivate() {
    if (started) {
        // Cleared first, so that a second call, such as the one in the destructor, skips the whole
        // block.
        started = false;
        // Sync ends while the machine is still attached and the engine still observed.
        setSyncActive(false);
        syncSource = nullptr;
        TGTransport* transport = engine();
        activeTransport = transport;
        if (transportMachine) transportMachine->detach();
        if (GCommandManager* manager = GCommandManager::instance()) manager->removeCommandTarget(this);
        if (IMainLoop* controller = IMainLoop::instance()) controller->removeIdleListener(this);
        if (transport) {
            // The counterpart of the registration in activate, followed by the release of the
            // reference clock made there.
            transport->removeDependent(this);
            transport->setReferenceClock(nullptr);
        }
    }
    return PDevice::deactivate();
}

//------------------------------------------------------------------------------------------------
// The engine's view

TTime TransportDevice::getDisplayTime() {
    // The answer is in seconds, whatever format the display is using.
    return TTime(gSecondsDomain, displayTime->getSeconds());
}

void TransportDevice::resetAuxiliaryRecord() {
    // The engine asks it when recording is requested or starts: the pre-roll is over.
    prerolling->setValue(0);
}

// Announces a change without altering the value, so that displays read it again. Unknown tags are
// ignored.
void TransportDevice::refreshParameter(int32 tag) {
    if (UValue* value = getParameterValue(tag)) value->notifyChanged(UValue::kChanged);
}

void TransportDevice::setMarkerTrack(FUnknown* track) {
    // A null track, or one that offers no markers, leaves this null and so clears the present
    // provider.
    IMarkerProvider* provider = nullptr;
    if (track) {
        void* part = nullptr;
        if (track->queryInterface(IMarkerProvider::iid, &part) == kResultOk)
            provider = static_cast<IMarkerProvider*>(part);
    }
    setMarkerProvider(provider);
    // queryInterface added a reference and setMarkerProvider takes its own, so the one from the
    // query is given back here.
    if (provider) provider->release();
}

void TransportDevice::setProjectLength(const TTime& length) {
    // Lengths that are not finite, zero or negative leave everything as it was, and very long ones
    // are cut to the default range.
    double seconds = length.convertTo(gSecondsDomain);
    if (!std::isfinite(seconds) || seconds <= 0.0) return;
    seconds = std::min(seconds, TTimeValue::kDefaultRangeSeconds);
    // Keeps the requested length, while the bound below may be higher. With a length of 60 s and a
    // take standing at 75 s, the length is stored as 60 and the bound becomes 75.
    projectLength = seconds;
    // Under a running take the bound never drops below the engine position, not even for a
    // moment: lowering it first would clamp the shown positions back to the new length.
    TGTransport* transport = engine();
    if (transport && transport->isRecording())
        seconds =
            std::max(seconds, std::min(transport->getPositionSeconds(), TTimeValue::kDefaultRangeSeconds));
    applyUpperBound(seconds);
}

// The time and the display must share one bound, or one would be cut where the other is not. The
// mirror is read back from the value, so it holds the bound the value really accepted.
void TransportDevice::applyUpperBound(double seconds) {
    time->setMax(TTime(gSecondsDomain, seconds));
    displayTime->setMax(TTime(gSecondsDomain, seconds));
    upperBoundMirror.store(time->getMaxTime().convertTo(gSecondsDomain), std::memory_order_release);
}

// Only ever raises the bound, and only during a take: at a bound of 60 s and a position of 60.5 s
// the bound becomes 60.5 s. The default range stays the ceiling.
void TransportDevice::followRecordingBound() {
    TGTransport* transport = engine();
    if (!transport || !transport->isRecording()) return;
    const double position = transport->getPositionSeconds();
    if (position > getTimeMaximum().convertTo(gSecondsDomain))
        applyUpperBound(std::min(position, TTimeValue::kDefaultRangeSeconds));
}

UValue* TransportDevice::getTimeFormatValue() {
    return timeFormat;
}

// The offset as seen from the time origin, given in the domain of the offset.
TTime TransportDevice::getProjectTimeOffset() {
    return TTime(projectTimeOffset.domain, projectTimeOffset - timeOrigin);
}

void TransportDevice::refreshMirrors() {
    // Copies the switches into atomics, which other threads can read without touching the values.
    recordLockMirror.store(recordLock->getValue() != 0, std::memory_order_release);
    recordMirror.store(record->getValue() != 0, std::memory_order_release);
    syncMirror.store(syncActive->getValue() != 0, std::memory_order_release);
}

//------------------------------------------------------------------------------------------------
// Locate

void TransportDevice::locate(const TTime& t, int32) {
    // The transformer hears of the new position even if no engine is active and the rest is
    // skipped.
    TEternalToProjectTransformer::getGlobal()->notifyLocate(t);
    if (!activeTransport) return;
    // Drops a relocation still waiting from setDisplayTime, which would otherwise pull the
    // position away again a moment later.
    relocateDeadline = 0.0;
    bool stopPressed = false;
    const int32 mode = activeTransport->getMode();
    if (mode != TTransport::Realtime) {
        if (mode == kDeviceModeMachine) {
            // A machine that cannot locate ends the whole operation, so display and engine stay
            // together where they are.
            if (!transportMachine->canLocate()) return;
            // The machine is stopped before it is sent elsewhere; the flag lets locateTo know that
            // stop was pressed here.
            setParameterValue(kTagStop, 1);
            stopPressed = true;
        }
        // Engine and machine both give up following the old position before the new one is set.
        activeTransport->stopChase(true);
        transportMachine->stopChase(true);
    }
    time->setTime(t);
    // The change of `time` locates the engine, also when the value stood there already.
    handleParameterChange(time);
    // Takes the value back from the time instead of using the argument, because the time may have
    // been limited by its maximum. Asked for 90 s with a bound of 60 s, both show 60 s.
    displayTime->setTime(time->getTime());
    transportMachine->locateTo(t, stopPressed);
    resetShuttle();
}

// Brings the shuttle back to its middle and ends an edit in progress, so the next movement starts
// from rest.
void TransportDevice::resetShuttle() {
    shuttlePosition->setValue(500);
    shuttlePosition->setEditing(false);
    shuttle->setEditing(false);
}

//------------------------------------------------------------------------------------------------
// The engine changed

void TransportDevice::onEngineChanged() {
    TGTransport* transport = engine();
    if (!transport) return;
    // The idle step raises a negative display to zero, so -1 never equals a displayed value. The
    // next step is thus forced to report the position, even if it has not moved.
    displayedValue = -1.0;
    const bool runs = engineRuns(transport);
    // While the engine runs, the idle step moves the display; a stopped engine shows its position
    // from here.
    if (!runs) displayTime->setTime(TTime(gSecondsDomain, transport->getPositionSeconds()));
    cycle->setValue(transport->isCycleEnabled() && transport->getMode() != kDeviceModeFollowing);
    // Kept from before the update, because the punch-in rule below looks for the moment of
    // stopping, not for the stopped state.
    const bool wasPlaying = playing;
    playing = runs;
    recording = transport->isRecording();
    cycleLeftTime->setTime(transport->getLeftLocator());
    cycleRightTime->setTime(transport->getRightLocator());
    if (deactivatePunchInOnStop && wasPlaying && !playing && punchIn->getValue()) {
        // Both the value and the engine are switched off, so the next start does not punch in
        // again.
        punchIn->setValue(0);
        transport->setPunchIn(false);
    }

    // Musical displays redraw when the tempo or the bars may have moved under them, which a
    // constant tempo and signature never do.
    TTempoTrack* tempoMap = transport->getTempoTrack();
    TSignatureTrack* signatureMap = transport->getSignatureTrack();
    if ((tempoMap && !tempoMap->isConstant()) || (signatureMap && !signatureMap->isConstant())) {
        const TTimeDomain& format = transport->getTimeFormat();
        if (format.isMusical()) time->notifyChanged(UValue::kChanged);
        // Handing the proxy its target again makes it take the time afresh; it is left alone while
        // the musical display is locked.
        if (time2->getDomain().isMusical() && !transport->isMusicalDisplayLocked()) time2->setTarget(time);
    }

    showTempoAndSignatureAt(transport->getPosition());

    // The engine's musical domain may have been replaced. Formats that are musical move to the new
    // one, while those in seconds or frames stay as chosen.
    const TTimeDomain& musical = transport->getMusicalDomain();
    if (timeFormat2->getDomain().isMusical()) {
        timeFormat2->setDomain(musical);
        timeDomain2->setDomain(musical);
    }
    if (timeDomain->getDomain().isMusical()) timeDomain->setDomain(musical);
    if (timeFormat->getDomain().isMusical()) timeFormat->setDomain(musical);
    // After the formats are settled, the values that depend on them follow: the second time uses
    // the second format, and the roll times use the main domain.
    time2->setDomain(timeFormat2->getDomain());
    preRoll->setDomain(timeDomain->getDomain());
    postRoll->setDomain(timeDomain->getDomain());

    // Plans the end of a take that runs through the right locator. A take begun at or behind the
    // locator is left alone, and so is one in an active cycle, which never passes it for good.
    // With the locator at 20 s and a post-roll of 2 s in use, the stop is set at 22 s.
    if (recording && stopAfterAutoPunchOut && punchOut->getValue() && !transport->isCycleActive() &&
        startPosition < transport->getRightLocator()) {
        double stopTime = transport->getRightLocator().convertTo(gSecondsDomain);
        if (usePostRoll->getValue()) stopTime += postRoll->getSeconds();
        transport->setStopAt(stopTime, false);
    }
    // Comes last because it reads playing and recording, which were updated above.
    refreshTransportSwitches();
}

// Brings the lamps in line with the engine's state. While a start after a pre-roll or a record
// request is pending, its button keeps what the user pressed, since the engine does not report
// that state yet. The pending flags are dropped only after this check, once the engine has caught
// up.
void TransportDevice::refreshTransportSwitches() {
    TGTransport* transport = engine();
    // Following an outside time source does not count as playing here, so stop stays lit.
    const bool running = playing && !(transport && transport->getMode() == kDeviceModeFollowing);
    stop->setValue(running ? 0 : 1);
    if (!prerollStartPending) start->setValue(running ? 1 : 0);
    forward->setValue(windingForward);
    rewind->setValue(windingBackward);
    if (!recordPending) record->setValue(recording);
    if (recording) recordPending = false;
    if (playing) prerollStartPending = false;
}

void TransportDevice::showTempoAndSignatureAt(const TTime& position) {
    TGTransport* transport = engine();
    if (!transport) return;
    // The tempo track and the signature are looked up by musical position, so the time is
    // converted first.
    const double ticks = position.convertTo(transport->getMusicalDomain());
    tempoController->updateFromTempoTrack(transport->getTempoTrack(), ticks);
    int32 numerator = 0;
    // The ticks are limited to the range of int32 before the cast, because converting a larger
    // double is undefined. The numerator comes back through the second argument.
    const int32 denominator = transport->getSignatureAt(
        static_cast<int32>(std::clamp(ticks, -2147483648.0, 2147483647.0)), numerator);
    // A missing signature leaves the last one shown.
    if (denominator > 0 && numerator > 0) signature->setFraction(numerator, denominator);
}

//------------------------------------------------------------------------------------------------
// The idle step

void TransportDevice::onIdle() {
    TGTransport* transport = engine();
    const double now = systemTime();
    // Without an engine the mode reads as realtime, which keeps the machine branch from being
    // taken.
    const int32 mode = transport ? transport->getMode() : TTransport::Realtime;

    if (transport && mode == kDeviceModeMachine) {
        // The chain that starts here picks one source for the displayed position: a driven
        // machine, winding, the running engine, or a relocation that has come due.
        const double machinePosition = transportMachine->getMachinePosition();
        displayTime->setSeconds(machinePosition, false);
        startPosition = TTime(gSecondsDomain, machinePosition);
        // Once the machine has come to rest, the engine is stopped and placed where the machine
        // stands. Only then can a start that was waiting for it go ahead.
        if (transportMachine->isStopped()) {
            requestStop();
            locate(TTime(gSecondsDomain, machinePosition), kLocateUser);
            if (startPendingOnMachine) {
                // Cleared before the start is requested, so the request is made once and not at
                // each further step.
                startPendingOnMachine = false;
                requestStart();
            }
        }
    } else if (windingBackward) {
        if (displayTime->getTimeValue() != 0.0)
            displayTime->setSeconds(transportMachine->getMachinePosition(), false);
        else
            rewind->getPlug()->setValueEdited(0);
    } else if (windingForward) {
        displayTime->setSeconds(transportMachine->getMachinePosition(), false);
    } else if (transport && engineRuns(transport) && transport->isIdle()) {
        // A take past the bound raises it first, so the display follows the engine.
        followRecordingBound();
        // A position being dragged belongs to the user, so the engine does not overwrite it.
        if (!displayTime->isEditing() && !time->isEditing())
            displayTime->setTime(TTime(gSecondsDomain, transport->getPositionSeconds()));
    } else if (transport && !engineRuns(transport) && relocateDeadline != 0.0 && now > relocateDeadline) {
        // setDisplayTime set this deadline. Since each new call moves it on, a series of quick
        // changes leads to one locate after the last of them.
        relocateDeadline = 0.0;
        // Skips the locate if the position is the one relocated to last time.
        if (!(displayTime->getTime() == lastRelocated->getTime())) {
            locate(displayTime->getTime(), kLocateUser);
            lastRelocated->setTime(displayTime->getTime());
        }
    }

    if (startDeadline != 0.0 && now > startDeadline) {
        // Zero means that no deadline is set, so clearing it makes this a single action.
        startDeadline = 0.0;
        startPendingOnMachine = false;
        transportMachine->pause(false);
    }
    if (stopDeadline != 0.0 && now > stopDeadline) {
        stopDeadline = 0.0;
        transportMachine->pause(false);
    }

    // The display can come from a machine or from winding, which may report positions before zero.
    if (displayTime->getTimeValue() < 0.0) displayTime->setValue(0.0);

    // Playback ends at the upper bound; a take never does. Asked on every step, so playback
    // that starts at the bound (where the clamped display no longer moves) stops too.
    if (transport && engineRuns(transport) && !transport->isRecording() && transport->isIdle() &&
        getTimeMaximum().convertTo(gSecondsDomain) < transport->getPositionSeconds())
        requestStop();

    if (displayTime->getTimeValue() != displayedValue) {
        // Noted before anyone is told, so the same position is not reported again at the next
        // step.
        displayedValue = displayTime->getTimeValue();
        const double seconds = displayTime->getSeconds();
        time->setTime(TTime(gSecondsDomain, seconds));
        // Told from a copy, and only while still listed: a listener may let others go meanwhile.
        for (ITransportPositionListener* listener : std::vector<ITransportPositionListener*>(listeners))
            if (std::find(listeners.begin(), listeners.end(), listener) != listeners.end())
                listener->displayPositionChanged(seconds);
        showTempoAndSignatureAt(TTime(gSecondsDomain, seconds));
    }

    // Each idle step takes 3 off, so a full meter of 127 needs 43 steps to fall silent. The rise
    // happens in raiseMeter.
    for (UIntValue* meter : {midiInActivity, midiOutActivity})
        if (meter->getValue() > 0) meter->setValue(meter->getValue() - 3);

    // A detected frame rate that differs from the engine's is offered once. It is adopted if the
    // settings allow it and forgotten either way, until the sync reports one again.
    if (transport && detectedFrameRate > 0 && detectedFrameRate != transport->getFrameRateType()) {
        if (timecodeFlags.load() & kTimecodeAdoptsFrameRate) setFrameRate(detectedFrameRate);
        detectedFrameRate = -1;
    }
}

//------------------------------------------------------------------------------------------------
// The control interface

bool TransportDevice::requestStart() {
    // With no active engine there is nothing to start, and the request counts as fulfilled.
    if (!activeTransport) return true;
    // Presses the button through its plug, so the request takes the same path as a click. The
    // return value is the playing state as last reported by the engine.
    start->getPlug()->setValueEdited(1);
    return playing;
}

bool TransportDevice::requestStop() {
    if (!activeTransport) return true;
    // Taken before stop is pressed, because that may change it. The result is true if playback was
    // already off when the call came in.
    const bool wasPlaying = playing;
    // Winding moves the machine ahead of the display, so the last position is fetched before
    // winding ends.
    if (windingForward || windingBackward)
        displayTime->setSeconds(transportMachine->getMachinePosition(), false);
    start->setValue(0);
    stop->getPlug()->setValueEdited(1);
    // A stop also drops a delayed relocation, so the position stays where playback ended.
    relocateDeadline = 0.0;
    return !wasPlaying;
}

bool TransportDevice::setRecord(bool on) {
    // While recording starts from the left locator, a request to switch off is ignored; switching
    // on always goes through. The result does not tell the two apart.
    if (on || !recordFromLeftLocator->getValue()) record->getPlug()->setValueEdited(on ? 1 : 0);
    return true;
}

bool TransportDevice::isRecord() const {
    return record->getValue() != 0;
}

double TransportDevice::getPosition() const {
    return time->getSeconds();
}

double TransportDevice::getDisplayPosition() const {
    return displayTime->getSeconds();
}

void TransportDevice::setLocators(double left, double right) {
    setLocators(TTime(gSecondsDomain, left), TTime(gSecondsDomain, right), false);
}

double TransportDevice::getLeftLocator() const {
    return cycleLeftTime->getSeconds();
}

double TransportDevice::getRightLocator() const {
    return cycleRightTime->getSeconds();
}

void TransportDevice::setCycle(bool on) {
    // During a one-button take that punches out by itself the cycle cannot be switched on;
    // switching it off remains possible.
    if (oneButtonPunchOut && on) return;
    cycle->getPlug()->setValueEdited(on ? 1 : 0);
}

bool TransportDevice::isCycle() const {
    return cycle->getValue() != 0;
}

double TransportDevice::getPreRoll() const {
    return preRoll->getSeconds();
}

void TransportDevice::setPreRoll(double seconds) {
    preRoll->setSeconds(seconds, false);
}

bool TransportDevice::isPreRollOn() const {
    return usePreRoll->getValue() != 0;
}

void TransportDevice::setUsePreRoll(bool on) {
    usePreRoll->getPlug()->setValueEdited(on ? 1 : 0);
}

double TransportDevice::getPostRoll() const {
    return postRoll->getSeconds();
}

void TransportDevice::setPostRoll(double seconds) {
    postRoll->setSeconds(seconds, false);
}

bool TransportDevice::isPostRollOn() const {
    return usePostRoll->getValue() != 0;
}

void TransportDevice::setUsePostRoll(bool on) {
    usePostRoll->getPlug()->setValueEdited(on ? 1 : 0);
}

bool TransportDevice::isPunchIn() const {
    return punchIn->getValue() != 0;
}

void TransportDevice::setPunchIn(bool on) {
    punchIn->getPlug()->setValueEdited(on ? 1 : 0);
}

bool TransportDevice::isPunchOut() const {
    return punchOut->getValue() != 0;
}

void TransportDevice::setPunchOut(bool on) {
    punchOut->getPlug()->setValueEdited(on ? 1 : 0);
}

// The first match wins: the two special names, then the tempo controller, the device's own
// parameters, and last the added providers in the order they came. An added provider therefore
// cannot hide a name of the device. The value is borrowed.
UValue* TransportDevice::findValue(const char8* name) {
    if (!name) return nullptr;
    if (std::strcmp(name, "prerolling") == 0) return prerolling;
    if (std::strcmp(name, "locateMarkerMenu") == 0) return getParameterValue(kTagLocateMarkerMenu);
    if (UValue* value = tempoController->findValue(name)) return value;
    if (UValue* value = PDevice::findValue(name)) return value;
    for (ITransportValueLookup* provider : valueProviders)
        if (UValue* value = provider->findValue(name)) return value;
    return nullptr;
}

// Null and duplicates are ignored, so a listener hears each position once. The list holds no
// reference, which obliges a listener to remove itself before it goes.
void TransportDevice::addListener(ITransportPositionListener* listener) {
    if (listener && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

// Removing a listener that is not listed has no effect. It may be called from within a position
// callback, since the idle step walks a copy.
void TransportDevice::removeListener(ITransportPositionListener* listener) {
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

double TransportDevice::getEnginePosition() const {
    TGTransport* transport = engine();
    return transport ? transport->getPositionSeconds() : 0.0;
}

// Returns the engine's eternal time, or 0.0 without an engine.
double TransportDevice::getEngineStartPosition() const {
    TGTransport* transport = engine();
    return transport ? transport->getEternalTime() : 0.0;
}

double TransportDevice::getGroupEditTime() {
    return displayTime->getSeconds();
}

int32 TransportDevice::getModifiers() {
    IMainLoop* controller = IMainLoop::instance();
    return controller ? controller->getModifiers() : 0;
}

void TransportDevice::resetModifiers() {
    if (IMainLoop* controller = IMainLoop::instance()) controller->setModifiers(0);
}

//------------------------------------------------------------------------------------------------
// Direct operations

void TransportDevice::lock() {
    if (TGTransport* transport = engine()) transport->lock();
}

void TransportDevice::unlock() {
    if (TGTransport* transport = engine()) transport->unlock();
}

// Shows the new position at once and lets the idle step move a stopped engine after a short delay,
// so repeated steps do not cause a locate each. locate is the direct way without the delay.
void TransportDevice::setDisplayTime(const TTime& t) {
    TEternalToProjectTransformer::getGlobal()->notifyPosition(t);
    relocateDeadline = systemTime() + kRelocateDelay;
    displayTime->setTime(t);
}

// Like the listeners, providers are kept once each and without a reference; they must be removed
// before they go.
void TransportDevice::addValueProvider(ITransportValueLookup* provider) {
    if (provider && std::find(valueProviders.begin(), valueProviders.end(), provider) == valueProviders.end())
        valueProviders.push_back(provider);
}

void TransportDevice::removeValueProvider(ITransportValueLookup* provider) {
    valueProviders.erase(std::remove(valueProviders.begin(), valueProviders.end(), provider),
                         valueProviders.end());
}

bool TransportDevice::isEditMode() {
    return editMode->getValue() != 0;
}

TTime TransportDevice::getTime() const {
    return time->getTime();
}

TTime TransportDevice::getDisplayTimeValue() const {
    return displayTime->getTime();
}

TTime TransportDevice::getLeftLocatorTime() const {
    return cycleLeftTime->getTime();
}

TTime TransportDevice::getRightLocatorTime() const {
    return cycleRightTime->getTime();
}

TTime TransportDevice::getPreRollTime() const {
    return preRoll->getTime();
}

TTime TransportDevice::getPostRollTime() const {
    return postRoll->getTime();
}

TTime TransportDevice::getTimeMaximum() const {
    return time->getMaxTime();
}

int32 TransportDevice::getTimeDomainType() const {
    return timeDomain->getDomain().type;
}

// Takes the project offset off and folds a time past the end of the day back into it. If a day has
// 86400 units, 90000 becomes 3600. A domain without a day length is only shifted, and the returned
// day length tells the caller which case applied.
double TransportDevice::wrapTimecode(TTime& t) const {
    t -= projectTimeOffset;
    const double perDay = t.domain.getUnitsPerDay();
    if (perDay > 0.0 && t.value >= perDay) t.value = std::fmod(t.value, perDay);
    return perDay;
}

void TransportDevice::setProjectTimeOffset(const TTime& offset) {
    // An equal time in another domain still counts as a change.
    if (offset == projectTimeOffset && offset.domain.isSameAs(projectTimeOffset.domain)) return;
    timeFormat->notifyChanged(UValue::kChanged);
    projectTimeOffset = offset;
    // Sync is restarted so that it runs with the new offset.
    if (syncActive->getValue()) {
        setSyncActive(false);
        setSyncActive(true);
    }
}

// The times themselves are unchanged, but their shown text depends on the origin and the bar
// offset, so the time values in the table are asked to redraw.
void TransportDevice::refreshTimeValues() {
    for (int32 i = 0; i < kParameterCount; ++i) {
        UValue* value = rowValue(*this, i);
        if (TTimeValue::cast(value)) value->notifyChanged(UValue::kChanged);
    }
}

void TransportDevice::setTimeOrigin(const TTime& origin) {
    if (origin == timeOrigin) return;
    timeOrigin = origin;
    refreshTimeValues();
}

void TransportDevice::setBarOffset(int32 offset) {
    if (offset == barOffset) return;
    barOffset = offset;
    refreshTimeValues();
}

// Notes the rate for the idle step to act on. The result is true only if the same rate was
// reported last time, so one stray reading is not taken as confirmed.
bool TransportDevice::setDetectedFrameRate(int32 type) {
    const bool known = detectedFrameRate == type;
    detectedFrameRate = type;
    return known;
}

void TransportDevice::setTimeDomainType(int32 type) {
    // The domain comes first, because the format takes its new domain from it. Both reactions are
    // called directly, so they run even if a value already had the requested content.
    timeDomain->setDomainType(type);
    handleParameterChange(timeDomain);
    timeFormat->setDomain(timeDomain->getDomain());
    handleParameterChange(timeFormat);
}

void TransportDevice::setMarkerProvider(IMarkerProvider* provider) {
    if (provider == markerProvider) return;
    // The new provider is secured before the old one is released, as letting the old one go could
    // otherwise take the new one with it.
    if (provider) provider->addRef();
    IMarkerProvider* old = markerProvider;
    markerProvider = provider;
    if (old) old->release();
}

void TransportDevice::setTransportMachine(ITransportMachine* machine) {
    // Null selects the shared software machine, so the device is never without one.
    ITransportMachine* next = machine ? machine : &TSoftwareMachine::instance();
    // The old machine lets go of the shuttle before the new one gets it, so two machines never
    // drive the same value.
    if (transportMachine && transportMachine != next) transportMachine->attachShuttle(nullptr);
    transportMachine = next;
    transportMachine->attachShuttle(shuttle);
}

void TransportDevice::setZoomFactor(double z) {
    zoomFactor = z;
    // In mode 1 the winding speed follows the zoom but never drops below 4: a factor of 0.1 gives
    // 25, and 0.01 would give 2.5 and is raised to 4.
    if (windSpeedMode == 1) windSpeed = std::max(4.0, z * 250.0);
}

namespace {

// A level above the meter raises it by the level; the sum is taken wide, so a level near the
// int32 limit tops the meter out (at its range) instead of wrapping below zero.
void raiseMeter(UIntValue* meter, int32 level) {
    // With the meter at 40, a level of 30 changes nothing, a level of 60 gives 100, and a level of
    // 100 gives 140, which the range limits to 127.
    const int32 current = meter->getValue();
    if (level <= current) return;
    const int64 sum = int64(level) + current;
    meter->setValue(static_cast<int32>(std::min<int64>(sum, std::numeric_limits<int32>::max())));
}

} // namespace

void TransportDevice::noteMidiIn(int32 level) {
    raiseMeter(midiInActivity, level);
}

void TransportDevice::noteMidiOut(int32 level) {
    raiseMeter(midiOutActivity, level);
}

void TransportDevice::setTimeAndDisplay(const TTime& t) {
    time->setTime(t);
    displayTime->setTime(t);
}

void TransportDevice::setPrerolling(int32 on) {
    prerolling->setValue(on);
}

// Sends the text through the messenger to handleMessage, which puts it into the message value,
// instead of writing the value here. Null text becomes an empty one, and without a messenger the
// text is dropped.
void TransportDevice::postDisplayMessage(const char16* text) {
    FMessenger* messenger = FMessenger::instance();
    if (!messenger) return;
    auto* posted = new FMessage("DisplayMessage");
    posted->setString("Text", text ? text : u"");
    messenger->postMessage(static_cast<FObject*>(this), posted);
}

void TransportDevice::setTransportControlsEnabled(bool enabled) {
    for (UValue* value : {gotoNextMarker, gotoPrevMarker, start, stop, forward, rewind, record, cycle})
        value->plugSetEnabled(enabled);
}

int32 TransportDevice::getAudioRecordMode() const {
    return audioRecordMode->getValue();
}

// Joins the two chosen MIDI modes into one text, such as "A/B" for the modes A and B. It does not
// follow the lists by itself, so it must be called after either of them changes.
void TransportDevice::rebuildCombinedRecordModes() {
    String mode;
    String cycleMode;
    midiRecordMode->toString(mode);
    midiCycleRecordMode->toString(cycleMode);
    mode.append(u"/");
    mode.append(cycleMode);
    // Made wide first, because the 16-bit text is what goes into the value.
    mode.toWideString();
    midiRecordModesCombined->setString(mode.text16());
}

//------------------------------------------------------------------------------------------------
// Archive form

bool TransportDevice::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    // The version leads, and the fields follow in exactly the order in which load reads them.
    // Changing that order needs a new version number.
    stream->writeInt32(static_cast<int32>(kArchiveVersion1));
    bool ok = time->save(archive);
    // After a first failure the remaining parts are skipped, so nothing is written behind a broken
    // field.
    ok = ok && cycle->save(archive);
    ok = ok && cycleLeftTime->save(archive) && cycleRightTime->save(archive);
    ok = ok && punchIn->save(archive) && punchOut->save(archive);
    ok = ok && preRoll->save(archive) && postRoll->save(archive);
    for (UValue* value : {metronomeOn, syncActive, precountOn, usePreRoll, usePostRoll})
        ok = ok && value->save(archive);
    if (!ok) return false;
    // The results of these plain writes are not looked at one by one; the stream check at the end
    // covers them.
    stream->writeInt32(midiRecordMode->getValue());
    stream->writeInt32(midiCycleRecordMode->getValue());
    return archive.checkStream() == 0;
}

bool TransportDevice::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    int32 word = 0;
    if (!stream || !stream->readInt32(word)) return false;
    const uint32 version = static_cast<uint32>(word);
    // An unknown version is refused before anything is read, since its layout cannot be assumed.
    if (version != kArchiveVersion0 && version != kArchiveVersion1) return false;

    // Everything is read into scratch values first: a cut archive changes nothing.
    TTimeValue position(TTime(), true);
    TTimeValue left(TTime(), true);
    TTimeValue right(TTime(), true);
    TTimeValue pre(TTime(), true);
    TTimeValue post(TTime(), true);
    // These start at zero but are applied only if they were read: the ones for version 1 are used
    // under the same version test further down.
    int32 cycleOn = 0, punchInOn = 0, punchOutOn = 0, metronome = 0, sync = 0;
    int32 precount = 0, usePre = 0, usePost = 0, midiMode = 0, midiCycleMode = 0;
    // The position has to be read although it is not used, because the other fields stand behind
    // it. The switches, which were saved as values, are read back as plain numbers.
    bool ok = position.load(archive) && stream->readInt32(cycleOn) && left.load(archive) &&
              right.load(archive) && stream->readInt32(punchInOn) && stream->readInt32(punchOutOn) &&
              pre.load(archive) && post.load(archive) && stream->readInt32(metronome) &&
              stream->readInt32(sync);
    // An archive of version 0 ends after the sync switch. Precount, the roll switches and the MIDI
    // modes then keep what the device has now.
    if (ok && version == kArchiveVersion1)
        ok = stream->readInt32(precount) && stream->readInt32(usePre) && stream->readInt32(usePost) &&
             stream->readInt32(midiMode) && stream->readInt32(midiCycleMode);
    if (!ok) return false;

    // The stored position is not applied: a project opens where the transport stands.
    cycle->setValue(cycleOn);
    cycleLeftTime->setTime(left.getTime());
    cycleRightTime->setTime(right.getTime());
    punchIn->setValue(punchInOn);
    punchOut->setValue(punchOutOn);
    // Passed on in seconds, so the roll times keep their present domain and not the one they were
    // stored in.
    preRoll->setSeconds(pre.getSeconds(), false);
    postRoll->setSeconds(post.getSeconds(), false);
    metronomeOn->setValue(metronome);
    syncActive->setValue(sync);
    if (version == kArchiveVersion1) {
        precountOn->setValue(precount);
        usePreRoll->setValue(usePre);
        usePostRoll->setValue(usePost);
        midiRecordMode->setValue(midiMode);
        midiCycleRecordMode->setValue(midiCycleMode);
        // The combined text has to follow the two modes that were just loaded.
        rebuildCombinedRecordModes();
    }
    // Runs once after all values are in place, so the engine receives one consistent state.
    applyToEngine();
    return true;
}
