/*
 * Builds, copies, searches and edits the two-level connection tables, in which the position of a
 * list stands for a speaker. Both levels own what they hold, so taking an entry out also gives up
 * its connections. The searches accept a null list or table and find nothing in it, and adding
 * goes through such a search to keep duplicates out.
 */
#include "sequencer/audio/graph/patchers/pluxoppatchertables.h"

#include <utility>

namespace PluxPatcherTables {

CmLinkedList* newTable() {
    auto* table = new CmLinkedList;
    table->setOwnership(CmContainer::kOwning);
    return table;
}

// A null table gives an empty one, so the caller gets a table of its own in either case.
CmLinkedList* copyTable(const CmLinkedList* table) {
    CmLinkedList* copy = newTable();
    if (!table) return copy;
    for (int32 i = 0; i < table->count(); ++i) {
        CmLinkedList* list = newTable();
        for (PluxSpeakerConnection* connection : connectionsOf(static_cast<CmLinkedList*>(table->at(i))))
            list->append(connection->clone());
        copy->append(list);
    }
    return copy;
}

void emptyLists(CmLinkedList* table) {
    if (!table) return;
    for (int32 i = 0; i < table->count(); ++i) static_cast<CmLinkedList*>(table->at(i))->removeAll();
}

// The result is a separate vector of borrowed pointers, so a caller may remove connections from
// the list while walking it.
std::vector<PluxSpeakerConnection*> connectionsOf(const CmLinkedList* list) {
    std::vector<PluxSpeakerConnection*> connections;
    if (!list) return connections;
    for (const CmLink* link = list->getHead(); link; link = link->next)
        connections.push_back(static_cast<PluxSpeakerConnection*>(link->object));
    return connections;
}

bool listNames(const CmLinkedList* list, const PluxOperator* op, int32 bus, int32 speakerType) {
    if (!list) return false;
    for (const CmLink* link = list->getHead(); link; link = link->next)
        if (static_cast<const PluxSpeakerConnection*>(link->object)->names(op, bus, speakerType)) return true;
    return false;
}

bool anyListNames(const CmLinkedList* table, const PluxOperator* op, int32 bus, int32 speakerType) {
    if (!table) return false;
    for (int32 i = 0; i < table->count(); ++i)
        if (listNames(static_cast<CmLinkedList*>(table->at(i)), op, bus, speakerType)) return true;
    return false;
}

bool listNamesOperator(const CmLinkedList* list, const PluxOperator* op) {
    if (!list) return false;
    for (const CmLink* link = list->getHead(); link; link = link->next)
        if (static_cast<const PluxSpeakerConnection*>(link->object)->getPeer() == op) return true;
    return false;
}

bool appendUnlessNamed(CmLinkedList* list, PluxOperator* op, int32 bus, int32 speakerType) {
    if (!list || listNames(list, op, bus, speakerType)) return false;
    list->append(new PluxSpeakerConnection(op, bus, speakerType));
    return true;
}

// From left, right to right, centre: the list of right moves to index 0, centre gets an empty list
// and the list of left is released.
void rearrangeTable(CmLinkedList* table, const ASpeakerArrangement& oldArrangement,
                    const ASpeakerArrangement& newArrangement) {
    // Take the old lists out (the caller gets the list's reference with removeFirst).
    std::vector<CmLinkedList*> old;
    while (!table->isEmpty()) old.push_back(static_cast<CmLinkedList*>(table->removeFirst()));
    for (int32 i = 0; i < newArrangement.getSpeakerCount(); ++i) {
        const int32 at = oldArrangement.indexOfSpeaker(newArrangement.getSpeakerTypeAt(i));
        CmLinkedList* list = nullptr;
        // The swap leaves null behind, so the release loop below passes over lists that were
        // reused.
        if (at >= 0 && at < static_cast<int32>(old.size())) std::swap(list, old[static_cast<size_t>(at)]);
        table->append(list ? list : newTable());
    }
    for (CmLinkedList* list : old)
        if (list) list->release();
}

// With lists A, B, C, a move from 2 to 0 gives empty, A, B: the contents of C are not carried
// along.
void moveEntry(CmLinkedList* table, int32 from, int32 to) {
    if (!table || from < 0 || from >= table->count() || to < 0 || to >= table->count()) return;
    table->removeAtIndex(from);
    table->insertAt(to, newTable());
}

} // namespace PluxPatcherTables
