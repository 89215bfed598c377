// The plug-in boundary: every interface through which the program and plug-in modules talk, with
// its id, base and operations in slot order, and the plain records passed across by pointer.
//
// Modules are built separately, so slot order, argument order, record layout and ids are fixed
// parts of the interface: each interface is one pure-virtual class whose declaration order is its
// slot order after the three `FUnknown` slots, each record carries static_asserts on its size and
// offsets, ids keep the GUID memory order, 16-bit texts are `char16` (UTF-16) and results are the
// int32 codes of ftypes.h (0 ok or "yes", 1 false or refused, not implemented, no interface,
// invalid argument, unexpected). A call into a plug-in counts as accepted when it returns ok or not
// implemented (`isAccepted`). The header and those it includes are declarations only: a plug-in
// module compiles them together with the base classes of this folder and links nothing of the
// program. Which thread calls an operation is said with each interface.
#pragma once

#include "sequencer/foundation/modules/ipluginfactory.h"
#include "sequencer/foundation/modules/ipluginview.h"
#include "sequencer/foundation/streams/ipluxstream.h"

#include <cstddef>

class IPluxParameterChanges;
class IPluxEventList;

namespace Plux {

// Media types and bus directions.
enum MediaType : int32 { kAudio = 0, kEvent = 1 };
enum BusDirection : int32 { kInput = 0, kOutput = 1 };
// Bus types and bus flags.
enum BusType : int32 { kMain = 0, kAux = 1 };
enum BusFlags : uint32 { kDefaultActive = 1 };
// Sample size codes of the processing set-up and the process data.
enum SampleSize : int32 { kSample32 = 0, kSample64 = 1 };

// A speaker arrangement: one bit per speaker; its channel count is the number of set bits.
using SpeakerArrangement = uint64;
using ParamID = uint32;
// A normalized parameter value, 0.0 .. 1.0.
using ParamValue = double;
using UnitID = int32;
using ProgramListID = int32;
// A fixed text buffer of 128 UTF-16 units that the callee fills and always terminates.
using String128 = char16[128];
inline constexpr int32 kString128Units = 128;

// True for the answers with which a plug-in accepts a call: ok, or not implemented.
constexpr bool isAccepted(tresult result) {
    return result == kResultOk || result == kNotImplemented;
}

struct BusInfo {
    int32 mediaType;
    int32 direction;
    int32 channelCount;
    String128 name;
    int32 busType;
    uint32 flags;
};
static_assert(sizeof(BusInfo) == 276);
static_assert(offsetof(BusInfo, channelCount) == 8 && offsetof(BusInfo, name) == 12);
static_assert(offsetof(BusInfo, busType) == 268 && offsetof(BusInfo, flags) == 272);

struct ProcessSetup {
    int32 processMode;
    int32 symbolicSampleSize;
    int32 maxSamplesPerBlock;
    double sampleRate;
};
static_assert(sizeof(ProcessSetup) == 24);
static_assert(offsetof(ProcessSetup, maxSamplesPerBlock) == 8 && offsetof(ProcessSetup, sampleRate) == 16);

struct ParameterInfo {
    // Flags of the parameters of this system: automatable, shown as a list, the program-change
    // parameter of a unit (a program list's parameter carries all three), the bypass switch.
    enum Flags : int32 {
        kCanAutomate = 1 << 0,
        kIsList = 1 << 3,
        kIsProgramChange = 1 << 15,
        kIsBypass = 1 << 16,
    };
    ParamID id;
    String128 title;
    String128 shortTitle;
    String128 units;
    // 0 continuous, n > 0 n + 1 discrete values, -1 in an empty string list.
    int32 stepCount;
    ParamValue defaultNormalizedValue;
    UnitID unitId;
    int32 flags;
};
static_assert(sizeof(ParameterInfo) == 792);
static_assert(offsetof(ParameterInfo, title) == 4 && offsetof(ParameterInfo, shortTitle) == 260);
static_assert(offsetof(ParameterInfo, units) == 516 && offsetof(ParameterInfo, stepCount) == 772);
static_assert(offsetof(ParameterInfo, defaultNormalizedValue) == 776 &&
              offsetof(ParameterInfo, unitId) == 784);
static_assert(offsetof(ParameterInfo, flags) == 788);

// The unit every parameter belongs to unless it names another, and "no program list".
inline constexpr UnitID kRootUnitId = 0;
inline constexpr UnitID kNoParentUnitId = -1;
inline constexpr ProgramListID kNoProgramListId = -1;

struct UnitInfo {
    UnitID id;
    UnitID parentUnitId;
    String128 name;
    ProgramListID programListId;
};
static_assert(sizeof(UnitInfo) == 268);
static_assert(offsetof(UnitInfo, name) == 8 && offsetof(UnitInfo, programListId) == 264);

struct ProgramListInfo {
    ProgramListID id;
    String128 name;
    int32 programCount;
};
static_assert(sizeof(ProgramListInfo) == 264);
static_assert(offsetof(ProgramListInfo, name) == 4 && offsetof(ProgramListInfo, programCount) == 260);

// One audio bus in a process call: its channel count, which channels are silent (bit n = channel
// n), and one sample buffer per channel (32- or 64-bit samples as the process data says).
struct AudioBusBuffers {
    int32 numChannels;
    uint64 silenceFlags;
    union {
        float** channelBuffers32;
        double** channelBuffers64;
    };
};
static_assert(sizeof(AudioBusBuffers) == 24);
static_assert(offsetof(AudioBusBuffers, silenceFlags) == 8 &&
              offsetof(AudioBusBuffers, channelBuffers32) == 16);

// The host's process context record; its layout belongs to the host side.
struct ProcessContext;

// What a processor's `process` reads: filled by the host before each call.
struct ProcessData {
    int32 processMode;
    int32 symbolicSampleSize;
    int32 numSamples;
    int32 numInputs;
    int32 numOutputs;
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    IPluxParameterChanges* inputParameterChanges;
    IPluxParameterChanges* outputParameterChanges;
    IPluxEventList* inputEvents;
    IPluxEventList* outputEvents;
    ProcessContext* processContext;
};
static_assert(sizeof(ProcessData) == 80);
static_assert(offsetof(ProcessData, numOutputs) == 16 && offsetof(ProcessData, inputs) == 24);
static_assert(offsetof(ProcessData, outputs) == 32 && offsetof(ProcessData, inputParameterChanges) == 40);
static_assert(offsetof(ProcessData, outputParameterChanges) == 48 &&
              offsetof(ProcessData, inputEvents) == 56);
static_assert(offsetof(ProcessData, outputEvents) == 64 && offsetof(ProcessData, processContext) == 72);

// One plug-in event (48 bytes): the header, then a payload whose layout depends on the type.
struct Event {
    int32 busIndex;
    int32 sampleOffset;
    double position;
    uint16 flags;
    uint16 type;
    int32 unused;
    alignas(8) uint8 payload[24];
};
static_assert(sizeof(Event) == 48);
static_assert(offsetof(Event, flags) == 16 && offsetof(Event, type) == 18 && offsetof(Event, payload) == 24);

} // namespace Plux

