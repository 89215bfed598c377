// `RLAudioPortHandler`: the live product's bus set-up. The user does not route busses: the handler
// derives the mixer's device busses from the active audio ports of the audio system (one mono
// input bus per capture port, one mono output bus per playback port and one stereo main output)
// and wires the n-th audio track to the n-th input and output bus.
//
// Output modes: in multitrack mode ("MultiTrackMode") every mono output bus drives its port and
// the stereo main output drives nothing; in stereo mode ("StereoMode") the mono output busses
// drive nothing and the stereo main output drives the pair of adjacent playback ports that begins
// at the stored start index. Mode and start index are kept as the attributes "mode" and
// "stereoOutStartIndex" in the application's default settings.
//
// The handler also holds the track operations of the default set-up: one mono audio track per
// mono input bus for a new project, adding tracks, and bringing a project back to that set-up as
// one undoable step ("Restore Default Setup"), asking first when tracks that hold events would go.
//
// A take in progress is never disturbed: while the audio device records, a bus rebuild (posted by
// a port change or asked for directly) waits until the take has ended, and mode changes and port
// switches are refused.
//
// Every rebuild runs with realtime processing suspended and the mixer's rebuilding flag set; both
// are restored on every path out.
//
// Each track's first send goes to the stereo main output through the send's own calls
// (`ASendSlot::setTargetBus`, `setActive`): values the program sets are no edits and would never
// reach the send.
//
// One process-wide instance (`instance`), released with the other singletons at exit. Main thread
// only; port changes reach it as posted "UpdateBusses" messages, at most one queued.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/mixer/ports/pportregistry.h"
#include "sequencer/ui/values/ivalueplug.h"

#include <vector>

class FAttributes;
class FMessage;
class IString;
class MAudioTrackEvent;
class MMacroCommand;
class MRoot;
class PLUXChannel;
class PLUXMixerDevice;
class PPort;
class PluxOpBus;
class String;

// Shows "Not Connected" for a routing value that selects no bus; a value that selects a bus keeps
// its own text (the converter answers "not implemented" for it).
class RLBusNameRepresentation : public CmObject, public IValueTextConverter {
public:
    FOBJECT_TYPE(RLBusNameRepresentation, CmObject)

    static constexpr const char8* kNotConnected = "Not Connected";

    // The value holds the converter by pointer; the object's own interfaces are CmObject's.
    tresult queryInterface(const TUID& iid, void** obj) override {
        return CmObject::queryInterface(iid, obj);
    }
    uint32 addRef() override { return CmObject::addRef(); }
    uint32 release() override { return CmObject::release(); }

    tresult toText(IValuePlug* value, IString* out) override;
    tresult fromText(IValuePlug* value, const char16* text, int32 reserved = 0) override;
};

// The output mode as other components read and switch it, through the class factory.
class IRLOutputMode : public FUnknown {
public:
    // {A19A8F54-98C1-47F4-B42C-642F725C7C54}
    static constexpr TUID iid = makeTUID(0xA19A8F54, 0x98C147F4, 0xB42C642F, 0x725C7C54);
    // Creating this class id answers the handler's mode interface (one reference), making the
    // handler first when there is none.
    // {F9BCE66F-000B-4F25-9479-71504FFF25CC}
    static constexpr TUID kClassId = makeTUID(0xF9BCE66F, 0x000B4F25, 0x94797150, 0x4FFF25CC);

    // Writes "StereoMode" or "MultiTrackMode"; kInvalidArgument without a receiver.
    virtual tresult getModeName(IString* receiver) = 0;
    // Exactly "StereoMode" or "MultiTrackMode" (else kInvalidArgument); kResultFalse while the
    // audio device records (nothing changes then).
    virtual tresult setModeByName(const char8* text) = 0;

protected:
    ~IRLOutputMode() = default;
};

// What the handler shows the user while it works. The default shows the busy cursor and the
// notifications through the window system; tests and the windowless start install their own.
class IRLPortHandlerUI {
public:
    virtual ~IRLPortHandlerUI() = default;
    // Answers whether the busy cursor was shown before.
    virtual bool setBusyCursor(bool on) = 0;
    virtual void showNotification(const String& text, int32 durationMs) = 0;
    // The progress of a long track set-up: begin with a title and a range, step, change the text,
    // end. The default shows nothing until the progress window exists.
    virtual void beginProgress(const String& title, int32 range) = 0;
    virtual void setProgress(int32 value) = 0;
    virtual void setProgressText(const String& text) = 0;
    virtual void endProgress() = 0;
};

