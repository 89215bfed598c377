// Track lists and group events read from outside. The first input byte chooses: 0 a track list
// in binary archive form (`MTrackList::load`: the node part, an int16, an int32 count, then the
// tracks one by one), 1 a track list as an attribute tree in binary form ("Tracks"), 2 a group
// event in binary archive form (the part, then its virtual group list, which a load never keeps).
// Whatever was read must hold only events, each with the list as its holding node, survive an
// activation round, and be written and read back.
#include "sequencer/model/edit/events/mgroupevent.h"
#include "sequencer/model/project/mtracklist.h"
#include "tests/fuzz/archivedobjects.h"
#include "tests/fuzz/fuzzsupport.h"

namespace {

using fuzz::require;

void checkList(MTrackList& list) {
    MAccessor* reader = list.newAccessor(MAccessor::kRead);
    int32 walked = 0;
    reader->first();
    while (MEvent* event = reader->next()) {
        require(event->getParentNode() == &list);
        walked++;
    }
    reader->release();
    require(walked == list.getEventCount());
}

void exerciseList(MTrackList& list) {
    checkList(list);
    CmObject* copy = list.clone();
    checkList(static_cast<MTrackList&>(*copy));
    copy->release();
    fuzz::writeAndReadBack<MTrackList>(&list, "MTrackList", [](MTrackList& again) { checkList(again); });
}

void exerciseGroup(MGroupEvent& group) {
    require(group.getVirtualGroups().count() == 0);
    if (MDataNode* node = group.getContentNode(); node && node->isTypeOf("MTrackList"))
        checkList(static_cast<MTrackList&>(*node));
    fuzz::writeAndReadBack<MGroupEvent>(
        &group, "MGroupEvent", [](MGroupEvent& again) { require(again.getVirtualGroups().count() == 0); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t choice = data[0] % 3;
    FMemoryStream input;
    fuzz::fill(input, data + 1, size - 1);
    if (choice == 1) {
        FAttributes* tree = fuzz::readAttributeTree(input);
        auto* list = new MTrackList;
        list->restoreAttributes(*tree);
        tree->release();
        exerciseList(*list);
        list->release();
        return 0;
    }
    CmObject* object = fuzz::readObjectOf(input, choice == 0 ? "MTrackList" : "MGroupEvent");
    if (!object) return 0;
    if (choice == 0 && object->isTypeOf("MTrackList"))
        exerciseList(static_cast<MTrackList&>(*object));
    else if (choice == 2 && object->isTypeOf("MGroupEvent"))
        exerciseGroup(static_cast<MGroupEvent&>(*object));
    object->release();
    return 0;
}
