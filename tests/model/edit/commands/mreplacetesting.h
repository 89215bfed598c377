// The model of the replace and split tests: a project root with a few track nodes (list nodes
// bound to the root) holding plain events, the project's virtual groups, and the stored form of
// all of it to compare states by.
#pragma once

#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/commands/mreplacecommand.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/events/mvirtualgroupevent.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "tests/model/edit/commands/mstoredforms.h"
#include "tests/model/edit/meventtesting.h"
#include "tests/support/bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace replacetest {

// The counting event and the track node whose write accessor can be withheld (meventtesting.h).
using ::LiveEvent;
using TrackNode = ::ClosableNode;

inline std::string treeBytes(CmObject* object, bool nodePart) {
    auto* tree = new FAttributes;
    const bool stored = nodePart ? static_cast<MDataNode*>(object)->MDataNode::storeAttributes(*tree)
                                 : object->storeAttributes(*tree);
    EXPECT_TRUE(stored);
    return attributeBytes(tree);
}

struct ReplaceModel {
    explicit ReplaceModel(int tracks = 1) {
        // Changes wait in the root's queue, so the nodes' update flags stay as the edits left them.
        root->setUpdatesSuspended(false);
        for (int i = 0; i < tracks; i++) {
            std::u16string name = u"Track " + std::u16string(1, char16_t(u'A' + i));
            auto* node = new TrackNode(name.c_str());
            node->setRoot(root);
            nodes.push_back(node);
        }
    }
    ~ReplaceModel() {
        ReplaceBatch::finish();
        for (MCommand* command : commands) command->release();
        // The history's commands go before the nodes and events they point to.
        root->getActionProcessor()->clear();
        for (TrackNode* node : nodes) {
            node->setRoot(nullptr);
            node->release();
        }
        root->release();
    }

    // A new event in a track node (the node takes over the only reference).
    LiveEvent* add(int track, double at, double span) {
        auto* event = new LiveEvent(at, span);
        EXPECT_TRUE(nodes[track]->addEvent(event));
        return event;
    }
    // A group of the project holding the events.
    MVirtualGroupEvent* group(const std::vector<MEvent*>& members) {
        MVirtualGroupEvent* made = root->newVirtualGroup(u"Mates");
        for (MEvent* member : members) EXPECT_TRUE(made->getDataNode()->addEvent(member));
        return made;
    }
    // A context of a track node in project seconds.
    MContext* context(int track) {
        auto* made = new MContext(root, nodes[track]);
        contexts.push_back(made);
        return made;
    }

    bool holds(int track, MEvent* event) const { return nodes[track]->getEvents().isMember(event); }
    std::vector<MEvent*> events(int track) const {
        std::vector<MEvent*> list;
        for (CmIDLink* link = nodes[track]->getEvents().getHead(); link; link = link->getNext())
            list.push_back(static_cast<MEvent*>(link));
        return list;
    }

    // Where an event is: "t<track>e<index>", or "out".
    std::string place(MEvent* event) const {
        for (size_t t = 0; t < nodes.size(); t++) {
            std::vector<MEvent*> list = events(int(t));
            auto it = std::find(list.begin(), list.end(), event);
            if (it != list.end()) return "t" + std::to_string(t) + "e" + std::to_string(it - list.begin());
        }
        return "out";
    }

    // The stored model: each node's attribute tree, each event's attribute tree and flags word in
    // node order, then the project's groups in order with the places of their members and whether
    // they still carry interval marks.
    std::string form() const {
        std::string text;
        for (size_t t = 0; t < nodes.size(); t++) {
            text += "[" + treeBytes(nodes[t], true);
            for (MEvent* event : events(int(t)))
                text += "|" + treeBytes(event, false) + "#" + std::to_string(event->getFlags());
            text += "]";
        }
        for (CmIDLink* link = root->getVirtualGroups().getHead(); link; link = link->getNext()) {
            auto* group = static_cast<MVirtualGroupEvent*>(link);
            std::vector<std::string> places;
            MDataNode* members = group->getDataNode();
            for (int32 i = 0; i < members->getEventCount(); i++)
                places.push_back(place(members->getEventAt(i)));
            std::sort(places.begin(), places.end());
            text += "{";
            for (const std::string& p : places) text += p + ",";
            if (group->findAttribute(ReplaceBatch::kGroupBeginKey)) text += "marked";
            text += "}";
        }
        return text;
    }

    // The groups of the project in order.
    std::vector<MVirtualGroupEvent*> groups() const {
        std::vector<MVirtualGroupEvent*> list;
        for (CmIDLink* link = root->getVirtualGroups().getHead(); link; link = link->getNext())
            list.push_back(static_cast<MVirtualGroupEvent*>(link));
        return list;
    }
    static bool member(MVirtualGroupEvent* group, MEvent* event) {
        return static_cast<MVirtualGroup*>(group->getDataNode())->contains(event);
    }

    // Runs the commands as one edit through the project's history (the references are taken).
    bool perform(const std::vector<MCommand*>& edit) {
        auto* macro = new MMacroCommand;
        for (MCommand* command : edit) macro->add(command);
        const bool done = MCommand::perform(macro, u"Edit", root);
        macro->release();
        return done;
    }
    GActionProcessor* history() const { return root->getActionProcessor(); }

    MRoot* root = new MRoot;
    std::vector<TrackNode*> nodes;
    std::vector<MCommand*> commands;
    struct ContextList {
        std::vector<MContext*> list;
        void push_back(MContext* c) { list.push_back(c); }
        ~ContextList() {
            for (MContext* c : list) c->release();
        }
    } contexts;
};

} // namespace replacetest
