// Editing the patchers' connection tables: what the connections window and the channel do to
// the remembered routing (toggling a speaker's direct path, moving and rotating entries,
// resetting). These change the tables only; the channel rebuilds the wires afterwards.
#include "sequencer/audio/graph/patchers/pluxconnectionarrangement.h"
#include "sequencer/audio/graph/patchers/pluxoppatcher.h"
#include "sequencer/audio/graph/patchers/pluxoppatchertables.h"

#include <cstdlib>

using namespace PluxPatcherTables;

// Looks at this patcher's input table alone, for a link from bus 0 of the previous patcher at the
// same speaker. The matching entry in the previous patcher's output table is not checked.
bool PluxOpPatcher::isConnectedFromPrevious(const ASpeakerProperty& speaker) const {
    return previous && listNames(inputEntryFor(speaker), previous, 0, speaker.getType());
}

// Both halves of the detour must be in the tables: the previous patcher's output entry names the
// inner operator, and so does this input entry. One half alone does not count.
bool PluxOpPatcher::isRoutedThroughInner(const ASpeakerProperty& speaker) const {
    if (!innerOperator || !previous) return false;
    return listNamesOperator(previous->outputEntryFor(speaker), innerOperator) &&
           listNamesOperator(inputEntryFor(speaker), innerOperator);
}

bool PluxOpPatcher::toggleConnection(const ASpeakerProperty& speaker) {
    if (!previous) return false;
    const int32 type = speaker.getType();
    if (!getInputArrangement(0)->hasSpeaker(type) || !previous->getOutputArrangement(0)->hasSpeaker(type))
        return false;
    // A direct path is stored twice, in the previous patcher's output entry and in this input
    // entry, so both are edited together. Links with the inner operator in the same lists stay.
    if (isConnectedFromPrevious(speaker)) {
        PluxOpPatcher* self = this;
        PluxOpPatcher* source = previous;
        removeFromListIf(previous->outputEntryFor(speaker),
                         [self, type](const PluxSpeakerConnection& connection) {
                             return connection.names(self, 0, type);
                         });
        removeFromListIf(inputEntryFor(speaker), [source, type](const PluxSpeakerConnection& connection) {
            return connection.names(source, 0, type);
        });
    } else {
        if (isRoutedThroughInner(speaker)) return false;
        previous->addOutputConnection(speaker, this, 0, speaker);
        addInputConnection(speaker, previous, 0, speaker);
    }
    requestChannelRebuild();
    notifyChanged(kChanged);
    return true;
}

// Rebuilds the input side from the previous patcher's output table. Only links between equal
// speakers count: left to left is restored, left to right is not. A link already present is not
// added again.
void PluxOpPatcher::restoreFromPrevious() {
    if (!previous) return;
    const ASpeakerArrangement previousOutput(*previous->getOutputArrangement(0));
    const ASpeakerArrangement& input = *getInputArrangement(0);
    for (int32 i = 0; i < previousOutput.getSpeakerCount(); ++i) {
        const ASpeakerProperty speaker(previousOutput.getSpeakerTypeAt(i));
        if (!input.hasSpeaker(speaker.getType())) continue;
        if (!listNames(previous->getOutputEntry(i), this, 0, speaker.getType())) continue;
        appendUnlessNamed(inputEntryFor(speaker), previous, 0, speaker.getType());
    }
    // A speaker the inner operator carries keeps no direct path besides.
    for (int32 i = 0; i < input.getSpeakerCount(); ++i) {
        const ASpeakerProperty speaker(input.getSpeakerTypeAt(i));
        // The direct path is known to exist here, so the toggle can only remove it, from both
        // tables.
        if (isConnectedFromPrevious(speaker) && isRoutedThroughInner(speaker)) toggleConnection(speaker);
    }
}

// Leaves the previous patcher's output table alone, so that restoreFromPrevious can rebuild the
// dropped links from it.
void PluxOpPatcher::dropEntriesFromPrevious() {
    if (!previous) return;
    const PluxOperator* source = previous;
    removeConnectionsIf(inputTable, [source](const PluxSpeakerConnection& connection) {
        return connection.getPeer() == source;
    });
}

// Links from the previous patcher belong to a speaker, not to a list, so they are taken out before
// the lists shift and put back by speaker afterwards. Links from the inner operator shift with
// their list.
void PluxOpPatcher::moveInputEntry(int32 from, int32 to) {
    dropEntriesFromPrevious();
    moveEntry(inputTable, from, to);
    restoreFromPrevious();
}

