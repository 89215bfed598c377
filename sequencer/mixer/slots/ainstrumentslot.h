// `ASynthSlot`: one slot of the mixer device's instrument rack ("PLUX Instruments"). It is an
// insert slot that holds an instrument plug-in and turns each of the instrument's audio output
// busses into a mixer channel on demand: an active output has an instrument channel fed by that
// output, an inactive one has none. The slot makes the instrument's output node (a
// `PluxProcessSynth` in the process root) when a device comes in, publishes "freeze" (4128),
// "activateOutput" (4129, the output menu) and "extractSound" (4130), names the channels after
// the busses (" (2)" and on for the second instrument of the same name in the rack), stores its
// output channels with the slot ("Output Channels") and reports once per restore, in the load
// report, when a stored channel does not fit the instrument's output.
//
// The channels come from the audio device (`PluxDeck::createChannel`, kind 7); the slot holds a
// reference to each connected channel, so a channel the mixer drops elsewhere stays valid until
// the slot lets it go. Loading an instrument through the user's choice activates output 0 only;
// a restore activates exactly the stored outputs. The question whether to create a MIDI track
// goes to a hook (`MidiTrackOffer`) that answers "no MIDI track kind" until MIDI tracks exist.
//
// In this product the edition gives no instrument slots ("kNumSynthFx" 0): nothing makes one.
//
// Main thread only. Every change of the output connections suspends the process root once and
// schedules its resume.
#pragma once

#include "sequencer/audio/graph/ifreezeexporters.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/mixer/slots/apluginslot.h"

#include <vector>

class CmArchive;
class FMessage;
class IApplicationSide;
class FStreamer;
class PLUXChannel;
class FNPath;
class PluxOpFreezePlayer;
class PluxProcessSynth;
class UMenuValue;

class ASynthSlot : public APluginSlot, public IInstrumentFreezeSource {
public:
    CMOBJECT_CLASS(ASynthSlot, APluginSlot)

    enum Tag : int32 {
        kTagFreeze = 4128,
        kTagActivateOutput = 4129,
        kTagExtractSound = 4130,
    };
    static constexpr const char8* kFreezeName = "freeze";
    static constexpr const char8* kActivateOutputName = "activateOutput";
    static constexpr const char8* kExtractSoundName = "extractSound";
    // The name the controller interface answers true for.
    static constexpr const char8* kIsSynthName = "isSynth";
    // The output menu's header entries.
    enum MenuTag : int32 { kActivateAllTag = -2, kDeactivateAllTag = -1 };
    static constexpr const char16* kActivateAllTitle = u"Activate All Outputs";
    static constexpr const char16* kDeactivateAllTitle = u"Deactivate All Outputs (except the first one)";
    static constexpr const char16* kDeactivateAllQuestion =
        u"Are you sure you want to deactivate all outputs (except the first one)?";
    static constexpr const char16* kDeactivateOneQuestion =
        u"Are you sure you want to deactivate the output \"%s\"?";
    static constexpr const char16* kDeactivateButton = u"Deactivate";
    static constexpr const char16* kCancelButton = u"Cancel";
    // The channel name of the second and later instrument of one name: bus name, occurrence + 1.
    static constexpr const char16* kOccurrenceName = u"%s (%d)";
    // Stored keys.
    static constexpr const char8* kOutputChannelsKey = "Output Channels";
    static constexpr const char8* kOutputIndexKey = "Output Index";
    static constexpr const char8* kOutputChannelKey = "Output Channel";
    // The load report's lines for a stored configuration that does not fit the instrument.
    static constexpr const char16* kMismatchText = u"This mixer configuration expected \"%s\" to have %s";
    static constexpr const char16* kMismatchCurrentText = u"     -> The instrument currently has %s";
    static constexpr const char16* kMismatchAdviceText =
        u"     -> Change the instrument configuration before reloading this setup without saving the "
        u"project.";
    static constexpr const char16* kMismatchRemovedText =
        u"     -> Non-matching mixer channels will be removed!";
    // One output in the configuration texts: 1-based number, arrangement name.
    static constexpr const char16* kOutputText = u"Output %d: %s, ";
    // The answer of the MIDI track hook while the program has no MIDI tracks.
    static constexpr const char16* kNoMidiTrackKind = u"no MIDI track kind";

    // What the slot asks after the user loaded an instrument (the question and the track belong
    // to the application); the installed hook, else the answer kNoMidiTrackKind.
    class MidiTrackOffer {
    public:
        // Offers a MIDI track for the device (modifiers of the choice); the answer text.
        virtual String offerMidiTrack(PDevice* device, int32 modifiers) = 0;

