// The records of the plug-in boundary as a module built elsewhere reads them: each field written
// through the record lands, little-endian, at the byte offset the boundary fixes, and texts are
// 16-bit units.
#include "sequencer/plugins/sdk/ipluxinterfaces.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// One expected field: the name shown on failure, where it starts in the record, and its bytes in
// memory order.
struct FieldCase {
    const char* field;
    size_t offset;
    std::vector<uint8> bytes;
};

// Compares the record's raw memory with each case, so a moved field, a changed width or a
// different byte order fails under the field's name. The helper returns void because ASSERT_LE
// needs that; it stops before a case could read past the end of the record.
template <class Record> void expectBytesAt(const Record& record, const std::vector<FieldCase>& cases) {
    const auto* raw = reinterpret_cast<const uint8*>(&record);
    for (const FieldCase& c : cases) {
        ASSERT_LE(c.offset + c.bytes.size(), sizeof(Record)) << c.field;
        EXPECT_EQ(std::vector<uint8>(raw + c.offset, raw + c.offset + c.bytes.size()), c.bytes) << c.field;
    }
}

// Copies the address as it lies in memory, so the result has the width and byte order of the
// machine's own pointers.
std::vector<uint8> pointerBytes(const void* pointer) {
    std::vector<uint8> bytes(sizeof(pointer));
    std::memcpy(bytes.data(), &pointer, sizeof(pointer));
    return bytes;
}

} // namespace