class RLAudioPortHandler : public CmObject, public IPortRegistryListener {
public:
    CMOBJECT_CLASS(RLAudioPortHandler, CmObject)

    enum Mode : int32 { kMultiTrackMode = 0, kStereoMode = 1 };
    static constexpr const char8* kMultiTrackModeName = "MultiTrackMode";
    static constexpr const char8* kStereoModeName = "StereoMode";
    static constexpr const char8* kModeKey = "mode";
    static constexpr const char8* kStereoOutStartKey = "stereoOutStartIndex";
    // The change message of the handler (deferred after a rebuild, at once after a mode change).
    static constexpr int32 kChanged = 1;
    // The message a port change posts.
    static constexpr const char8* kUpdateBussesMessage = "UpdateBusses";
    // Dispatch cycles a rebuild asked for during a take waits before it looks again.
    static constexpr int32 kRecordingRetryCycles = 20;

    // Texts of the track operations.
    static constexpr const char8* kMatchingText =
        "Track-to-port mapping and track number already correspond to the default settings.";
    static constexpr const char8* kDataLossQuestion =
        "This will remove tracks that contain data!\nDo you want to continue?";
    static constexpr const char8* kRemoveButton = "Remove";
    static constexpr const char8* kCancelButton = "Cancel";
    static constexpr const char8* kUndoTitle = "Restore Default Setup";
    static constexpr const char8* kTracksRemovedText = "%d Tracks Removed";
    static constexpr const char8* kTracksAddedText = "%d Tracks Added";
    static constexpr const char8* kTrackNameFormat = "Track %03d";
    static constexpr const char8* kCreatingTracksText = "Creating Tracks...";
    static constexpr const char8* kUpdatingEngineText = "Updating Audio Engine...";
    static constexpr const char8* kStereoBusName = "Stereo";
    static constexpr int32 kMatchingNotificationMs = 5000;
    static constexpr int32 kCountNotificationMs = 2000;
    // createDefaultTracks shows its progress from this many tracks on.
    static constexpr int32 kProgressFromTracks = 101;
    // The component category and name tracks are made by.
    static constexpr const char8* kTrackClassCategory = "Track Class";
    static constexpr const char8* kAudioTrackClass = "audio";

    // The process-wide handler; with create it is made on first use (none once the singletons are
    // being released). No reference added.
    static RLAudioPortHandler* instance(bool create = true);
    // The start-up step after the devices opened ("RLPortSetup", level 100): the handler listens
    // to the port registry, rebuilds the busses (forced), the engine restarts and the pending
    // resumes are carried out. Always true.
    static bool runPortSetup();

    // Whether the audio device records at the moment: the device's own state unless a query is
    // installed (null restores the device's).
    using RecordingQuery = bool (*)();
    static void setRecordingQuery(RecordingQuery query);
    static bool isRecording();

    // The user-interface side (not owned; null restores the default).
    static void setUI(IRLPortHandlerUI* ui);
    static IRLPortHandlerUI& getUI();

