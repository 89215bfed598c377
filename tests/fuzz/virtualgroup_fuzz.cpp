// Virtual groups read from outside: a group event or a group node in binary archive form (the node
// part, then the member list: an int16, an int32 count and one object record per member), or a
// group event restored from an XML document. The first input byte chooses (virtualgroupseeds.h).
// Whatever was read must list each member once, every member an event carrying the member flag;
// the member accessor must agree with the node; selection must reach every member; copies must
// share or renew the group as their mode says; and the group must be written and read back with
// the same number of members.
#include "sequencer/foundation/archives/fxmlrootarchive.h"
#include "sequencer/model/edit/events/mvirtualgroupevent.h"
#include "tests/fuzz/archivedobjects.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tests/fuzz/virtualgroupseeds.h"

#include <vector>

namespace {

using fuzz::require;

std::vector<MEvent*> membersOf(MVirtualGroup& group) {
    std::vector<MEvent*> members;
    for (int32 i = 0; i < group.getEventCount(); i++) members.push_back(group.getEventAt(i));
    return members;
}

void checkGroup(MVirtualGroup& group) {
    std::vector<MEvent*> members = membersOf(group);
    for (size_t i = 0; i < members.size(); i++) {
        require(members[i] != nullptr);
        require((members[i]->getFlags() & MEvent::kVirtualGroupMember) != 0);
        for (size_t j = 0; j < i; j++) require(members[j] != members[i]);
    }
    MAccessor* accessor = group.newAccessor(MAccessor::kUnlocked);
    require(accessor->count() == int32(members.size()));
    int32 walked = 0;
    accessor->first();
    while (MEvent* event = accessor->next()) {
        require(accessor->indexOf(event) == walked);
        require(accessor->at(walked) == event);
        walked++;
    }
    require(walked == int32(members.size()));
    accessor->release();
}

void exerciseGroupEvent(MVirtualGroupEvent& event) {
    MVirtualGroup* group = event.getGroup();
    require(group != nullptr);
    require(event.getStart() == 0.0 && event.getLength() == 0.0);
    checkGroup(*group);
    event.setSelected(true);
    for (MEvent* member : membersOf(*group)) require(member->isSelected());
    event.getEventObject()->setSelected(nullptr, false);
    require(!event.isSelected());

    MEvent* fresh = event.duplicate(1);
    require(fresh && castToMVirtualGroupEvent(fresh) && castToMVirtualGroupEvent(fresh)->getGroup() != group);
    require(fresh->getDataNode()->getEventCount() == 0);
    fresh->release();
    MEvent* sharing = event.duplicate(2);
    require(sharing && sharing->getDataNode() == group);
    sharing->release();

    const int32 count = group->getEventCount();
    fuzz::writeAndReadBack<MVirtualGroupEvent>(
        &event, "MVirtualGroupEvent", [count](MVirtualGroupEvent& again) {
            require(again.getGroup() && again.getGroup()->getEventCount() == count);
            checkGroup(*again.getGroup());
        });

    // Letting the first member go clears its flag.
    if (MEvent* first = group->getEventAt(0)) {
        first->addRef();
        require(group->removeEvent(first));
        require((first->getFlags() & MEvent::kVirtualGroupMember) == 0);
        first->release();
    }
}

void readXml(FMemoryStream& input) {
    auto* document = new FAttributes;
    {
        FXmlRootArchive reader(&input, 0);
        reader.readTree(virtualgroupseeds::kDocumentName, document);
    }
    if (FAttributes* own = document->getObjectAttributes(virtualgroupseeds::kHolderKey)) {
        own->addRef();
        auto* event = new MVirtualGroupEvent;
        event->restoreAttributes(*own);
        if (event->getGroup()) exerciseGroupEvent(*event);
        event->release();
        own->release();
    }
    if (CmObject* object = document->getObject(virtualgroupseeds::kHolderKey, "MVirtualGroupEvent")) {
        if (auto* event = castToMVirtualGroupEvent(castToMEvent(object)); event && event->getGroup())
            exerciseGroupEvent(*event);
        object->release();
    }
    document->release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t choice = data[0] % virtualgroupseeds::kChoices;
    FMemoryStream input;
    fuzz::fill(input, data + 1, size - 1);
    if (choice == virtualgroupseeds::kGroupEventXml) {
        readXml(input);
        return 0;
    }
    const bool node = choice == virtualgroupseeds::kGroupObject;
    CmObject* object = fuzz::readObjectOf(input, node ? "MVirtualGroup" : "MVirtualGroupEvent");
    if (!object) return 0;
    if (node && object->isTypeOf("MVirtualGroup")) {
        checkGroup(static_cast<MVirtualGroup&>(*object));
        fuzz::writeAndReadBack<MVirtualGroup>(object, "MVirtualGroup",
                                              [](MVirtualGroup& again) { checkGroup(again); });
    } else if (auto* event = castToMVirtualGroupEvent(castToMEvent(object)); event && event->getGroup()) {
        exerciseGroupEvent(*event);
    }
    object->release();
    return 0;
}