// The processing half of a plug-in. Main thread, except as the host keeps calls apart.
class IPluxComponent : public IPluginBase {
public:
    // {E831FF31-F2D5-4301-928E-BBEE25697802}
    static constexpr TUID iid = makeTUID(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);

    // The class id of the matching edit controller, 16 bytes.
    virtual tresult getControllerClassId(TUID* classId) = 0;
    // Called by the controller device with a mode other than -1; the system's components answer
    // not implemented.
    virtual tresult setMode(int32 mode) = 0;
    virtual int32 getBusCount(int32 mediaType, int32 direction) = 0;
    virtual tresult getBusInfo(int32 mediaType, int32 direction, int32 index, Plux::BusInfo* info) = 0;
    // Not called by the host; the system's components answer not implemented.
    virtual tresult reservedSlot9(void* in, void* out) = 0;
    virtual tresult activateBus(int32 mediaType, int32 direction, int32 index, bool state) = 0;
    virtual tresult setActive(bool state) = 0;
    virtual tresult setState(IPluxStream* stream) = 0;
    virtual tresult getState(IPluxStream* stream) = 0;

protected:
    ~IPluxComponent() = default;
};

// The audio side of a processor. `process` runs on a realtime thread and must not allocate, lock
// or do I/O; the set-up operations run on the main thread and never overlap a process call.
class IPluxAudioProcessor : public FUnknown {
public:
    // {42043F99-B7DA-453C-A569-E79D9AAEC33D}
    static constexpr TUID iid = makeTUID(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);

