// The mixer's routing values read from stored data: a value's archive record (the selection as a
// 32-bit integer) in either byte order, and attribute trees (settings, presets and project chunks
// hold them so). Bit 0 of the first byte chooses the reader, bit 1 the byte order.
//
// Properties: a record that does not read leaves the selection as it was; a record that reads
// takes exactly its four bytes; a tree that is refused leaves the selection; whatever was read is
// any 32-bit id, which selects no bus here (no mixer device), reads "No Bus", feeds its category
// and flat values, and is written and read back equal, in both forms.
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/mixer/engine/routing/pluxbusvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/win/plat/eventloop.h"
#include "tests/fuzz/archivedobjects.h"
#include "tests/fuzz/fuzzsupport.h"

namespace {

// What a value holds before a reader runs, to see that a refused record changes nothing.
constexpr int32 kBefore = 4321;

void use(PLUXBusValue& value) {
    if (value.getSelectedBus()) fuzz::fail("a stored id selected a bus without a mixer");
    String text;
    value.toString(text);
    const bool input = value.getRoutingKind() == PLUXBusValue::kKindAudioInput;
    for (const char8* name :
         {input ? "inputMixBus" : "outputMixBus", input ? "inputFxBus" : "outputSideChainBus"}) {
        UValue* category = value.getSubValue(name);
        if (!category || category->getValue() != value.getValue()) fuzz::fail("a category value lost the id");
        category->toString(text);
    }
}

void roundTrip(PLUXBusValue& value, int32 byteOrder) {
    FMemoryStream stream;
    stream.setByteOrder(byteOrder);
    {
        CmBinaryArchive writer(&stream, true);
        if (!value.save(writer)) fuzz::fail("a value could not be written");
    }
    stream.rewind();
    auto* again = new PLUXBusValue;
    {
        CmBinaryArchive reader(&stream, false);
        if (!again->load(reader) || again->getValue() != value.getValue())
            fuzz::fail("a written record did not read back");
    }
    auto* tree = new FAttributes;
    if (!value.storeAttributes(*tree)) fuzz::fail("a value could not be stored");
    again->setValue(kBefore);
    if (!again->restoreAttributes(*tree) || again->getValue() != value.getValue())
        fuzz::fail("a stored tree did not restore");
    tree->release();
    again->release();
}

void loadRecord(const uint8_t* data, size_t size, int32 byteOrder) {
    FMemoryStream input;
    input.setByteOrder(byteOrder);
    fuzz::fill(input, data, size);
    auto* value = new PLUXBusValue;
    value->setKind(PLUXBusValue::kKindAudioOutput, nullptr);
    value->setValue(kBefore);
    bool read = false;
    {
        CmBinaryArchive reader(&input, false);
        read = value->load(reader);
    }
    if (!read && value->getValue() != kBefore) fuzz::fail("a refused record changed the selection");
    if (read && input.tell() != 4) fuzz::fail("a record read more or less than its four bytes");
    if (read != (size >= 4)) fuzz::fail("a whole record was refused, or a cut one taken");
    use(*value);
    roundTrip(*value, byteOrder);
    value->release();
}

void restoreTree(const uint8_t* data, size_t size, int32 byteOrder) {
    FMemoryStream input;
    input.setByteOrder(byteOrder);
    fuzz::fill(input, data, size);
    FAttributes* tree = fuzz::readAttributeTree(input);
    for (const int32 kind : {PLUXBusValue::kKindAudioInput, PLUXBusValue::kKindSend}) {
        auto* value = new PLUXBusValue;
        value->setKind(kind, nullptr);
        value->setValue(kBefore);
        if (!value->restoreAttributes(*tree) && value->getValue() != kBefore)
            fuzz::fail("a refused tree changed the selection");
        use(*value);
        roundTrip(*value, byteOrder);
        value->release();
    }
    tree->release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Values are main-thread objects: the seam knows this thread as the main one, headless.
    static const bool opened = (plat::open(nullptr), true);
    (void)opened;
    if (size == 0) return 0;
    const uint8_t choice = data[0];
    const int32 byteOrder = (choice & 2) ? 1 : 0;
    if (choice & 1)
        restoreTree(data + 1, size - 1, byteOrder);
    else
        loadRecord(data + 1, size - 1, byteOrder);
    // Deferred changes reach (and leave) the update handler as in the program's idle step.
    UController controller;
    controller.idle();
    return 0;
}
