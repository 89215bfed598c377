// How the edit tests compare model states: the binary form of stored attribute trees, the order
// of a list node's events, and the rounds of undo and redo that must bring a node back to
// exactly its stored form each time.
#pragma once

#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/edit/commands/mcommand.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "tests/support/bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The tree in its binary archive form; the tree is released.
inline std::string attributeBytes(FAttributes* tree) {
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        EXPECT_TRUE(tree->save(writer));
    }
    tree->release();
    return streamBytes(stream);
}

// The object's stored attribute tree in its binary form.
inline std::string storedForm(CmObject* object) {
    auto* tree = new FAttributes;
    EXPECT_TRUE(object->storeAttributes(*tree));
    return attributeBytes(tree);
}

// The node's own tree, then each event's tree (with its content node) in the node's order.
inline std::string modelForm(MListNode* node) {
    auto* own = new FAttributes;
    EXPECT_TRUE(node->MDataNode::storeAttributes(*own));
    std::string form = attributeBytes(own);
    for (CmIDLink* link = node->getEvents().getHead(); link; link = link->getNext())
        form += "|" + storedForm(static_cast<MEvent*>(link));
    return form;
}

// The starts of a list node's events in their order.
inline std::vector<double> startsOf(MListNode* node) {
    std::vector<double> starts;
    for (CmIDLink* link = node->getEvents().getHead(); link; link = link->getNext())
        starts.push_back(static_cast<MEvent*>(link)->getStart());
    return starts;
}

// Performs the command in root's history (the history takes over the caller's reference), then
// undoes and redoes it twice: the node's model form must change with the edit, be `before`
// again after every undo (the history unmodified) and the edited form after every redo.
inline void expectExactUndoRounds(MCommand* command, MRoot* root, MListNode* node, const std::string& before,
                                  const char* edit) {
    GActionProcessor* history = root->getActionProcessor();
    ASSERT_TRUE(MCommand::perform(command, u"Edit", root)) << edit;
    command->release();
    const std::string after = modelForm(node);
    EXPECT_NE(after, before) << edit;
    for (int round = 0; round < 2; round++) {
        ASSERT_TRUE(history->undo()) << edit;
        EXPECT_EQ(modelForm(node), before) << edit << " round " << round;
        EXPECT_FALSE(history->isModified()) << edit;
        ASSERT_TRUE(history->redo()) << edit;
        EXPECT_EQ(modelForm(node), after) << edit << " round " << round;
    }
}