TEST(PluxInterfaceRecords, fieldsLieAtTheFixedOffsetsLittleEndian) {
    const std::vector<uint8> one{1, 0, 0, 0};
    // 256 sets just the second byte, so it shows the byte order, which a value such as -1 cannot.
    const std::vector<uint8> twoFiveSix{0x00, 0x01, 0, 0}; // 256
    const std::vector<uint8> minusOne{0xFF, 0xFF, 0xFF, 0xFF};
    const std::vector<uint8> half{0, 0, 0, 0, 0, 0, 0xE0, 0x3F};    // 0.5
    // 48000 is 1.46484375 * 2^15, stored as 0x40E7700000000000, which reads backwards in memory.
    const std::vector<uint8> rate{0, 0, 0, 0, 0, 0x70, 0xE7, 0x40}; // 48000.0
    // Two 16-bit units and the terminating zero make the 6 bytes copied into the text fields
    // below.
    const std::vector<uint8> textA{'A', 0, 'b', 0, 0, 0};

    // Value-initialization zeroes the record, so the bytes found can only come from the
    // assignments that follow.
    Plux::BusInfo bus{};
    bus.mediaType = Plux::kEvent;
    bus.direction = Plux::kOutput;
    bus.channelCount = 256;
    std::memcpy(bus.name, u"Ab", 6);
    bus.busType = -1;
    bus.flags = Plux::kDefaultActive;
    // The name takes 128 units of 2 bytes, so the bus type starts at 12 + 256 = 268.
    expectBytesAt(bus, {{"media type", 0, one},
                        {"direction", 4, one},
                        {"channel count", 8, twoFiveSix},
                        {"name", 12, textA},
                        {"bus type", 268, minusOne},
                        {"flags", 272, one}});

    Plux::ProcessSetup setup{};
    setup.processMode = -1;
    setup.symbolicSampleSize = Plux::kSample64;
    setup.maxSamplesPerBlock = 256;
    setup.sampleRate = 48000.0;
    // The three 32-bit fields end at byte 12, but the double needs 8-byte alignment, so 4 bytes of
    // padding move it to 16.
    expectBytesAt(setup, {{"process mode", 0, minusOne},
                          {"sample size", 4, one},
                          {"block size", 8, twoFiveSix},
                          {"sample rate", 16, rate}});

    Plux::ParameterInfo parameter{};
    parameter.id = 256;
    std::memcpy(parameter.title, u"Ab", 6);
    std::memcpy(parameter.shortTitle, u"Ab", 6);
    std::memcpy(parameter.units, u"Ab", 6);
    parameter.stepCount = -1;
    parameter.defaultNormalizedValue = 0.5;
    parameter.unitId = 1;
    parameter.flags = Plux::ParameterInfo::kIsBypass;
    // Each text fills 256 bytes, giving 4, 260, 516 and then 772 for the step count. The default
    // value follows at 776, a multiple of 8, so no padding is needed here.
    expectBytesAt(parameter, {{"id", 0, twoFiveSix},
                              {"title", 4, textA},
                              {"short title", 260, textA},
                              {"units", 516, textA},
                              {"step count", 772, minusOne},
                              {"default", 776, half},
                              {"unit", 784, one},
                              {"flags (bypass 0x10000)", 788, {0, 0, 1, 0}}});

    Plux::UnitInfo unit{};
    unit.id = 1;
    unit.parentUnitId = Plux::kNoParentUnitId;
    std::memcpy(unit.name, u"Ab", 6);
    unit.programListId = 256;
    // The list id comes after the full text field, at 8 + 256 = 264.
    expectBytesAt(unit,
                  {{"id", 0, one}, {"parent", 4, minusOne}, {"name", 8, textA}, {"list", 264, twoFiveSix}});

    Plux::ProgramListInfo list{};
    list.id = -1;
    std::memcpy(list.name, u"Ab", 6);
    list.programCount = 256;
    expectBytesAt(list, {{"id", 0, minusOne}, {"name", 4, textA}, {"count", 260, twoFiveSix}});

    // The four sides get different neighbours in value, so swapping left with right or top with
    // bottom would show.
    ViewRect rect{1, 256, -1, 1};
    expectBytesAt(rect,
                  {{"left", 0, one}, {"top", 4, twoFiveSix}, {"right", 8, minusOne}, {"bottom", 12, one}});

    float* channels[1] = {nullptr};
    Plux::AudioBusBuffers buffers{};
    buffers.numChannels = 1;
    // The cast makes this a 64-bit shift; a 32-bit 1 cannot be shifted by 33. Bit 33 is bit 1 of
    // byte 4, which gives the 2 in the expected bytes.
    buffers.silenceFlags = uint64(1) << 33;
    buffers.channelBuffers32 = channels;
    expectBytesAt(buffers, {{"channels", 0, one},
                            {"silence (bit 33)", 8, {0, 0, 0, 0, 2, 0, 0, 0}},
                            {"channel pointers", 16, pointerBytes(channels)}});

    Plux::ProcessData data{};
    data.processMode = 1;
    data.symbolicSampleSize = -1;
    data.numSamples = 256;
    data.numInputs = 1;
    data.numOutputs = -1;
    data.inputs = &buffers;
    // One past the single buffer is a valid address to form, and it is compared but not read
    // through.
    data.outputs = &buffers + 1;
    // Supplies addresses that differ by one byte each, so two swapped pointer fields would be
    // noticed. They stand for no real objects and must not be dereferenced.
    auto* fake = reinterpret_cast<uint8*>(&data);
    data.inputParameterChanges = reinterpret_cast<IPluxParameterChanges*>(fake + 1);
    data.outputParameterChanges = reinterpret_cast<IPluxParameterChanges*>(fake + 2);
    data.inputEvents = reinterpret_cast<IPluxEventList*>(fake + 3);
    data.outputEvents = reinterpret_cast<IPluxEventList*>(fake + 4);
    data.processContext = reinterpret_cast<Plux::ProcessContext*>(fake + 5);
    // Five 32-bit fields end at byte 20, and padding brings the first pointer to 24. From there
    // each pointer takes 8 bytes, up to the context at 72, so these offsets hold for 64-bit
    // builds.
    expectBytesAt(data, {{"mode", 0, one},
                         {"sample size", 4, minusOne},
                         {"samples", 8, twoFiveSix},
                         {"inputs", 12, one},
                         {"outputs", 16, minusOne},
                         {"input table", 24, pointerBytes(&buffers)},
                         {"output table", 32, pointerBytes(&buffers + 1)},
                         {"input changes", 40, pointerBytes(fake + 1)},
                         {"output changes", 48, pointerBytes(fake + 2)},
                         {"input events", 56, pointerBytes(fake + 3)},
                         {"output events", 64, pointerBytes(fake + 4)},
                         {"context", 72, pointerBytes(fake + 5)}});
}

TEST(PluxInterfaceRecords, interfaceIdsKeepTheGuidMemoryOrder) {
    // {E831FF31-F2D5-4301-928E-BBEE25697802}: Data1, Data2 and Data3 little-endian, Data4 as written.
    const uint8 component[16] = {0x31, 0xFF, 0x31, 0xE8, 0xD5, 0xF2, 0x01, 0x43,
                                 0x92, 0x8E, 0xBB, 0xEE, 0x25, 0x69, 0x78, 0x02};
    // The raw bytes are compared because a module built elsewhere matches ids that way. Data1
    // E831FF31 must lie as 31 FF 31 E8, while the last eight bytes keep their written order.
    EXPECT_EQ(std::memcmp(IPluxComponent::iid.bytes, component, 16), 0);
    // {5BC32507-D060-49EA-A615-1B522B755B29}
    const uint8 view[16] = {0x07, 0x25, 0xC3, 0x5B, 0x60, 0xD0, 0xEA, 0x49,
                            0xA6, 0x15, 0x1B, 0x52, 0x2B, 0x75, 0x5B, 0x29};
    // A second id guards the same rule with other values: Data2 D060 lies as 60 D0 and Data3 49EA
    // as EA 49.
    EXPECT_EQ(std::memcmp(IPluxPlugView::iid.bytes, view, 16), 0);
}