    virtual tresult setBusArrangements(Plux::SpeakerArrangement* inputs, int32 numIns,
                                       Plux::SpeakerArrangement* outputs, int32 numOuts) = 0;
    virtual tresult getBusArrangement(int32 direction, int32 index,
                                      Plux::SpeakerArrangement* arrangement) = 0;
    // 0 when the sample size code is supported.
    virtual tresult canProcessSampleSize(int32 symbolicSampleSize) = 0;
    virtual uint32 getLatencySamples() = 0;
    virtual tresult setupProcessing(Plux::ProcessSetup* setup) = 0;
    virtual tresult setProcessing(bool state) = 0;
    virtual tresult process(Plux::ProcessData* data) = 0;
    virtual uint32 getTailSamples() = 0;

protected:
    ~IPluxAudioProcessor() = default;
};

// A named bag of typed values carried by a message; keys are 8-bit texts. Obtained from a message.
class IPluxAttributeList : public FUnknown {
public:
    // {1E5F0AEB-CC7F-4533-A254-401138AD5EE4}
    static constexpr TUID iid = makeTUID(0x1E5F0AEB, 0xCC7F4533, 0xA2544011, 0x38AD5EE4);

    virtual tresult setInt(const char8* id, int64 value) = 0;
    virtual tresult getInt(const char8* id, int64* value) = 0;
    virtual tresult setFloat(const char8* id, double value) = 0;
    virtual tresult getFloat(const char8* id, double* value) = 0;
    virtual tresult setString(const char8* id, const char16* text) = 0;
    // sizeInBytes is the buffer's size in bytes: at most sizeInBytes / 2 units, terminated.
    virtual tresult getString(const char8* id, char16* buffer, uint32 sizeInBytes) = 0;
    virtual tresult setBinary(const char8* id, const void* data, uint32 size) = 0;
    virtual tresult getBinary(const char8* id, const void** data, uint32* size) = 0;

protected:
    ~IPluxAttributeList() = default;
};

// A message between a plug-in's component and its controller. The same 16 bytes serve as the
// class id under which the host creates message objects.
class IPluxMessage : public FUnknown {
public:
    // {936F033B-C6C0-47DB-BB08-82F813C1E613}
    static constexpr TUID iid = makeTUID(0x936F033B, 0xC6C047DB, 0xBB0882F8, 0x13C1E613);

    virtual const char8* getMessageID() = 0;
    virtual void setMessageID(const char8* id) = 0;
    // No reference is added.
    virtual IPluxAttributeList* getAttributes() = 0;

protected:
    ~IPluxMessage() = default;
};

// The connection between a plug-in's component and its controller, through which they send each
// other messages.
class IPluxConnectionPoint : public FUnknown {
public:
    // {70A4156F-6E6E-4026-9891-48BFAA60D8D1}
    static constexpr TUID iid = makeTUID(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1);

    virtual tresult connect(IPluxConnectionPoint* other) = 0;
    virtual tresult disconnect(IPluxConnectionPoint* other) = 0;
    virtual tresult notify(IPluxMessage* message) = 0;

protected:
    ~IPluxConnectionPoint() = default;
};
// The base classes' name for the connection interface.
using IPluxPeerConnection = IPluxConnectionPoint;

// The host application, queried from the host context that `initialize` hands a plug-in.
class IPluxHostApplication : public FUnknown {
public:
    // {58E595CC-DB2D-4969-8B6A-AF8C36A664E5}
    static constexpr TUID iid = makeTUID(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);

    virtual tresult getName(Plux::String128 name) = 0;
    // Creates a host object (a message for the `IPluxMessage` id) and queries it for iid.
    virtual tresult createInstance(const TUID& classId, const TUID& iid, void** object) = 0;

protected:
    ~IPluxHostApplication() = default;
};

