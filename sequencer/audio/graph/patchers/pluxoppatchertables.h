// Helpers over the patchers' connection tables, for the patcher sources only.
//
// A table is an owning `CmLinkedList` with one entry per speaker of a bus; each entry is an
// owning `CmLinkedList` of `PluxSpeakerConnection`. Main thread only.
#pragma once

#include "sequencer/audio/graph/patchers/pluxconnectionarrangement.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"

#include <vector>

namespace PluxPatcherTables {

// An empty owning list.
CmLinkedList* newTable();
// A table of its own with every list and connection cloned (naming the same operators).
CmLinkedList* copyTable(const CmLinkedList* table);
// Empties every list of the table, keeping the lists.
void emptyLists(CmLinkedList* table);
// The connections of one list, in order.
std::vector<PluxSpeakerConnection*> connectionsOf(const CmLinkedList* list);
// The list has a connection naming op, bus and a speaker of the same normalised type.
bool listNames(const CmLinkedList* list, const PluxOperator* op, int32 bus, int32 speakerType);
// Some list of the table does.
bool anyListNames(const CmLinkedList* table, const PluxOperator* op, int32 bus, int32 speakerType);
// The list has a connection naming op (any bus and speaker).
bool listNamesOperator(const CmLinkedList* list, const PluxOperator* op);
// Appends a connection unless the list names it already; true when it was added.
bool appendUnlessNamed(CmLinkedList* list, PluxOperator* op, int32 bus, int32 speakerType);
// Rebuilds the table for a new arrangement of its bus: the list of a speaker kept from the old
// arrangement moves to the speaker's new index, a new speaker gets an empty list, the lists of
// speakers that went are released. A table that does not match the old arrangement (fewer
// lists) gets empty lists where it had none.
void rearrangeTable(CmLinkedList* table, const ASpeakerArrangement& oldArrangement,
                    const ASpeakerArrangement& newArrangement);
// Removes the entry at from (released) and inserts an empty list at to; nothing outside.
void moveEntry(CmLinkedList* table, int32 from, int32 to);

// Removes (and releases) every connection of every list for which remove answers true.
template <typename Predicate> void removeConnectionsIf(CmLinkedList* table, Predicate remove) {
    if (!table) return;
    for (int32 i = 0; i < table->count(); ++i) {
        auto* list = static_cast<CmLinkedList*>(table->at(i));
        for (PluxSpeakerConnection* connection : connectionsOf(list))
            if (remove(static_cast<const PluxSpeakerConnection&>(*connection)))
                list->removeObject(connection);
    }
}

// The same over one list.
template <typename Predicate> void removeFromListIf(CmLinkedList* list, Predicate remove) {
    if (!list) return;
    for (PluxSpeakerConnection* connection : connectionsOf(list))
        if (remove(static_cast<const PluxSpeakerConnection&>(*connection))) list->removeObject(connection);
}

} // namespace PluxPatcherTables
