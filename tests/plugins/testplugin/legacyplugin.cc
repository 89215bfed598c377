// The wrapped test plug-in module (see legacyplugin.h): a level effect whose sounds live in the
// program list "FXPL", its controller and the factory. A .cc file so that the test glob leaves it
// out; it builds into its own module with hidden visibility and links nothing of the program.
#include "tests/plugins/testplugin/legacyplugin.h"

#include "tests/plugins/testplugin/modulefactory.h"

#include "sequencer/plugins/sdk/audioeffect.h"
#include "sequencer/plugins/sdk/editcontrollerex1.h"
#include "sequencer/plugins/sdk/pluxtext.h"

#include <atomic>
#include <cstring>

using namespace testlegacy;

namespace {

// Raised in the processor's and controller's constructors and lowered in their destructors, then
// read by moduleLiveObjects. Parameters, units and program lists are not counted.
std::atomic<int> liveObjects{0};

// ---- bytes -----------------------------------------------------------------------------------

// The most bytes the plug-in reads of one older program or bank.
constexpr int32 kMaxOlderFile = 1 << 16;

// The name has one byte more than the stored field, so a name that fills the field still ends in a
// zero and strlen stays within the array.
struct Program {
    char8 name[kOlderNameSize + 1] = {};
    float level = 0.f;
    float tone = 0.f;
};

struct Programs {
    Program programs[kProgramCount];
    int32 current = 0;