// Further information on a stream handed to a plug-in: the file it reads or writes.
class IPluxStreamAttributes : public FUnknown {
public:
    // {D6CE2FFC-EFAF-4B8C-9E74-F1BB12DA44B4}
    static constexpr TUID iid = makeTUID(0xD6CE2FFC, 0xEFAF4B8C, 0x9E74F1BB, 0x12DA44B4);

    virtual tresult getFileName(Plux::String128 name) = 0;
    virtual IPluxAttributeList* getAttributes() = 0;

protected:
    ~IPluxStreamAttributes() = default;
};

// The changes of one parameter within one block, each at a sample offset. Host-side; the
// processor reads it on the realtime thread.
class IPluxParamValueQueue : public FUnknown {
public:
    // {01263A18-ED07-4F6F-98C9-D3564686F9BA}
    static constexpr TUID iid = makeTUID(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);

    virtual Plux::ParamID getParameterId() = 0;
    virtual int32 getPointCount() = 0;
    virtual tresult getPoint(int32 index, int32* sampleOffset, Plux::ParamValue* value) = 0;
    virtual tresult addPoint(int32 sampleOffset, Plux::ParamValue value, int32* index) = 0;

protected:
    ~IPluxParamValueQueue() = default;
};

// The parameter-change queues of one block. Host-side; read and filled on the realtime thread.
class IPluxParameterChanges : public FUnknown {
public:
    // {7DD1307A-0813-4B59-BD7E-4675202EE4B4}
    static constexpr TUID iid = makeTUID(0x7DD1307A, 0x08134B59, 0xBD7E4675, 0x202EE4B4);

    virtual int32 getParameterCount() = 0;
    // Null for an index at or above the count.
    virtual IPluxParamValueQueue* getParameterData(int32 index) = 0;
    // The next free queue for the parameter with its index, or null when none is left.
    virtual IPluxParamValueQueue* addParameterData(const Plux::ParamID& id, int32* index) = 0;

protected:
    ~IPluxParameterChanges() = default;
};

// The events of one block. Host-side; read and filled on the realtime thread.
class IPluxEventList : public FUnknown {
public:
    // {3A2C4214-3463-49FE-B2C4-F397B9695A44}
    static constexpr TUID iid = makeTUID(0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44);

    virtual int32 getEventCount() = 0;
    virtual tresult getEvent(int32 index, Plux::Event* event) = 0;
    virtual tresult addEvent(Plux::Event* event) = 0;

protected:
    ~IPluxEventList() = default;
};

// The handler the host gives an edit controller: the user's edits of parameters and requests to
// restart. Main thread; the host posts a call from another thread to the main thread.
class IPluxComponentHandler : public FUnknown {
public:
    // {93A0BEA3-0BD0-45DB-8E89-0B0CC1E46AC6}
    static constexpr TUID iid = makeTUID(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);

    virtual tresult beginEdit(Plux::ParamID id) = 0;
    virtual tresult performEdit(Plux::ParamID id, Plux::ParamValue valueNormalized) = 0;
    virtual tresult endEdit(Plux::ParamID id) = 0;
    virtual tresult restartComponent(int32 flags) = 0;

protected:
    ~IPluxComponentHandler() = default;
};
// The host device's name for the handler.
using IPluxEditHandler = IPluxComponentHandler;

// Queried from the component handler.
class IPluxComponentHandler2 : public FUnknown {
public:
    // {F040B4B3-A360-45EC-ABCD-C045B4D5A2CC}
    static constexpr TUID iid = makeTUID(0xF040B4B3, 0xA36045EC, 0xABCDC045, 0xB4D5A2CC);

    virtual tresult setDirty(bool state) = 0;
    virtual tresult requestOpenEditor(const char8* name) = 0;
    virtual tresult startGroupEdit() = 0;
    virtual tresult finishGroupEdit() = 0;

protected:
    ~IPluxComponentHandler2() = default;
};
using IPluxEditHandler2 = IPluxComponentHandler2;

