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

#include "sequencer/mixer/slots/apluginslot.h"

#include <vector>

class CmArchive;
class FStreamer;
class PLUXChannel;
class PluxProcessSynth;
class UMenuValue;

class ASynthSlot : public APluginSlot {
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
    // present, a channel record; the same for the outputs. A first pass reads the section before
    // the insert slot's record is loaded. Bounded by what the stream holds: every loop stops at
    // the first short read, nothing is allocated by a stored count, and a present channel record
    // ends its section, since this program has no instrument channel that reads one (the outputs
    // stay inactive). True when the insert slot loaded and the stream is in order.
    bool load(CmArchive& archive) override;
    // What the last binary load found: the channel-section version (-1 none) and the entries read
    // of the input and output lists (a present record ends a list).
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
    // Empties and refills the output menu; with rename the connected channels take the bus
    // names again, keeping a " (n)" ending.
    void rebuildOutputMenu(bool rename);
    UMenuValue* getActivateOutputValue() const { return activateOutputValue; }
    PluxProcessSynth* getOutputNode() const { return outputNode; }

private:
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
    // The channel lists of the binary form after the section version v.
    void readBinaryChannels(FStreamer& stream, int32 version);
    // "Output 1: Stereo, Output 2: ..." for the instrument's current outputs.
    String describeOutputs() const;

    UValue* freeze;
    UMenuValue* activateOutputValue;
    UValue* extractSound;
    PluxProcessSynth* outputNode = nullptr;
    // Indexed by output; each entry holds one reference.
    std::vector<PLUXChannel*> outputChannels;
    String midiTrackAnswer;
    BinarySection binarySection;
    uint32 outputMenuState = 0;
    bool choosingOutput = false;
};
