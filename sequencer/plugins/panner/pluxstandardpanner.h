// The program's own panner, a plug-in class pair compiled into the program and registered in the
// component registry like an installed plug-in: the processor `Plux::StandardPanner` ("Standard
// Panner", or "Panner" in an edition with "SURROUND") and its edit controller
// `Plux::StandardPannerController` ("Standard Panner Controller").
//
// The processor pans a mono input onto a stereo output, balances or re-pans a stereo input (dual,
// combined, balance), folds stereo or more channels to mono and copies other layouts through,
// under five pan laws and with click-free gain ramps. Its state is 20 bytes, little-endian: float
// pan, float pan2, int32 pan law, int32 stereo mode, int32 bypass.
//
// `process` runs on a realtime thread and allocates, locks and waits for nothing; everything else
// runs on the main thread. The start-up procedures "PluxPlugPanner" and "PluxPlugCtrlerPanner"
// (level 50) register the two classes in the process-wide registry.
#pragma once

#include "sequencer/audio/dsp/dspkernel.h"
#include "sequencer/plugins/sdk/audioeffect.h"
#include "sequencer/plugins/sdk/editcontroller.h"

class FComponentRegistry;

namespace Plux {

// Pan laws, stereo modes and processing kinds of the panner.
enum PanLaw : int32 { kLawMinus6 = 0, kLawMinus3 = 1, kLaw0 = 2, kLawMinus4_5 = 3, kLawEqualPower = 4 };
enum StereoMode : int32 { kStereoDual = 0, kStereoCombined = 1, kStereoBalance = 2 };
enum PannerKind : int32 {
    kKindDual = 0,
    kKindCombined = 1,
    kKindBalance = 2,
    kKindNothing = 3,
    kKindMonoToStereo = 4,
    kKindMonoCopy = 6,
    kKindChannelCopy = 7,
    kKindStereoToMono = 8,
    kKindAverageToMono = 9,
};

// The stored state. A stream that ends early leaves 0 in what is missing.
struct PannerState {
    float pan = 0.5f;
    float pan2 = 0.5f;
    int32 panLaw = kLawMinus3;
    int32 stereoMode = kStereoBalance;
    int32 bypass = 0;
};

struct StandardPannerIds {
    // {44E1149E-DB3E-4387-BDD8-27FEA3A39EE7} and {FE7B3549-EBAC-4FF1-A855-5C08DC035649}.
    static constexpr TUID kProcessorClass = makeTUID(0x44E1149E, 0xDB3E4387, 0xBDD827FE, 0xA3A39EE7);
    static constexpr TUID kControllerClass = makeTUID(0xFE7B3549, 0xEBAC4FF1, 0xA8555C08, 0xDC035649);
    static constexpr const char16* kProcessorName = u"Standard Panner";
    static constexpr const char16* kSurroundProcessorName = u"Panner";
    static constexpr const char16* kControllerName = u"Standard Panner Controller";
    static constexpr const char8* kSubCategories = "Spatial";
    static constexpr const char8* kVersion = "1.0.0.0";
    static constexpr const char8* kSdkVersion = "PLUX 3.5.1";
    static constexpr const char8* kProcessorProcedure = "PluxPlugPanner";
    static constexpr const char8* kControllerProcedure = "PluxPlugCtrlerPanner";
    // Parameter ids.
    static constexpr ParamID kPanId = 0;
    static constexpr ParamID kPan2Id = 3;
    static constexpr ParamID kPanLawId = 13;
    static constexpr ParamID kBypassId = 100;
    static constexpr ParamID kStereoModeId = 101;
    static constexpr int32 kStateSize = 20;
    // The silence flags of an output that the panner reports silent.
    static constexpr uint64 kSilentFlags = 0x7FFFF;
};

// The stored state through a stream, with the correction applied on every read: unless the
// edition has "ONLY_STEREO_BALANCE", a dual or combined stereo mode becomes balance at the centre.
// A pan that is not a number reads as the centre and is kept within 0..1, a pan law outside the
// five as "-3dB" and a stereo mode outside the three as balance. False for a null stream.
bool readPannerState(IPluxStream* stream, PannerState& state);
bool writePannerState(IPluxStream* stream, const PannerState& state);

// The law gains (left, right) of pan position x for a kind and a pan law.
void pannerLawGains(int32 kind, int32 panLaw, float x, float& gainL, float& gainR);
// The processing kind of a = input channels, b = output channels.
int32 pannerKind(int32 inputChannels, int32 outputChannels, int32 stereoMode);

class StandardPanner : public AudioEffect {
public:
    StandardPanner();
    ~StandardPanner() override;

    tresult queryInterface(const TUID& iid, void** obj) override;

    tresult initialize(FUnknown* context) override;
    tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                               int32 numOuts) override;
    tresult setupProcessing(ProcessSetup* setup) override;
    tresult setProcessing(bool state) override;
    tresult setActive(bool state) override;
    tresult setState(IPluxStream* stream) override;
    tresult getState(IPluxStream* stream) override;
    uint32 getLatencySamples() override { return 0; }
    uint32 getTailSamples() override { return 0; }
    // Realtime.
    tresult process(ProcessData* data) override;

    int32 getKind() const { return kind; }
    int32 getRampLength() const { return rampLength; }
    const PannerState& getPannerState() const { return state; }
    // The gains reached at the end of the last block: first input left, right, second input left,
    // right.
    void getReachedGains(float gains[4]) const;

private:
    void recomputeKind();
    void readParameterChanges(IPluxParameterChanges* changes);
    void processStereoPair(int32 n, const float* inL, const float* inR, float* outL, float* outR);

    PannerState state;
    int32 kind = kKindNothing;
    int32 rampLength = 440;
    double rampFactor = 1.0 / 440;
    float gainL1 = 0.5f, gainR1 = 0.5f, gainL2 = 0.5f, gainR2 = 0.5f;
    bool activatePending = false;
    // The ramp under way: samples left, steps per sample and the gains it goes to.
    int32 rampLeft = 0;
    float rampSteps[4] = {};
    float rampTargets[4] = {};
    DspBufferKernel bufferKernel;
};

class StandardPannerController : public EditController {
public:
    tresult initialize(FUnknown* context) override;
    tresult setComponentState(IPluxStream* stream) override;
};

// Registers the class in the registry (the process-wide one by default); false when it cannot.
bool registerStandardPanner(FComponentRegistry* registry = nullptr);
bool registerStandardPannerController(FComponentRegistry* registry = nullptr);

// Pan texts: "C", "L", "R", "L%d", "R%d"; parsing always succeeds ("l30" is 0.35).
void formatPannerPosition(ParamValue value, String128 text);
ParamValue parsePannerPosition(const char16* text);

} // namespace Plux