// Queried from the component handler: unit selection and program-list changes.
class IPluxUnitHandler : public FUnknown {
public:
    // {4B5147F8-4654-486B-8DAB-30BA163A3C56}
    static constexpr TUID iid = makeTUID(0x4B5147F8, 0x4654486B, 0x8DAB30BA, 0x163A3C56);

    virtual tresult notifyUnitSelection(Plux::UnitID unitId) = 0;
    // programIndex -1 for the whole list.
    virtual tresult notifyProgramListChange(Plux::ProgramListID listId, int32 programIndex) = 0;

protected:
    ~IPluxUnitHandler() = default;
};
using IPluxUnitNotifier = IPluxUnitHandler;

// The controller half of a plug-in: parameters, their texts and conversions, the controller's
// state and its editor view. Main thread.
class IPluxEditController : public IPluginBase {
public:
    // {DCD7BBE3-7742-448D-A874-AACC979C759E}
    static constexpr TUID iid = makeTUID(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);

    virtual tresult setComponentState(IPluxStream* state) = 0;
    virtual tresult setState(IPluxStream* state) = 0;
    virtual tresult getState(IPluxStream* state) = 0;
    virtual int32 getParameterCount() = 0;
    virtual tresult getParameterInfo(int32 index, Plux::ParameterInfo* info) = 0;
    virtual tresult getParamStringByValue(Plux::ParamID id, Plux::ParamValue valueNormalized,
                                          Plux::String128 string) = 0;
    virtual tresult getParamValueByString(Plux::ParamID id, const char16* string,
                                          Plux::ParamValue* valueNormalized) = 0;
    virtual double normalizedParamToPlain(Plux::ParamID id, Plux::ParamValue valueNormalized) = 0;
    virtual Plux::ParamValue plainParamToNormalized(Plux::ParamID id, double plainValue) = 0;
    virtual Plux::ParamValue getParamNormalized(Plux::ParamID id) = 0;
    virtual tresult setParamNormalized(Plux::ParamID id, Plux::ParamValue value) = 0;
    virtual tresult setComponentHandler(IPluxComponentHandler* handler) = 0;
    // A new view with one reference, or null.
    virtual IPluxPlugView* createView(const char8* name) = 0;

protected:
    ~IPluxEditController() = default;
};

// Knob mode, help and about box of a controller; the host of this system never queries it.
class IPluxEditController2 : public FUnknown {
public:
    // {7F4EFE59-F320-4967-AC27-A3AEAFB63038}
    static constexpr TUID iid = makeTUID(0x7F4EFE59, 0xF3204967, 0xAC27A3AE, 0xAFB63038);

    virtual tresult setKnobMode(int32 mode) = 0;
    virtual tresult openHelp(bool onlyCheck) = 0;
    virtual tresult openAboutBox(bool onlyCheck) = 0;

protected:
    ~IPluxEditController2() = default;
};

// A controller's units (a tree of named parameter groups) and program lists. Main thread.
class IPluxUnitInfo : public FUnknown {
public:
    // {3D4BD6B5-913A-4FD2-A886-E768A5EB92C1}
    static constexpr TUID iid = makeTUID(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);

    virtual int32 getUnitCount() = 0;
    virtual tresult getUnitInfo(int32 index, Plux::UnitInfo* info) = 0;
    virtual int32 getProgramListCount() = 0;
    virtual tresult getProgramListInfo(int32 index, Plux::ProgramListInfo* info) = 0;
    virtual tresult getProgramName(Plux::ProgramListID listId, int32 programIndex, Plux::String128 name) = 0;
    virtual tresult getProgramInfo(Plux::ProgramListID listId, int32 programIndex, const char8* attributeId,
                                   Plux::String128 value) = 0;
    // 0 when the program has pitch names.
    virtual tresult hasProgramPitchNames(Plux::ProgramListID listId, int32 programIndex) = 0;
    virtual tresult getProgramPitchName(Plux::ProgramListID listId, int32 programIndex, int16 midiPitch,
                                        Plux::String128 name) = 0;
    virtual Plux::UnitID getSelectedUnit() = 0;
    virtual tresult selectUnit(Plux::UnitID unitId) = 0;
    // The unit of an event bus channel.
    virtual tresult getUnitByBus(int32 mediaType, int32 direction, int32 busIndex, int32 channel,
                                 Plux::UnitID* unitId) = 0;
    virtual tresult setUnitProgramData(int32 listOrUnitId, int32 programIndex, IPluxStream* data) = 0;

protected:
    ~IPluxUnitInfo() = default;
};