    Programs() {
        for (int32 i = 0; i < kProgramCount; i++) {
            // A name of kOlderNameSize characters or more gets no terminator from strncpy; the
            // array's last byte, zero from its initialiser, ends it.
            std::strncpy(programs[i].name, kProgramNames[i], kOlderNameSize);
            programs[i].level = kProgramLevels[i];
            programs[i].tone = kProgramTones[i];
        }
    }
};

// Most significant byte first, whatever the machine's own order: 0x01020304 is stored as 01 02 03
// 04. The older programs and banks use this order, the own state uses putLittle's (04 03 02 01).
void putBig(uint8* at, uint32 value) {
    for (int i = 0; i < 4; i++) at[i] = uint8(value >> (24 - 8 * i));
}
uint32 getBig(const uint8* at) {
    // Each byte is widened to uint32 before the shift; as a plain int, a top byte of 0x80 or more
    // would be shifted into the sign bit.
    return uint32(at[0]) << 24 | uint32(at[1]) << 16 | uint32(at[2]) << 8 | uint32(at[3]);
}
void putLittle(uint8* at, uint32 value) {
    for (int i = 0; i < 4; i++) at[i] = uint8(value >> (8 * i));
}
uint32 getLittle(const uint8* at) {
    return uint32(at[0]) | uint32(at[1]) << 8 | uint32(at[2]) << 16 | uint32(at[3]) << 24;
}
uint32 bitsOf(float value) {
    uint32 bits;
    // Copying the bytes keeps the exact bit pattern and avoids reading a float through a pointer
    // of another type, which the language does not allow.
    std::memcpy(&bits, &value, 4);
    return bits;
}
float floatOf(uint32 bits) {
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// A null stream and a short write both count as failure, so a truncated state is never reported as
// written.
bool writeAll(IPluxStream* stream, const void* data, int32 size) {
    int32 written = 0;
    return stream && stream->write(data, size, &written) == kResultOk && written == size;
}

// Everything the stream still holds, up to kMaxOlderFile bytes; the count read.
int32 readUpTo(IPluxStream* stream, uint8* buffer) {
    int32 total = 0;
    // A stream may hand over fewer bytes than asked for, hence the loop; an error or an empty read
    // ends it. A null stream gives 0 bytes, which the readers below refuse as too short.
    while (stream && total < kMaxOlderFile) {
        int32 read = 0;
        if (stream->read(buffer + total, kMaxOlderFile - total, &read) != kResultOk || read <= 0) break;
        total += read;
    }
    return total;
}

// An older program of two parameters: 28 header bytes, the name, level and tone.
constexpr int32 kOlderProgramSize = 28 + kOlderNameSize + 8;

void writeOlderProgram(uint8* out, const Program& program) {
    std::memset(out, 0, kOlderProgramSize);
    putBig(out, kChunkMagic);
    // The size field leaves out the first 8 bytes, the magic and the field itself;
    // readOlderProgram adds them back.
    putBig(out + 4, kOlderProgramSize - 8);
    putBig(out + 8, kProgramParams);
    putBig(out + 12, 1);
    putBig(out + 16, uint32(kOlderPluginId));
    putBig(out + 20, 1);
    putBig(out + 24, 2);
    // Copied without its terminator: the memset above has already padded the field with zeros, and
    // a name filling the field has none at all. The fixed offsets 56 and 60 below rely on a name
    // field of 28 bytes (28 + 28 = 56).
    std::memcpy(out + 28, program.name, std::strlen(program.name));
    putBig(out + 56, bitsOf(program.level));
    putBig(out + 60, bitsOf(program.tone));
}

// An older parameter program at data[0..size) into program; its byte size in used. False for
// anything else, or a program of fewer than two parameters.
bool readOlderProgram(const uint8* data, int32 size, Program& program, int32& used) {
    // The length test must come first: the header fields read here and below reach up to byte 28.
    if (size < 28 || getBig(data) != kChunkMagic || getBig(data + 8) != kProgramParams) return false;
    const uint32 byteSize = getBig(data + 4);
    // The declared size must fit the data and hold all declared parameters. Two parameters need 56
    // + 4 * 2 = 64 bytes, so byteSize must be at least 56, which also keeps the reads at 56 and 60
    // inside the data. The 64-bit product cannot overflow.
    const uint32 count = getBig(data + 24);
    if (byteSize > uint32(size - 8) || count < 2 || count > uint32(kMaxOlderFile) ||
        56 + 4 * int64(count) > int64(byteSize) + 8)
        return false;
    Program read;
    std::memcpy(read.name, data + 28, kOlderNameSize);
    read.name[kOlderNameSize] = 0;
    read.level = floatOf(getBig(data + 56));
    read.tone = floatOf(getBig(data + 60));
    // Written as a negated range test so that NaN, for which every comparison is false, is refused
    // too.
    if (!(read.level >= 0.f && read.level <= 1.f) || !(read.tone >= 0.f && read.tone <= 1.f)) return false;
    // The caller's program changes only here, after every check, so a refused record leaves it as
    // it was.
    program = read;
    // The record's full length, including parameters after the first two, which are skipped. A
    // bank reader steps by it to the next program.
    used = int32(byteSize) + 8;
    return true;
}

// An older bank of parameter programs: the first kProgramCount of them replace the programs.
bool readOlderBank(const uint8* data, int32 size, Programs& programs) {
    constexpr int32 kBankStart = 28 + 128;
    if (size < kBankStart || getBig(data) != kChunkMagic || getBig(data + 8) != kBankParams) return false;
    const uint32 byteSize = getBig(data + 4);
    const uint32 count = getBig(data + 24);
    if (byteSize > uint32(size - 8) || count == 0) return false;
    // Working on a copy makes the load all or nothing. It also means that a bank with fewer than
    // kProgramCount programs leaves the remaining ones at their present values.
    Programs read = programs;
    int32 at = kBankStart;
    const int32 end = int32(byteSize) + 8;
    for (uint32 i = 0; i < count && i < uint32(kProgramCount); i++) {
        int32 used = 0;
        // If the declared size ends before kBankStart, end - at is negative and readOlderProgram
        // refuses it as shorter than a header. Programs beyond kProgramCount are neither read nor
        // checked.
        if (!readOlderProgram(data + at, end - at, read.programs[i], used)) return false;
        at += used;
    }
    read.current = 0;
    programs = read;
    return true;
}

// Little-endian layout: tag, version and current index in the first 12 bytes, then one record of
// kStateProgramSize bytes per program with its name, level and tone. readOwnState mirrors it, so
// the two must change together.
bool writeOwnState(IPluxStream* stream, const Programs& programs) {
    uint8 bytes[kStateSize] = {};
    putLittle(bytes, kStateTag);
    putLittle(bytes + 4, kStateVersion);
    putLittle(bytes + 8, uint32(programs.current));
    for (int32 i = 0; i < kProgramCount; i++) {
        uint8* at = bytes + 12 + i * kStateProgramSize;
        std::memcpy(at, programs.programs[i].name, std::strlen(programs.programs[i].name));
        putLittle(at + kOlderNameSize, bitsOf(programs.programs[i].level));
        putLittle(at + kOlderNameSize + 4, bitsOf(programs.programs[i].tone));
    }
    return writeAll(stream, bytes, kStateSize);
}

bool readOwnState(const uint8* data, int32 size, Programs& programs) {
    // Data longer than kStateSize is accepted and the rest ignored; shorter data is refused before
    // any field is read.
    if (size < kStateSize || getLittle(data) != kStateTag || getLittle(data + 4) != kStateVersion)
        return false;
    const uint32 current = getLittle(data + 8);
    // The index is later used directly on the programs array, by process among others, so one out
    // of range must not get in.
    if (current >= uint32(kProgramCount)) return false;
    Programs read;
    read.current = int32(current);
    for (int32 i = 0; i < kProgramCount; i++) {
        const uint8* at = data + 12 + i * kStateProgramSize;
        std::memcpy(read.programs[i].name, at, kOlderNameSize);
        read.programs[i].name[kOlderNameSize] = 0;
        read.programs[i].level = floatOf(getLittle(at + kOlderNameSize));
        read.programs[i].tone = floatOf(getLittle(at + kOlderNameSize + 4));
    }
    programs = read;
    return true;
}

// ---- processor -------------------------------------------------------------------------------

class LegacyProcessor : public Plux::AudioEffect, public IPluxProgramListData {
public:
    LegacyProcessor() { liveObjects++; }
    ~LegacyProcessor() override { liveObjects--; }

    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid == IPluxProgramListData::iid) {
            // The reference is taken on behalf of the caller, who has to release it.
            addRef();
            *obj = static_cast<IPluxProgramListData*>(this);
            return kResultOk;
        }
        return AudioEffect::queryInterface(iid, obj);
    }
    uint32 addRef() override { return AudioEffect::addRef(); }
    uint32 release() override { return AudioEffect::release(); }

