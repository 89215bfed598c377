// A small project for the tests of the edit handler, the builder's edit operations and the
// macro edit commands: tracks in the root's track list, each with a content node in seconds, and
// a plain event kind with a length whose meeting pieces glue into one.
#pragma once

#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/model/edit/commands/mcommandbuilder.h"
#include "sequencer/model/edit/commands/mreplacecommand.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/events/mvirtualgroupevent.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/project/mtracklist.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "tests/model/edit/commands/mstoredforms.h"
#include "tests/model/edit/meventtesting.h"
#include "tests/support/model/historysteps.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

// A plain event with a length; two pieces that meet glue into one.
class Piece : public AttributeTestEvent {
public:
    FOBJECT_TYPE(Piece, AttributeTestEvent)
    Piece(double at, double span) { start = at, length = span; }
    Piece(const Piece& other) : AttributeTestEvent(other) {}
    CmObject* clone() const override { return new Piece(*this); }
    MEvent* glue(MContext*, MEvent* next) override {
        if (!next || next->getStart() != start + length) return nullptr;
        auto* joined = static_cast<Piece*>(clone());
        joined->length += next->getLength();
        return joined;
    }
};

// A new group of the project named name holding the events (b may be null).
inline MVirtualGroupEvent* handlerEditableGroup(MRoot* root, const char16* name, MEvent* a, MEvent* b) {
    MVirtualGroupEvent* group = root->newVirtualGroup(name);
    group->getGroup()->addEvent(a);
    if (b) group->getGroup()->addEvent(b);
    return group;
}

// Commits the builder's edit under title into the project's history and ends the replace batch
// it opened; true when the commit went through.
inline bool commitAndFinish(MCommandBuilder& builder, const char16* title) {
    const bool done = builder.commit(title);
    ReplaceBatch::finish();
    return done;
}

// An event's place on a track in a table of cases.
struct Span {
    double at, span;
    uint32 flags = 0;
};

// A project of tracks at 0 s, each with a content node in seconds, in the root's track list.
struct HandlerProject {
    explicit HandlerProject(int count = 1) {
        root->setUpdatesSuspended(false);
        root->setDataNode(trackList);
        for (int i = 0; i < count; i++) {
            auto* node = new MListNode(u"Track");
            auto* track = new MTrackEvent(node);
            node->release();
            EXPECT_TRUE(trackList->addEvent(track));
            node->setRoot(root);
            tracks.push_back(track);
        }
        rootContext = new MContext(root);
    }
    ~HandlerProject() {
        root->getActionProcessor()->clear();
        ReplaceBatch::finish();
        for (MContext* c : contexts) c->release();
        rootContext->release();
        root->setDataNode(nullptr);
        trackList->release();
        root->release();
    }

    MDataNode* node(int track) const { return tracks[track]->getDataNode(); }
    MEvent* add(int track, double at, double span, uint32 flags = 0) {
        auto* event = new Piece(at, span);
        event->setFlags(flags);
        EXPECT_TRUE(node(track)->addEvent(event));
        return event;
    }
    // The context of a track inside the root's.
    MContext* context(int track) {
        auto* made = new MContext(rootContext, tracks[track]);
        contexts.push_back(made);
        return made;
    }
    // "start-end" of each event of the track in node order, in project seconds.
    std::string spans(int track) {
        MContext* c = context(track);
        std::string text;
        MDataNode* n = node(track);
        for (int32 i = 0; i < n->getEventCount(); i++) {
            MEvent* e = n->getEventAt(i);
            char item[64];
            std::snprintf(item, sizeof item, "%s%g-%g", text.empty() ? "" : " ", c->getEventStart(e),
                          c->getEventEnd(e));
            text += item;
        }
        return text;
    }
    // A container pointing at the events (null ones left out), as a selection does.
    CmArray& selection(MEvent* a, MEvent* b) {
        picked.removeAll();
        if (a) picked.add(a);
        if (b) picked.add(b);
        return picked;
    }
    GActionProcessor* history() const { return root->getActionProcessor(); }
    // The project as the tests compare it: the root's stored tree in its binary form, at a fixed
    // length, so that the update after an edit does not grow the root and its tracks to the
    // content.
    std::string storedTree() {
        root->setLength(600.0);
        return storedForm(root);
    }
    // Undoes the last step: the stored tree is before again.
    void expectUndoGivesBack(const std::string& before) {
        ::expectUndoGivesBack(
            history(), [this] { return storedTree(); }, before);
    }
    // Undoes and redoes the last step: the stored tree is before, then after.
    void expectUndoRedo(const std::string& before, const std::string& after) {
        ::expectUndoRedo(
            history(), [this] { return storedTree(); }, before, after);
    }

    MRoot* root = new MRoot;
    MTrackList* trackList = new MTrackList(u"Tracks");
    std::vector<MTrackEvent*> tracks;
    MContext* rootContext = nullptr;
    std::vector<MContext*> contexts;
    CmArray picked;
};