// The data of single programs of a program list.
class IPluxProgramListData : public FUnknown {
public:
    // {8683B01F-7B35-4F70-A265-1DEC353AF4FF}
    static constexpr TUID iid = makeTUID(0x8683B01F, 0x7B354F70, 0xA2651DEC, 0x353AF4FF);

    // 0 when the list offers program data.
    virtual tresult programDataSupported(Plux::ProgramListID listId) = 0;
    virtual tresult getProgramData(Plux::ProgramListID listId, int32 programIndex, IPluxStream* data) = 0;
    virtual tresult setProgramData(Plux::ProgramListID listId, int32 programIndex, IPluxStream* data) = 0;

protected:
    ~IPluxProgramListData() = default;
};

// The data of single units.
class IPluxUnitData : public FUnknown {
public:
    // {6C389611-D391-455D-B870-B83394A0EFDD}
    static constexpr TUID iid = makeTUID(0x6C389611, 0xD391455D, 0xB870B833, 0x94A0EFDD);

    // 0 when the unit offers unit data.
    virtual tresult unitDataSupported(Plux::UnitID unitId) = 0;
    virtual tresult getUnitData(Plux::UnitID unitId, IPluxStream* data) = 0;
    virtual tresult setUnitData(Plux::UnitID unitId, IPluxStream* data) = 0;

protected:
    ~IPluxUnitData() = default;
};

// --- context menus ---

namespace Plux {

// One entry of a context menu as the host and a plug-in exchange it: its title, its tag and what
// kind of entry it is (ContextMenuItemFlags).
struct ContextMenuItem {
    String128 name;
    int32 tag;
    int32 flags;
};
static_assert(sizeof(ContextMenuItem) == 264);
static_assert(offsetof(ContextMenuItem, tag) == 256 && offsetof(ContextMenuItem, flags) == 260);

// The flags of a context menu entry. A group start (a submenu begins, titled with the entry's
// name) includes the disabled bit, a group end (the submenu ends) the separator bit.
enum ContextMenuItemFlags : int32 {
    kContextItemSeparator = 1,
    kContextItemDisabled = 2,
    kContextItemChecked = 4,
    kContextItemGroupStart = 0x8 | kContextItemDisabled,
    kContextItemGroupEnd = 0x10 | kContextItemSeparator
};

} // namespace Plux

// What a plug-in binds to the entries it adds to a context menu: the host calls it with the
// entry's tag when the user chooses the entry. Main thread.
class IPluxContextMenuTarget : public FUnknown {
public:
    // {3CDF2E75-85D3-4144-BF86-D36BD7C4894D}
    static constexpr TUID iid = makeTUID(0x3CDF2E75, 0x85D34144, 0xBF86D36B, 0xD7C4894D);

    virtual tresult executeMenuItem(int32 tag) = 0;

protected:
    ~IPluxContextMenuTarget() = default;
};

// The extended form of the target, handed to the extended menu.
class IPluxContextMenuTargetEx : public FUnknown {
public:
    // {9A170C92-2493-4AEC-B749-A92A5DD28F05}
    static constexpr TUID iid = makeTUID(0x9A170C92, 0x24934AEC, 0xB749A92A, 0x5DD28F05);

    virtual tresult executeMenuItem(int32 tag) = 0;

protected:
    ~IPluxContextMenuTargetEx() = default;
};

// A context menu the host made for a plug-in editor, already holding the host's entries: the
// plug-in reads it entry by entry (submenus flattened: the submenu's entry, its entries, then a
// group end), adds its own and pops it up at a point in its view's coordinates. Main thread.
class IPluxContextMenu : public FUnknown {
public:
    // {2E93C863-0C9C-4588-97DB-ECF5AD17817D}
    static constexpr TUID iid = makeTUID(0x2E93C863, 0x0C9C4588, 0x97DBECF5, 0xAD17817D);