    tresult initialize(FUnknown* context) override {
        tresult result = AudioEffect::initialize(context);
        if (result != kResultOk) return result;
        addAudioInput(u"Stereo In", 3);
        addAudioOutput(u"Stereo Out", 3);
        setControllerClass(kControllerClass);
        return kResultOk;
    }

    // The own state, or an older bank (the whole file, as a wrapper takes it).
    tresult setState(IPluxStream* stream) override {
        static uint8 buffer[kMaxOlderFile];
        const int32 size = readUpTo(stream, buffer);
        // Seeded with the present programs because a short bank replaces only the first ones. The
        // own form is tried first; the data's leading tag decides which reader accepts it.
        Programs read = programs;
        if (!readOwnState(buffer, size, read) && !readOlderBank(buffer, size, read)) return kResultFalse;
        programs = read;
        return kResultOk;
    }
    tresult getState(IPluxStream* stream) override {
        return writeOwnState(stream, programs) ? kResultOk : kResultFalse;
    }

    tresult programDataSupported(Plux::ProgramListID listId) override {
        return listId == kProgramListId ? kResultOk : kResultFalse;
    }
    tresult getProgramData(Plux::ProgramListID listId, int32 index, IPluxStream* data) override {
        // Unlike setProgramData, reading needs an explicit index; -1 is refused here.
        if (listId != kProgramListId || index < 0 || index >= kProgramCount || !data) return kInvalidArgument;
        uint8 bytes[kOlderProgramSize];
        writeOlderProgram(bytes, programs.programs[index]);
        return writeAll(data, bytes, kOlderProgramSize) ? kResultOk : kResultFalse;
    }
    tresult setProgramData(Plux::ProgramListID listId, int32 index, IPluxStream* data) override {
        if (listId != kProgramListId || index < -1 || index >= kProgramCount || !data)
            return kInvalidArgument;
        static uint8 buffer[kMaxOlderFile];
        const int32 size = readUpTo(data, buffer);
        int32 used = 0;
        Program read;
        if (!readOlderProgram(buffer, size, read, used)) return kResultFalse;
        // Index -1 stands for the current program: with programs.current at 2, it replaces
        // programs[2]. The current index itself does not move.
        programs.programs[index < 0 ? programs.current : index] = read;
        return kResultOk;
    }

    // Nothing to prepare or reset, since process carries no signal history from one block to the
    // next.
    tresult setProcessing(bool) override { return kResultOk; }

    // Realtime: no allocation, lock or I/O.
    tresult process(Plux::ProcessData* data) override {
        if (!data) return kInvalidArgument;
        // Tested before the sample size, so a call without samples or outputs succeeds whatever
        // format it names.
        if (data->numSamples <= 0 || data->numOutputs < 1 || !data->outputs) return kResultOk;
        if (data->symbolicSampleSize != Plux::kSample32) return kResultFalse;
        // Read once, so a whole block has one gain and a program change is heard from a later
        // block on. The gain comes from the program alone; tone does not enter the sound.
        const float level = programs.programs[programs.current].level;
        Plux::AudioBusBuffers& out = data->outputs[0];
        const Plux::AudioBusBuffers* in = data->numInputs > 0 && data->inputs ? &data->inputs[0] : nullptr;
        for (int32 c = 0; c < out.numChannels && out.channelBuffers32; c++) {
            float* target = out.channelBuffers32[c];
            // An output channel without a matching input is filled with zeros instead of keeping
            // old buffer contents: with one input channel and two outputs, the second output is
            // silent.
            const float* source =
                in && c < in->numChannels && in->channelBuffers32 ? in->channelBuffers32[c] : nullptr;
            if (!target) continue;
            for (int32 s = 0; s < data->numSamples; s++) target[s] = source ? source[s] * level : 0.f;
        }
        // No channel is announced as silent, not even one just filled with zeros.
        out.silenceFlags = 0;
        return kResultOk;
    }

private:
    Programs programs;
};

