// Placeholders for plug-ins that are not installed. A project or stored mixer data may name a
// plug-in class that no module offers; so that the plug-in still loads, keeps its place in the
// signal path and is saved again without losing its data, `registerMissingPluginClass` registers
// two compiled-in classes under the missing plug-in's own class id: a processor that passes audio
// through (silent for instruments) and keeps the component state bytes it is given byte for byte,
// and an edit controller without parameters or editor that keeps the controller state bytes. They
// go through the normal hosting path (`PluxAudioComponent`, `PluxEditController`); only the
// registry entry's sub-category text ("Missing|Fx", "Missing|Instrument") tells them apart.
//
// The placeholder controller class has one class id for every missing plug-in; it is registered
// once and reused by every later placeholder.
//
// Threads: registration and every call but `process` on the main thread; `process` on an audio
// thread, where it allocates nothing, takes no lock and does no I/O.
#pragma once

#include "sequencer/base/objects/fuid.h"
#include "sequencer/plugins/host/pluxaudiocomponent.h"
#include "sequencer/plugins/sdk/audioeffect.h"
#include "sequencer/plugins/sdk/editcontroller.h"

class FComponentRegistry;
class FMemoryStream;
class String;

namespace PluxPlaceholder {

// The sub-category texts that mark a placeholder's registry entry, and the marker they share.
inline constexpr const char8* kMissingInstrument = "Missing|Instrument";
inline constexpr const char8* kMissingEffect = "Missing|Fx";
inline constexpr const char16* kMissingMarker = u"Missing";
// The SDK version text that callers pass for classes of the older plug-in generation.
inline constexpr const char8* kOlderSdkVersion = "PLUX 2.x";
// The class id of the placeholder controller, the same for every missing plug-in.
// {0ADC3C15-1C20-423A-8B33-7CF9C47E695C}
inline constexpr TUID kControllerClass = makeTUID(0x0ADC3C15, 0x1C20423A, 0x8B337CF9, 0xC47E695C);
// The silence flags of an output the placeholder fills with silence.
inline constexpr uint64 kAllSilent = 0x7FFFFFFF;

// True when the description's sub-category text marks it as a placeholder.
bool isMissingClass(const FComponentDescription* description);

} // namespace PluxPlaceholder

// Registers the placeholder processor under classID (category "Audio Module Class", name, many
// instances) and, once, the placeholder controller; then marks the processor's description with
// "Missing|Instrument" or "Missing|Fx", gives it a registry number and, when sdkVersion is not
// null, that SDK version text. Always true. A class id under which a module's class is registered
// is left alone (no second entry, no marking). The registry defaults to the process-wide one.
bool registerMissingPluginClass(const String& name, const FUID& classID, bool isInstrument,
                                const char8* sdkVersion, FComponentRegistry* registry = nullptr);

namespace Plux {

// The processor that stands in for a missing plug-in. Its type test is that of `AudioEffect`.
class MissingPluginComponent : public AudioEffect, public IPluxEventBusNames {
public:
    PLUX_REFCOUNT
    tresult queryInterface(const TUID& iid, void** obj) override;

    explicit MissingPluginComponent(bool isInstrument);
    ~MissingPluginComponent() override;

    // Adds "Stereo In" and "Stereo Out" (stereo, main, active), then the effect's initialise.
    tresult initialize(FUnknown* context) override;
    // The first proposal replaces the audio busses with one "In"/"Out" bus per proposed
    // arrangement and answers 1, so that the host reads them back and proposes them again; later
    // proposals answer 0 exactly when they equal the busses' arrangements, in number and order.
    tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                               int32 numOuts) override;
    // Replaces the event busses with one 16-channel bus per name; 0.
    tresult setEventBusNames(int32 inCount, String128* inNames, int32 outCount, String128* outNames) override;
    // The bytes from the stream's position to its end are kept (replacing earlier ones) / written
    // back unchanged; 0, or invalid argument for a null stream.
    tresult setState(IPluxStream* stream) override;
    tresult getState(IPluxStream* stream) override;
    tresult setActive(bool state) override;
    tresult setProcessing(bool state) override;
    // Instruments: every output channel zero-filled and marked silent. Effects: output bus i
    // copies input bus i channel by channel (the rest zero-filled, silence flags untouched); an
    // output bus without an input bus is zero-filled and marked silent. Never fails.
    tresult process(ProcessData* data) override;

    bool isInstrumentPlaceholder() const { return isInstrument; }
    FMemoryStream& getStoredState() { return *storedState; }

private:
    FMemoryStream* storedState;
    bool isInstrument;
    bool bussesConfigured = false;
};

// The edit controller that stands in for a missing plug-in: no parameters, no editor. Its type
// test is that of `EditController`.
class MissingPluginController : public EditController {
public:
    MissingPluginController();
    ~MissingPluginController() override;

    // 0 without reading the stream.
    tresult setComponentState(IPluxStream* stream) override;
    // As the processor's: the controller's own bytes, kept and written back unchanged.
    tresult setState(IPluxStream* stream) override;
    tresult getState(IPluxStream* stream) override;
    IPluxPlugView* createView(const char8* name) override;

    FMemoryStream& getStoredState() { return *storedState; }

private:
    FMemoryStream* storedState;
};

} // namespace Plux
