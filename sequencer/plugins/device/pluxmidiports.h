// The MIDI ports of a plug-in controller device, one for each event bus of the plug-in:
// `PluxMidiInput` for an event input bus, `PluxMidiOutput` for an event output bus. Both accept
// "midi". In this form a port knows its bus index, channel count, title and on state (off is the
// port flag kPortInactive), and an input its instrument marker and the edit controller it is
// bound to for its bus; neither delivers events yet.
//
// The device holds each port with one reference; a port points back at its device without one.
// Main thread only.
#pragma once

#include "sequencer/mixer/ports/pport.h"

class PluxEditController;

class PluxMidiInput : public PMultiInput {
public:
    CMOBJECT_CLASS(PluxMidiInput, PMultiInput)

    static constexpr const char8* kPortType = "midi";

    PluxMidiInput();
    PluxMidiInput(PDeviceNode* device, const char8* name, int32 busIndex, int32 channelCount);
    // The same bus and title; not bound (the copy's device binds it again).
    PluxMidiInput(const PluxMidiInput& other);
    ~PluxMidiInput() override;
    CmObject* clone() const override { return new PluxMidiInput(*this); }

    const char8* getPortType() override { return kPortType; }
    bool getIndex(int32& out) override;

    int32 getBusIndex() const { return busIndex; }
    int32 getChannelCount() const { return channelCount; }
    const String& getTitle() const { return title; }
    void setTitle(const String& text) { title = text; }
    bool isOn() const { return isActive(); }
    void setOn(bool on) { setFlag(kPortInactive, !on); }
    // Set for a port of an effect (not of an instrument).
    bool hasInstrumentMarker() const { return instrumentMarker; }
    void setInstrumentMarker(bool on) { instrumentMarker = on; }
    // Binds the port to the edit controller for its bus (a reference kept; null unbinds).
    void bindController(PluxEditController* controller, int32 index);
    PluxEditController* getBoundController() const { return controller; }
    // The plug-in changed its note expressions: the port takes its bound controller's
    // note-expression part again (none without one); the device then tells the desktop
    // "NoteExpressionChanged" with the port under "PPort". Its types are read with the
    // note-expression events. Not referenced: the bound controller keeps it.
    static constexpr const char8* kNoteExpressionChangedMessage = "NoteExpressionChanged";
    static constexpr const char8* kPortAttribute = "PPort";
    void reloadNoteExpressions();
    FUnknown* getNoteExpressionSource() const { return noteExpressionSource; }

private:
    String title;
    PluxEditController* controller = nullptr;
    FUnknown* noteExpressionSource = nullptr;
    int32 busIndex = 0;
    int32 channelCount = 0;
    bool instrumentMarker = false;
};

class PluxMidiOutput : public PMultiOutput {
public:
    CMOBJECT_CLASS(PluxMidiOutput, PMultiOutput)

    static constexpr const char8* kPortType = "midi";

    PluxMidiOutput();
    PluxMidiOutput(PDeviceNode* device, const char8* name, int32 busIndex, int32 channelCount);
    PluxMidiOutput(const PluxMidiOutput& other) = default;
    CmObject* clone() const override { return new PluxMidiOutput(*this); }

    const char8* getPortType() override { return kPortType; }
    bool getIndex(int32& out) override;

    int32 getBusIndex() const { return busIndex; }
    int32 getChannelCount() const { return channelCount; }
    const String& getTitle() const { return title; }
    void setTitle(const String& text) { title = text; }
    bool isOn() const { return isActive(); }
    void setOn(bool on) { setFlag(kPortInactive, !on); }

private:
    String title;
    int32 busIndex = 0;
    int32 channelCount = 0;
};