// ---- controller ------------------------------------------------------------------------------

class LegacyController : public Plux::EditControllerEx1 {
public:
    LegacyController() { liveObjects++; }
    ~LegacyController() override { liveObjects--; }

    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid == kWrappedInterface) {
            // The wrapped interface's id is answered with the edit controller pointer; no separate
            // object stands behind it.
            addRef();
            *obj = static_cast<IPluxEditController*>(this);
            return kResultOk;
        }
        return EditControllerEx1::queryInterface(iid, obj);
    }

    tresult initialize(FUnknown* context) override {
        tresult result = EditControllerEx1::initialize(context);
        if (result != kResultOk) return result;
        // The defaults are program 0's values, the program a new Programs starts on, so a new
        // controller and a new processor agree before any state is passed.
        parameters.addParameter(new Plux::Parameter(u"Level", kLevelId, nullptr, kProgramLevels[0], 0,
                                                    Plux::ParameterInfo::kCanAutomate));
        parameters.addParameter(new Plux::Parameter(u"Tone", kToneId, nullptr, kProgramTones[0], 0,
                                                    Plux::ParameterInfo::kCanAutomate));
        // The root unit refers to its program list by id, so the list added below must carry the
        // same kProgramListId.
        addUnit(new Plux::Unit(u"Root", Plux::kRootUnitId, Plux::kNoParentUnitId, kProgramListId));
        auto* list = new Plux::ProgramList(u"Programs", kProgramListId, Plux::kRootUnitId);
        // Programs are added in table order, the order Programs fills its array in, so an index
        // means the same program on both sides.
        for (const char8* name : kProgramNames) {
            char16 wide[64] = {};
            Plux::copyAscii(wide, 64, name);
            list->addProgram(wide);
        }
        addProgramList(list);
        Plux::StringListParameter* programChange = list->getParameter();
        // The parameter container takes over a reference, as it does for the new parameters above,
        // while the list keeps its own. Without this extra one the parameter would be released
        // once too often.
        programChange->addRef();
        parameters.addParameter(programChange);
        return kResultOk;
    }

    // The processor's state: the current program's values.
    tresult setComponentState(IPluxStream* stream) override {
        static uint8 buffer[kStateSize];
        int32 read = 0;
        if (!stream || stream->read(buffer, kStateSize, &read) != kResultOk) return kResultFalse;
        Programs programs;
        // Only the own form is accepted. That suffices even after the processor loaded an older
        // bank, because getState writes the own form in every case. A short read fails the size
        // test, so bytes left from an earlier call are not used.
        if (!readOwnState(buffer, read, programs)) return kResultFalse;
        const Program& current = programs.programs[programs.current];
        setValue(kLevelId, current.level);
        setValue(kToneId, current.tone);
        // Spreads the indices evenly over 0 to 1: the first program gives 0, the last gives 1.
        // Without the cast, integer division would give 0 for all but the last.
        setValue(kProgramId, programs.current / double(kProgramCount - 1));
        return kResultOk;
    }

private:
    void setValue(Plux::ParamID id, double value) {
        // An id without a parameter is ignored.
        if (Plux::Parameter* parameter = getParameterObject(id)) parameter->setNormalized(value);
    }
};

// ---- factory ---------------------------------------------------------------------------------

constexpr testmodule::ClassRecord kClasses[] = {
    {&kProcessorClass, kProcessorName, kAudioCategory, kSubCategories},
    {&kControllerClass, kControllerName, kControllerCategory, ""},
};
// Has to match the number of rows in kClasses, as the factory receives the table as a pointer and
// a count.
constexpr int32 kClassCount = 2;

// Gives null for an unknown class id. A class added to kClasses needs its branch here as well.
Plux::FObject* makeClass(const TUID& classId) {
    if (classId == kProcessorClass) return static_cast<Plux::ComponentBase*>(new LegacyProcessor);
    if (classId == kControllerClass) return static_cast<Plux::ComponentBase*>(new LegacyController);
    return nullptr;
}

} // namespace

testmodule::ModuleFactory& testmodule::moduleFactory() {
    // Built on the first call and shared by all later ones. It can refer to kClasses because the
    // table lives as long as the module.
    static ModuleFactory factory(kClasses, kClassCount, {kVendor, "", "", "PLUX 3.1"}, &makeClass);
    return factory;
}

int testmodule::moduleLiveObjects() {
    // A snapshot of the atomic count; it is back at 0 once each processor and controller has been
    // destroyed, so a leaked reference shows up as a remainder.
    return liveObjects;
}