    RLAudioPortHandler();
    RLAudioPortHandler(const RLAudioPortHandler&) = delete;
    RLAudioPortHandler& operator=(const RLAudioPortHandler&) = delete;
    // Stops listening, cancels its posted messages, releases the name representation.
    ~RLAudioPortHandler() override;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return CmObject::addRef(); }
    uint32 release() override { return CmObject::release(); }

    // "mode" and "stereoOutStartIndex".
    bool storeAttributes(FAttributes& attributes) override;
    // Any "mode" text but "StereoMode" gives multitrack; a missing start index keeps the current.
    bool restoreAttributes(FAttributes& attributes) override;
    // "UpdateBusses" runs updateBusses(false) and answers 1; the rest goes to the base.
    int32 handleMessage(FMessage* message) override;
    // The one instance is not copied.
    CmObject* clone() const override { return nullptr; }

    // --- output mode ---
    int32 getMode() const { return mode; }
    // A new mode is stored, the busses are rebuilt (forced) and the change is told at once. False,
    // with nothing changed, for the current mode, an unknown mode or while the device records.
    bool setMode(int32 newMode);
    int32 getStereoOutStartIndex() const { return stereoOutStartIndex; }
    static const char8* modeName(int32 mode);

    // --- bus set-up ---
    // Rebuilds the device busses from the active system audio ports and rewires the tracks.
    // Nothing without port registry or mixer. While the device records, the rebuild is posted to
    // run once the take has ended, and false is answered.
    bool updateBusses(bool force);
    // Every audio channel i records from the i-th mono input bus and plays to the i-th mono output
    // bus (0, shown as "Not Connected", beyond the busses); a first send slot goes to the main
    // output. Nothing without audio channels or while the device records.
    void assignTrackBusses(bool force);
    // The recorder busses of the input channels with a mono input, and the mix busses of the
    // output channels with a mono output, in mixer order.
    std::vector<PluxOpBus*> collectMonoInputBusses() const;
    std::vector<PluxOpBus*> collectMonoOutputBusses() const;
    // Switches a port on or off in the port setup (a port switched off loses its connections and
    // is hidden); in stereo mode an output port chooses the stereo pair instead.
    // The caller rebuilds the busses afterwards. False for no port and while the device records.
    bool setPortUsed(PPort* port, bool use);
    // Listens to the port registry (on) or stops (off); nothing when unchanged.
    void setPortListening(bool on);
    bool isPortListening() const { return listening; }

    // The system audio ports (type "audio", subtype "system") of the port registry in registry
    // order: capture ports to inputs, playback ports to outputs; activeOnly leaves out the ports
    // switched off in the port setup (hidden there).
    static void collectSystemPorts(std::vector<PPort*>& inputs, std::vector<PPort*>& outputs,
                                   bool activeOnly);
    // A port of that kind: the ones whose changes the handler and the port matrix follow.
    static bool isSystemAudioPort(IPort* port);

    // --- tracks of the default set-up ---
    // Brings the project's audio tracks back to one mono track per mono input bus as one undoable
    // step; asks before tracks that hold events go (mono or not), then rewires the channels.
    // Answers whether anything was performed.
    bool adjustTrackCount(MRoot* project);
    // count new mono audio tracks named "Track %03d" from firstNumber + 1 on (negative: the
    // mixer's audio channel count), appended to the project's track list: into macro when given,
    // else inserted at once. Answers how many were made.
    int32 addAudioTracks(MRoot* project, int32 count, int32 firstNumber, MMacroCommand* macro,
                         bool withProgress);
    // One mono audio track per mono input bus on a new project, not undoable; the project stays
    // unmodified. The tracks' channels are then put onto their busses (assignTrackBusses).
    int32 createDefaultTracks(MRoot* project);
    bool tracksMatchBusses(MRoot* project) const;
    int32 countMonoAudioTracks(MRoot* project) const;
    // The project's audio tracks in project order.
    static std::vector<MAudioTrackEvent*> collectAudioTracks(MRoot* project);
    // The channels a track plays and records: its mixer channel's input width, else what the track
    // asked for, else its connection's speaker arrangement, else 2.
    static int32 channelCountOf(MAudioTrackEvent* track);

    // Registers the track class "audio" (a mono-capable audio track on the multitrack device)
    // unless the registry knows one. True when it is registered afterwards.
    static bool registerAudioTrackClass();

    // --- IPortRegistryListener ---
    // A change of the set of system audio ports posts one "UpdateBusses".
    void portChanged(IPort* port, int32 code) override;

private:
    class ModePart final : public IRLOutputMode {
    public:
        explicit ModePart(RLAudioPortHandler* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return owner->queryInterface(iid, obj);
        }
        uint32 addRef() override { return owner->addRef(); }
        uint32 release() override { return owner->release(); }
        tresult getModeName(IString* receiver) override;
        tresult setModeByName(const char8* text) override;

    private:
        RLAudioPortHandler* owner;
    };

    // Posts one "UpdateBusses" that waits kRecordingRetryCycles dispatch cycles.
    void postDeferredUpdate(int32 delay);
    RLBusNameRepresentation* getNameRepresentation();
    // The steps of updateBusses inside the suspension.
    void rebuildInputs(PLUXMixerDevice& mixer, const std::vector<PPort*>& in);
    void rebuildOutputs(PLUXMixerDevice& mixer, const std::vector<PPort*>& out);
    static void nameChannel(PLUXChannel& channel, const String& name);

    int32 mode = kMultiTrackMode;
    int32 stereoOutStartIndex = 0;
    bool listening = false;
    RLBusNameRepresentation* names = nullptr;
    ModePart modePart{this};
};