    protected:
        ~MidiTrackOffer() = default;
    };
    static MidiTrackOffer* setMidiTrackOffer(MidiTrackOffer* offer);
    // What the last load's offer answered.
    const String& getMidiTrackAnswer() const;

    explicit ASynthSlot(int32 index = 0);
    // Values and flags; no device, no channels, no output node.
    ASynthSlot(const ASynthSlot& other);
    ~ASynthSlot() override;

    CmObject* clone() const override { return new ASynthSlot(*this); }
    // freeze, activateOutput, extractSound, then the insert slot's table.
    int64 getParameterInfo(int32 request, int32 tagOrIndex, const char8* name) override;
    // A choice in the output menu.
    void notify(CmObject* sender, int32 message) override;
    // Every output deactivated, then the insert slot's reset.
    void reset() override;
    // See the class comment: outputs of an old device deactivated and its node dropped; a new
    // device gets its output node, the menu, and (outside a load) output 0.
    void setDevice(PDevice* newDevice, bool destroyPrevious) override;
    // "isSynth" true, then the insert slot's.
    bool getBool(const char8* name) override;
    // A device that sits in an instrument slot has context code 8.
    void updateChannelContext() override;
    // The device's title is "<name> <n>" (n the 1-based slot number).
    void setChannelName(const String& name) override;
    void onPluginLoaded() override;
    // An instrument is never part of a channel's insert chain.
    IChannelSlot::Kind getGraphKind() const override { return IChannelSlot::kOtherSlot; }

    bool storeAttributes(FAttributes& attributes) override;
    bool restoreWithMode(FAttributes& attributes, int32 mode) override;
    // The older binary form: the insert slot's record, then (when it holds a plug-in) an int16
    // channel-section version v and, when v is not 0, the instrument channels (v > 1: in a
    // size-prefixed block): int32 count of inputs, that many entries of int16 present and, when
    // present, a channel record; the same for the outputs. A first pass keeps the arrangements
    // the records name (the stored input and output arrangements) before the insert slot's record
    // is loaded; the second pass makes a channel for every present output, which takes its
    // record's arrangement and is connected when it fits the output (else removed, and the
    // mismatch reported once). Bounded by what the stream holds: every loop stops at the first
    // short read or record that does not read, nothing is allocated by a stored count. True when
    // the insert slot loaded and the stream is in order.
    bool load(CmArchive& archive) override;
    // What the last binary load found: the channel-section version (-1 none), the entries read
    // of the input and output lists, and whether a record did not read (it ends the section).
    struct BinarySection {
        int32 version = -1;
        int32 inputEntries = 0;
        int32 outputEntries = 0;
        bool unreadRecord = false;
    };
    const BinarySection& getBinarySection() const { return binarySection; }

    // --- outputs ---

    // The number of the instrument's audio outputs (0 without an output node).
    int32 countOutputs() const;
    // A new channel for output i connected, named and checked; false when the mixer made none.
    bool activateOutput(int32 index);
    // Output i's channel disconnected and removed from the mixer.
    void deactivateOutput(int32 index);
    // A new instrument channel from the audio device (borrowed: the mixer holds it), or null.
    PLUXChannel* createOutputChannel(int32 index);
    // Hands "CreateAutomation" with "DeviceNode" = node to the application at once (the
    // application makes the node's automation).
    void announceChannel(PDeviceNode* node);
    static constexpr const char8* kCreateAutomationMessage = "CreateAutomation";
    static constexpr const char8* kDeviceNodeKey = "DeviceNode";
    // The channel's title and node name from bus i's name, its input arrangement from output i's.
    void nameOutputChannel(int32 index, PLUXChannel* channel);
    // Connects a stored channel when its input arrangement fits output i; else the channel is
    // removed from the mixer. Appends "Output <i+1>: <arrangement>, " to report either way.
    bool connectOutput(int32 index, PLUXChannel* channel, String& report);
    // The four load report lines.
    void reportConfigurationMismatch(const String& expected);
    PLUXChannel* outputChannel(int32 index) const;
    void collectOutputChannels(std::vector<PLUXChannel*>& list) const;
    bool isOutputChannel(const PLUXChannel* channel) const;
    // Racks ask it: one of the outputs is connected to the channel.
    bool ownsOutputChannel(const PLUXChannel* channel) const { return isOutputChannel(channel); }
    void setOutputEntryChecked(int32 index, bool checked);
    // An output channel's solo changed (the instrument channel tells its slot): unless a solo
    // change is being carried through the mixer, every MIDI input of the instrument hears
    // "SoloOn" or "SoloOff"; switching off while another output channel of the slot is still
    // soloed tells nothing.
    void soloChanged(PLUXChannel* channel, bool on);
    static constexpr const char8* kSoloOnMessage = "SoloOn";
    static constexpr const char8* kSoloOffMessage = "SoloOff";
    // Empties and refills the output menu; with rename the connected channels take the bus
    // names again, keeping a " (n)" ending.
    void rebuildOutputMenu(bool rename);
    UMenuValue* getActivateOutputValue() const { return activateOutputValue; }
    PluxProcessSynth* getOutputNode() const { return outputNode; }
    // The arrangements the last binary load's channel records named (empty without records).
    const std::vector<ASpeakerArrangement>& getStoredOutputArrangements() const {
        return storedOutputArrangements;
    }
    const std::vector<ASpeakerArrangement>& getStoredInputArrangements() const {
        return storedInputArrangements;
    }

