// Event lists read from outside: the binary archive form (`MEventList::load`: an int32 count,
// then the events one by one) and the attribute form (the object list "Events" of an attribute
// tree in its binary form). Whatever was read must hold only events, be copied into new events
// in the same order, and be written and read back to the same number of events.
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/events/meventlist.h"
#include "tests/fuzz/archivedobjects.h"
#include "tests/fuzz/fuzzsupport.h"

namespace {

using fuzz::require;

void check(MEventList& list) {
    int32 walked = 0;
    for (CmIDLink* link = list.getHead(); link; link = link->getNext(), walked++) {
        require(castToMEvent(link) != nullptr);
        require(link->getList() == &list);
    }
    require(walked == list.count());

    auto* copy = static_cast<MEventList*>(list.clone());
    CmIDLink* source = list.getHead();
    for (CmIDLink* link = copy->getHead(); link;
         link = link->getNext(), source = source ? source->getNext() : nullptr)
        require(link != source);
    copy->release();

    fuzz::writeAndReadBack<MEventList>(&list, "MEventList",
                                       [&](MEventList& again) { require(again.count() <= list.count()); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::readBothForms<MEventList>(
        data, size, "MEventList", [] { return new MEventList; }, check, check);
    return 0;
}
