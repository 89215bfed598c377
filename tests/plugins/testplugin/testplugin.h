// The test plug-in module "testplugin.so": what tests know of it. It is written on the plug-in
// base classes alone and offers, behind one factory:
//   - "Test Gain", a stereo gain effect ("Audio Module Class", "Fx|Dynamics|Stereo", "PLUX 3.1")
//     with a separate controller class ("Component Controller Class"), and
//   - "Test Gain Single", the same effect whose processor object is also its own controller, and
//   - "Test Synth", an instrument ("Instrument|Synth") without audio inputs and with three
//     output busses, "Main" (stereo), "Aux 1" (stereo) and "Aux 2" (mono), each playing a known
//     signal (synthSample below), with an impulse at each note-on (kNoteOnImpulse); it shares
//     the gain effect's controller and state.
// Parameters: "Gain" (-60..+12 dB), "Mode" ("Clean", "Warm", "Hard") and "Bypass" (the bypass
// flag), in one unit whose program list holds three programs; one event input bus; an editor
// view that draws the gain as a bar into its X11 child window, where dragging the bar with the
// first button edits the gain (the edits reach the component handler from the view's own thread). Processor
// and controller exchange "TextMessage"s. Their states are versioned bytes with a length field; a foreign
// state is refused with 1. `process` allocates nothing, takes no lock and does no I/O: it reads the parameter
// queues, ramps gain changes over 64 samples and sets the output silence flags.
//
// The exported test hooks (extern "C", by the names below) make `initialize`, `setState` or
// `setupProcessing` fail, count the module's live objects and report the texts each side last
// received. Called from the test's main thread.
#pragma once

#include "sequencer/plugins/sdk/ipluxinterfaces.h"

namespace testplugin {

// {BBA6DB3D-CA14-49C6-BEA2-C7A465B8E5A7}
inline constexpr TUID kProcessorClass = makeTUID(0xBBA6DB3D, 0xCA1449C6, 0xBEA2C7A4, 0x65B8E5A7);
// {9472D0D6-38CA-4432-A019-C5CF28B52FF7}
inline constexpr TUID kControllerClass = makeTUID(0x9472D0D6, 0x38CA4432, 0xA019C5CF, 0x28B52FF7);
// {B4ABB1F2-3A0B-4757-97CF-624F5AD56D4E}
inline constexpr TUID kSingleClass = makeTUID(0xB4ABB1F2, 0x3A0B4757, 0x97CF624F, 0x5AD56D4E);

// {5C0F3A21-8E47-4B19-A6D2-39E1C07B44F8}
inline constexpr TUID kSynthClass = makeTUID(0x5C0F3A21, 0x8E474B19, 0xA6D239E1, 0xC07B44F8);

inline constexpr const char8* kModuleFileName = "testplugin.so";
inline constexpr const char8* kModuleFolder = "PLX3";
inline constexpr const char8* kProcessorName = "Test Gain";
inline constexpr const char8* kControllerName = "Test Gain Controller";
inline constexpr const char8* kSingleName = "Test Gain Single";
inline constexpr const char8* kAudioCategory = "Audio Module Class";
inline constexpr const char8* kControllerCategory = "Component Controller Class";
inline constexpr const char8* kSubCategories = "Fx|Dynamics|Stereo";
inline constexpr const char8* kSingleSubCategories = "Fx";
inline constexpr const char8* kSdkVersion = "PLUX 3.1";
inline constexpr const char8* kSynthName = "Test Synth";
inline constexpr const char8* kSynthSubCategories = "Instrument|Synth";
// The instrument's output busses: names and speaker masks (stereo 3, mono 0x80000).
inline constexpr int32 kSynthOutputs = 3;
inline constexpr const char16* kSynthBusNames[kSynthOutputs] = {u"Main", u"Aux 1", u"Aux 2"};
inline constexpr uint64 kSynthBusSpeakers[kSynthOutputs] = {3, 3, 0x80000};
// What the instrument plays: sample n (counted from its first processed block) of channel c of
// bus b; every bus and channel is told apart, and no two samples of a stretch of 4096 are equal.
constexpr float synthSample(int64 n, int32 bus, int32 channel) {
    return float((n & 4095) + 1) / 8192.f * float(bus + 1) * (channel ? -1.f : 1.f);
}

// What the instrument writes, in place of its signal, into every channel of its main bus at the
// sample offset of each note-on it is given (outside the signal's range).
inline constexpr float kNoteOnImpulse = 4.f;

enum ParameterIds : Plux::ParamID { kGainId = 0, kModeId = 1, kBypassId = 2, kProgramId = 3 };
inline constexpr double kMinGainDb = -60.;
inline constexpr double kMaxGainDb = 12.;
inline constexpr Plux::ProgramListID kProgramListId = 3;
inline constexpr int32 kRampSamples = 64;
// The gain of each program of the list, in dB: "Unity", "Half", "Quiet".
inline constexpr double kProgramGainsDb[3] = {0., -6.0206, -20.};

// The state: "TGst" (processor) or "TGct" (controller), version, payload length, payload; all
// little-endian 32-bit words but the gain (a double).
inline constexpr uint32 kProcessorStateTag = 0x74734754;  // "TGst"
inline constexpr uint32 kControllerStateTag = 0x74634754; // "TGct"
inline constexpr uint32 kStateVersion = 1;

// Normalized gain of a level in dB, and back.
constexpr double gainToNormalized(double db) {
    return (db - kMinGainDb) / (kMaxGainDb - kMinGainDb);
}

// Hook names and their types.
inline constexpr const char8* kFailHook = "TestPluginFail"; // void (const char* what, bool fail)
using FailHook = void (*)(const char8* what, bool fail);
inline constexpr const char8* kLiveObjectsHook = "TestPluginLiveObjects"; // int ()
using LiveObjectsHook = int (*)();
// const char* (int side): 0 the processor, 1 the controller; "" when nothing arrived.
inline constexpr const char8* kReceivedTextHook = "TestPluginReceivedText";
using ReceivedTextHook = const char8* (*)(int side);

} // namespace testplugin