    // --- freeze ---

    // Bits of the options word of freezeInstrument.
    enum FreezeOption : uint32 {
        kKeepFreezeFiles = 0x1,
        kUnloadInFreeze = 0x2,
        kFreezeChannels = 0x4,
        kFreezeInteractive = 0x80000000u,
    };
    static constexpr const char8* kFreezeChannelMessage = "FreezeChannel";
    static constexpr const char8* kFreezeInstrumentMessage = "FreezeInstrument";
    static constexpr const char8* kKeepFreezeFilesKey = "keepFreezeFiles";
    static constexpr const char8* kUnloadInFreezeKey = "unloadInFreeze";
    static constexpr const char8* kFreezeChannelKey = "freezeChannel";
    static constexpr const char8* kMaxTailKey = "maxTail";
    static constexpr const char8* kOptionsKey = "options";
    // The settings group that keeps the dialog's values.
    static constexpr const char8* kFreezeSettings = "Freeze";
    // What the application is asked for the folder and the range, and its answer's keys.
    static constexpr const char8* kGetFreezeParamsMessage = "GetFreezeParams";
    static constexpr const char8* kDeviceKey = "Device";
    static constexpr const char8* kPathKey = "Path";
    static constexpr const char8* kStartKey = "Start";
    static constexpr const char8* kEndKey = "End";
    static constexpr const char8* kFreezePlayersKey = "Freeze Players";
    static constexpr const char8* kFreezeIndexKey = "Freeze Index";
    static constexpr const char8* kFreezePlayerKey = "Freeze Player";
    static constexpr const char16* kFreezePlayerName = u"synth freeze player %d";
    static constexpr double kDefaultTail = 5.;
    static constexpr int32 kMaxTailSeconds = 60;
    static constexpr const char16* kInactiveText = u"You cannot freeze an inactive instrument!";
    static constexpr const char16* kNotConnectedText =
        u"Instrument is not connected. Freeze is not possible.";
    static constexpr const char16* kNoAudioQuestion =
        u"Instrument doesn't send any audio to the application!\nDo you want to continue?";
    static constexpr const char16* kContinueButton = u"Continue";
    static constexpr const char16* kCpuOverloadText = u"A CPU overload occurred during freezing!";
    static constexpr const char16* kDiskOverloadText = u"A disk overload occurred during freezing!";
    static constexpr const char16* kUnfreezeQuestion =
        u"Are you sure you want to unfreeze the instrument?\nThe freeze files will be deleted.";
    static constexpr const char16* kUnfreezeButton = u"Unfreeze";
    static constexpr const char16* kKeepFilesButton = u"Keep freeze files";
    static constexpr const char16* kMissingFreezeFileText =
        u"The cache file for frozen instrument \"%s\" could not be found. The instrument will be unfrozen.";

    // The freeze options dialog, which the window side installs: it shows "options" (0 the
    // instrument, 1 its channels too), "unloadInFreeze" and "maxTail" (0 … 60 s) and answers
    // false when the user cancels. Without one an interactive freeze takes the values as they are.
    class FreezeOptionsDialog {
    public:
        virtual bool run(int32& options, bool& unloadInFreeze, int32& maxTail) = 0;

    protected:
        ~FreezeOptionsDialog() = default;
    };
    static FreezeOptionsDialog* setFreezeOptionsDialog(FreezeOptionsDialog* dialog);
    // The application the slot asks for the freeze folder and range (tests install theirs); null:
    // the running application (`IApplicationSide::instance`). Answers the one it replaces.
    static IApplicationSide* setApplicationSide(IApplicationSide* side);