void PluxOpPatcher::moveOutputEntry(int32 from, int32 to) {
    if (!next) return;
    PluxOpPatcher* following = next;
    // The next patcher's input entries mirror this table, so they go before it changes and are
    // rebuilt from the result at the end.
    following->dropEntriesFromPrevious();
    moveEntry(outputTable, from, to);

    const ASpeakerArrangement output(*getOutputArrangement(0));
    const ASpeakerArrangement& followingInput = *following->getInputArrangement(0);
    // The move leaves an empty list at this index, so its direct path has to be entered anew.
    if (to >= 0 && to < output.getSpeakerCount()) {
        const ASpeakerProperty speaker(output.getSpeakerTypeAt(to));
        if (followingInput.hasSpeaker(speaker.getType()))
            appendUnlessNamed(getOutputEntry(to), following, 0, speaker.getType());
    }
    // Entries to the next patcher itself are aimed at the speaker of their own list.
    for (int32 i = 0; i < output.getSpeakerCount(); ++i) {
        CmLinkedList* list = getOutputEntry(i);
        const int32 own = output.getSpeakerTypeAt(i);
        const bool kept = followingInput.hasSpeaker(own);
        bool aimed = false;
        for (PluxSpeakerConnection* connection : connectionsOf(list)) {
            if (connection->getPeer() != following || connection->getPeerBus() != 0) continue;
            // One entry per speaker: a second one aimed at the same speaker would be a copy.
            if (!kept || aimed) {
                list->removeObject(connection);
                continue;
            }
            // After a move from 1 to 0, the former list 0 sits at index 1 but still names the
            // speaker of index 0; here it gets the speaker of index 1.
            connection->set(following, 0, own);
            aimed = true;
        }
    }
    following->restoreFromPrevious();
}

// A move discards the list at its starting index, so an entry fed by the inner operator is not
// free: that link would be lost.
bool PluxOpPatcher::isInputEntryFree(int32 index) const {
    if (!innerOperator) return true;
    return !listNamesOperator(getInputEntry(index), innerOperator);
}

// Output entries lead into the next patcher, so its inner operator is the one that counts here.
bool PluxOpPatcher::isOutputEntryFree(int32 index) const {
    if (!next || !next->innerOperator) return true;
    return !listNamesOperator(getOutputEntry(index), next->innerOperator);
}

// Positive steps bring the last entry to the front, negative ones send the first to the back: with
// four inputs, +1 moves 3 to 0 and -1 moves 0 to 3. The answer is false when nothing moved.
bool PluxOpPatcher::rotateEntries(int32 outputSteps, int32 inputSteps) {
    const int32 inputs = countInputEntries();
    if (inputs < 2) return false;
    if (previous && previous->countOutputEntries() < 2) return false;

    bool moved = false;
    if (outputSteps == inputSteps) {
        const int32 outputs = previous ? previous->countOutputEntries() : 0;
        for (int32 step = 0; step < std::abs(outputSteps); ++step) {
            const int32 inputFrom = outputSteps > 0 ? inputs - 1 : 0;
            const int32 inputTo = outputSteps > 0 ? 0 : inputs - 1;
            const int32 outputFrom = outputSteps > 0 ? outputs - 1 : 0;
            const int32 outputTo = outputSteps > 0 ? 0 : outputs - 1;
            // Both sides are tested before either moves, which keeps them in step. A blocked step
            // changes no table, so the remaining steps are blocked as well.
            if (!isInputEntryFree(inputFrom)) continue;
            if (previous && !previous->isOutputEntryFree(outputFrom)) continue;
            // The output side goes first because moveInputEntry restores its links from that
            // table.
            if (previous) previous->moveOutputEntry(outputFrom, outputTo);
            moveInputEntry(inputFrom, inputTo);
            moved = true;
        }
    } else if (outputSteps != 0 && previous) {
        // Different steps rotate one side alone: the output side when it is asked to move.
        const int32 outputs = previous->countOutputEntries();
        // The input steps are ignored here: with 1 for the output and 2 for the input, only the
        // output side moves, by one.
        for (int32 step = 0; step < std::abs(outputSteps); ++step) {
            const int32 from = outputSteps > 0 ? outputs - 1 : 0;
            const int32 to = outputSteps > 0 ? 0 : outputs - 1;
            if (!previous->isOutputEntryFree(from)) continue;
            previous->moveOutputEntry(from, to);
            moved = true;
        }
    } else {
        for (int32 step = 0; step < std::abs(inputSteps); ++step) {
            const int32 from = inputSteps > 0 ? inputs - 1 : 0;
            const int32 to = inputSteps > 0 ? 0 : inputs - 1;
            if (!isInputEntryFree(from)) continue;
            moveInputEntry(from, to);
            moved = true;
        }
    }
    if (!moved) return false;
    requestChannelRebuild();
    notifyChanged(kChanged);
    return true;
}

// Clears both sides of the link before matchArrangements runs, so no old entry survives on one
// side only.
void PluxOpPatcher::resetConnections(bool updateInner) {
    if (previous) previous->clearOutputConnections();
    clearInputConnections();
    matchArrangements(ASpeakerArrangement(), ASpeakerArrangement(), updateInner);
}

void PluxOpPatcher::refreshConnections() {
    // Without a previous patcher the tables stay as they are, but the rebuild and the notification
    // still follow.
    if (previous) resetConnections(false);
    requestChannelRebuild();
    notifyChanged(kChanged);
}