    virtual int32 getItemCount() = 0;
    // target (may be null) receives the entry's target with no reference added.
    virtual tresult getItem(int32 index, Plux::ContextMenuItem& item, IPluxContextMenuTarget** target) = 0;
    virtual tresult addItem(const Plux::ContextMenuItem& item, IPluxContextMenuTarget* target) = 0;
    virtual tresult removeItem(const Plux::ContextMenuItem& item, IPluxContextMenuTarget* target) = 0;
    virtual tresult popup(int32 x, int32 y) = 0;

protected:
    ~IPluxContextMenu() = default;
};

// The extended menu: the same operations, with targets of the extended kind.
class IPluxContextMenuEx : public FUnknown {
public:
    // {04FB748B-D1A7-4D2F-B833-4AB208187BB5}
    static constexpr TUID iid = makeTUID(0x04FB748B, 0xD1A74D2F, 0xB8334AB2, 0x08187BB5);

    virtual int32 getItemCount() = 0;
    virtual tresult getItem(int32 index, Plux::ContextMenuItem& item, IPluxContextMenuTargetEx** target) = 0;
    virtual tresult addItem(const Plux::ContextMenuItem& item, IPluxContextMenuTargetEx* target) = 0;
    virtual tresult removeItem(const Plux::ContextMenuItem& item, IPluxContextMenuTargetEx* target) = 0;
    virtual tresult popup(int32 x, int32 y) = 0;

protected:
    ~IPluxContextMenuEx() = default;
};

// The host's side of the context menus: a plug-in editor asks its host for the menu of a place in
// its view (the parameter there, or null for the editor as a whole), already holding the host's
// entries; null when the host has none for that view. The caller owns the menu. Main thread.
class IPluxContextMenuHost : public FUnknown {
public:
    // {69F11617-D26B-400D-A4B6-B9647B6EBBAB}
    static constexpr TUID iid = makeTUID(0x69F11617, 0xD26B400D, 0xA4B6B964, 0x7B6EBBAB);

    virtual IPluxContextMenu* createContextMenu(IPluxPlugView* view, const Plux::ParamID* paramId) = 0;

protected:
    ~IPluxContextMenuHost() = default;
};

// The same menu through its extended interface.
class IPluxContextMenuHostEx : public FUnknown {
public:
    // {19069D90-E74E-4722-80AA-F05BBCC1C5D5}
    static constexpr TUID iid = makeTUID(0x19069D90, 0xE74E4722, 0x80AAF05B, 0xBCC1C5D5);

    virtual IPluxContextMenuEx* createContextMenuEx(IPluxPlugView* view, const Plux::ParamID* paramId) = 0;

protected:
    ~IPluxContextMenuHostEx() = default;
};

// A plug-in view's answer to which parameter lies at a point of it (the view's coordinates):
// 0 and the parameter's id, or an error when none lies there.
class IPluxParameterFinder : public FUnknown {
public:
    // {0F618302-215D-4587-A512-073C77B9D383}
    static constexpr TUID iid = makeTUID(0x0F618302, 0x215D4587, 0xA512073C, 0x77B9D383);

    virtual tresult findParameter(int32 x, int32 y, Plux::ParamID& resultTag) = 0;

protected:
    ~IPluxParameterFinder() = default;
};

// The parameter-name lookup of a built-in processing component's controller part: the host finds
// the component's controls by their names, not by fixed ids.
class IParameterNameLookup : public FUnknown {
public:
    // {73DCBD88-AA9A-452D-A09A-B8F726E6A344}
    static constexpr TUID iid = makeTUID(0x73DCBD88, 0xAA9A452D, 0xA09AB8F7, 0x26E6A344);

    // 0 and the parameter's id for a known name (8-bit, compared case-sensitively); 1 and id
    // untouched otherwise (also for a null name or id).
    virtual tresult getParameterIdByName(const char8* name, Plux::ParamID* id) = 0;

protected:
    ~IParameterNameLookup() = default;
};
