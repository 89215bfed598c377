// The test plug-in module "testlegacy.so": a plug-in of the older generation as a wrapper hosts it,
// written on the plug-in base classes alone, beside "Test Gain". Behind one factory:
//   - "Test Legacy", a stereo level effect ("Audio Module Class", "Fx|Wrapped") with a separate
//     controller class, whose controller answers the wrapped-plug-in interface, so the host sees a
//     plug-in that keeps its sounds in the program list "FXPL".
// Parameters "Level" and "Tone" belong to the current program of three ("Warm Pad", "Bright Lead",
// "Deep Bass"). The processor offers the program data of "FXPL": one program as an older program
// file of parameters (kProgramParams, see below); it takes such a file for a program (-1: the current
// one), and an older bank of parameter programs as its state. Its own state: "TLst", version,
// current program, then each program {28-byte name, float level, float tone}, little-endian.
// `process` allocates nothing, takes no lock and does no I/O: it scales the input by the level.
//
// The module reads older files with its own small reader (big-endian; the layout the host's
// import checks): it refuses anything but parameter programs and banks of them.
#pragma once

#include "sequencer/plugins/sdk/ipluxinterfaces.h"

namespace testlegacy {

// {5C1F0E8A-77B2-4E61-9D4C-2A0B6E3F91D7}
inline constexpr TUID kProcessorClass = makeTUID(0x5C1F0E8A, 0x77B24E61, 0x9D4C2A0B, 0x6E3F91D7);
// {A4E2B913-0C6D-4F5A-8B71-D39E04C2F6A8}
inline constexpr TUID kControllerClass = makeTUID(0xA4E2B913, 0x0C6D4F5A, 0x8B71D39E, 0x04C2F6A8);
// The interface a wrapped plug-in's controller answers (presence only); the host's test for it is
// PluxEditController::kLegacyProgramIid, which the tests compare with this one.
inline constexpr TUID kWrappedInterface = makeTUID(0xE90FC54F, 0x76F24235, 0x8AF8BD15, 0x68C663D6);

inline constexpr const char8* kModuleFileName = "testlegacy.so";
inline constexpr const char8* kProcessorName = "Test Legacy";
inline constexpr const char8* kControllerName = "Test Legacy Controller";
inline constexpr const char8* kAudioCategory = "Audio Module Class";
inline constexpr const char8* kControllerCategory = "Component Controller Class";
inline constexpr const char8* kSubCategories = "Fx|Wrapped";
inline constexpr const char8* kVendor = "Marrick Live Tests";

// The program list of a wrapped plug-in: the four characters "FXPL".
inline constexpr int32 kProgramListId = 0x4658504C;
enum ParameterIds : Plux::ParamID { kLevelId = 0, kToneId = 1, kProgramId = 2 };
inline constexpr int32 kProgramCount = 3;
inline constexpr const char8* kProgramNames[kProgramCount] = {"Warm Pad", "Bright Lead", "Deep Bass"};
inline constexpr float kProgramLevels[kProgramCount] = {0.8f, 0.5f, 0.25f};
inline constexpr float kProgramTones[kProgramCount] = {0.2f, 0.9f, 0.1f};
// The plug-in id its older files carry.
inline constexpr int32 kOlderPluginId = 0x544C6763; // "TLgc"

// The older files: "CcnK", byte size, kind, version, plug-in id, plug-in version, count.
inline constexpr uint32 kChunkMagic = 0x43636E4B;    // "CcnK"
inline constexpr uint32 kProgramParams = 0x4678436B; // "FxCk"
inline constexpr uint32 kBankParams = 0x4678426B;    // "FxBk"
inline constexpr int32 kOlderNameSize = 28;

// The own state.
inline constexpr uint32 kStateTag = 0x74734C54; // "TLst"
inline constexpr uint32 kStateVersion = 1;
inline constexpr int32 kStateProgramSize = kOlderNameSize + 8;
inline constexpr int32 kStateSize = 12 + kProgramCount * kStateProgramSize;

} // namespace testlegacy
