// Pool media descriptors from outside data, as projects store them. The first input byte chooses:
// bit 0 reads the rest as this program's own files do (the earlier layout of version-0 records),
// bit 1 reads it as an attribute tree in binary form restored into a descriptor, else as a
// descriptor in binary archive form (path, asset id, history number, origin time, counted
// entries). Whatever was taken must answer its name, length and interface queries with usable
// values; it is then copied, written in both forms and read back. Nothing here touches the files
// the input names beyond asking whether they exist.
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/model/media/pmediadescriptor.h"
#include "sequencer/model/project/mcopymodeflags.h"
#include "tests/fuzz/archivedobjects.h"
#include "tests/fuzz/fuzzsupport.h"

namespace {

void checkDescriptor(PMediaDescriptor& medium) {
    if (medium.getHistoryNumber() < 0) fuzz::fail("negative history number");
    String text;
    medium.getLengthText(text);
    medium.getInfoText(text);
    medium.getTypeText(text);
    if (!medium.getDisplayName()) fuzz::fail("no display name");
    medium.isOnline();
    FTaggedValue value;
    if (FAttributes* list = medium.findAdditional()) {
        for (int32 i = 0; i < list->countAttributes() && i < 16; ++i)
            if (const char8* id = list->getAttributeID(i)) medium.getAttribute(id, value);
    }
    value.clear();
    medium.getReference();
}

void useDescriptor(PMediaDescriptor& medium) {
    checkDescriptor(medium);
    CmObject* made = medium.clone();
    auto* copy = static_cast<PMediaDescriptor*>(made);
    checkDescriptor(*copy);
    if (copy->getHistoryNumber() != 0 || copy->getPool()) fuzz::fail("a copy kept history number or pool");
    copy->release();
    fuzz::writeAndReadBack<PMediaDescriptor>(&medium, "PMediaDescriptor", [&](PMediaDescriptor& again) {
        checkDescriptor(again);
        if (again.getHistoryNumber() != medium.getHistoryNumber()) fuzz::fail("history number changed");
    });
    auto* tree = new FAttributes;
    if (medium.storeAttributes(*tree)) {
        auto* again = new PMediaDescriptor;
        again->restoreAttributes(*tree);
        checkDescriptor(*again);
        again->release();
    }
    tree->release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Choices choices(data, size);
    const uint8_t choice = choices.byte();
    CopyModeScope earlier(CopyModeFlags::restoreMode, (choice & 1) ? CopyModeFlags::kEarlierLinuxLayout : 0);
    FMemoryStream input;
    fuzz::fill(input, data, size);
    if (choice & 2) {
        FAttributes* tree = fuzz::readAttributeTree(input);
        auto* medium = new PMediaDescriptor;
        medium->restoreAttributes(*tree);
        tree->release();
        useDescriptor(*medium);
        medium->release();
    } else {
        CmObject* object = fuzz::readObjectOf(input, "PMediaDescriptor");
        if (object && object->isTypeOf("PMediaDescriptor"))
            useDescriptor(*static_cast<PMediaDescriptor*>(object));
        if (object) object->release();
    }
    return 0;
}