    // Freezes (on) or unfreezes the instrument; see the source for the questions and refusals.
    // maxTail below 0 asks for the default tail of 5 seconds. Answers whether the instrument is
    // frozen afterwards, false for every refusal.
    bool freezeInstrument(bool on, double maxTail, uint32 options);
    // Installs (frozen) or removes the freeze players as the outputs' sources, with the insert
    // slot's frozen state; one engine suspension.
    void applyFrozenState(bool frozen, bool releaseResources, bool keepOnState);
    // Every player out of the output node and released (its file deleted when marked); not frozen.
    void clearFreezePlayers();
    // After a load: the players whose outputs have channels open their files in the application's
    // freeze folder; a missing file unfreezes the instrument with one load report line.
    bool verifyFreeze();
    bool isInstrumentFrozen() const { return frozen; }
    int32 countFreezePlayers() const { return static_cast<int32>(freezePlayers.size()); }
    PluxOpFreezePlayer* getFreezePlayer(int32 index) const;
    // Whether the player's file goes with the player when it is released.
    bool isFreezeFileMarkedForDeletion(int32 index) const;

    // The freeze messages; others go to the insert slot.
    int32 handleMessage(FMessage* message) override;
    // Kind 1: "freeze" follows, and the effect choice and the output menus are disabled while frozen.
    void setFreezeLock(bool on, int32 kind) override;

    // IInstrumentFreezeSource: what the instrument exporter asks.
    int32 countFreezeOutputs() override { return countOutputs(); }
    const ASpeakerArrangement* getFreezeOutputArrangement(int32 index) override;
    PluxOpFreezePlayer* createFreezePlayer(int32 index, AudioStream* file) override;

protected:
    // 0: an instrument keeps the arrangements of its own busses. Giving it the channel's would
    // reset its output bus 0, which cuts the wire the output node took from it.
    int32 channelCount() override { return 0; }

private:
    // The application's freeze folder and range; false when no freeze is possible.
    bool askFreezeParams(PDevice* portDevice, FNPath*& folder, double& start, double& end);
    bool freezeOn(double maxTail, uint32 options);
    bool freezeOff(uint32 options);
    void storeFreezePlayers(FAttributes& attributes);
    bool restoreFreezePlayers(FAttributes& attributes);
    void releaseFreezePlayer(int32 index);

    // Connects channel to output i (node, device bus, menu entry); one reference kept.
    void attachChannel(int32 index, PLUXChannel* channel);
    // Disconnects output i and answers its channel with the slot's reference, or null.
    PLUXChannel* detachChannel(int32 index);
    void makeOutputNode();
    void dropOutputNode();
    void deactivateAllOutputs();
    void onOutputChosen(int32 tag);
    void refreshHeaderEntry();
    // Instruments of the same title in the rack's slots before this one. Device node names are
    // unique per instance ("<class id>-<n>"), so the title is what tells two of one kind.
    int32 titleOccurrence();
    // The bus name of output i; false when the device gives none.
    bool busName(int32 index, String& name);
    // The channel lists of the binary form after the section version v. The first pass keeps
    // the records' arrangements in the stored lists; the second connects the outputs' channels
    // (mismatches appended to report).
    void readBinaryChannels(CmArchive& archive, int32 version, bool firstPass, String& report,
                            bool& mismatch);
    // "Output 1: Stereo, Output 2: ..." for the instrument's current outputs.
    String describeOutputs() const;

    UValue* freeze;
    // Indexed by output; each entry holds one reference, or null.
    std::vector<PluxOpFreezePlayer*> freezePlayers;
    std::vector<bool> deleteMarks;
    bool frozen = false;
    UMenuValue* activateOutputValue;
    UValue* extractSound;
    PluxProcessSynth* outputNode = nullptr;
    // Indexed by output; each entry holds one reference.
    std::vector<PLUXChannel*> outputChannels;
    String midiTrackAnswer;
    BinarySection binarySection;
    // The arrangements the binary form's channel records name, inputs and outputs (first pass).
    std::vector<ASpeakerArrangement> storedInputArrangements;
    std::vector<ASpeakerArrangement> storedOutputArrangements;
    bool arrangementsStored = false;
    uint32 outputMenuState = 0;
    bool choosingOutput = false;
    // Set while the slot sets "freeze" itself.
    bool settingFreeze = false;
};
