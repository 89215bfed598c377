// The macro edit commands: the shuffle moves decide their moves on their first run, after the
// commands queued before them in the same macro, and replay exactly those on redo; the track move
// and the track-list mark are exchanges whose undo is the same run; the overlap removal clears
// the spans of the edited events of what else lies there; the range removal asks the edit
// handler of its context's object.
#include "sequencer/model/edit/commands/mmacroeditcommands.h"

#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/edit/context/meditcontext.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/model/edit/commands/mcommandbuilder.h"
#include "sequencer/model/edit/commands/mmovecommand.h"
#include "sequencer/model/edit/commands/mstructurecommands.h"
#include "sequencer/model/edit/events/meventattributes.h"
#include "sequencer/model/edit/events/meventhandler.h"
#include "tests/model/edit/commands/mstoredforms.h"
#include "tests/model/edit/handlerproject.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The names of the tracks of the list, in order.
std::string macroEditTrackOrder(MDataNode* list) {
    std::string text;
    for (int32 i = 0; i < list->getEventCount(); i++) {
        if (!text.empty()) text += " ";
        const char16* name = list->getEventAt(i)->getName();
        for (; name && *name; ++name) text += static_cast<char>(*name);
    }
    return text;
}

// Performs the macro with a title in the project's history (the history takes the reference).
bool macroEditPerform(HandlerProject& p, MMacroCommand* macro, const char16* title = u"Edit") {
    const bool done = MCommand::perform(macro, title, p.root);
    macro->release();
    ReplaceBatch::finish();
    return done;
}

} // namespace

// Each shuffle command inside a macro, after an insert queued before it: the moves it decides on
// its first run see the inserted event; undo gives back the stored project and redo the edited
// one, and redo replays the first run's moves only (an event put in later is not moved).
TEST(MacroEditCommands, shuffleCommandsDecideTheirMovesOnTheFirstRun) {
    struct Case {
        const char* name;
        // Builds the shuffle command over the node, with the events at 2, 4 and 6 (index 0..2).
        std::function<MCommand*(MDataNode*, MEvent* const*)> make;
        const char* after;
    };
    const Case cases[] = {
        {"events from the reference on move, the reference stays",
         [](MDataNode* n, MEvent* const* e) { return new MShuffleMoveCommand(n, e[1], 10, false); },
         "2-3 4-5 14-15 16-17"},
        {"with the reference included it moves too",
         [](MDataNode* n, MEvent* const* e) { return new MShuffleMoveCommand(n, e[1], 10, true); },
         "2-3 14-15 14-15 16-17"},
        {"a fixed position moves what starts there or later, except the excluded",
         [](MDataNode* n, MEvent* const* e) {
             auto* command = new MShuffleMoveVCommand(n, 4, -1, e[2]);
             return command;
         },
         "2-3 3-4 3-4 6-7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HandlerProject p;
        MEvent* events[3] = {p.add(0, 2, 1), p.add(0, 4, 1), p.add(0, 6, 1)};
        const std::string before = p.storedTree();
        auto* macro = new MMacroCommand;
        // The insert runs first: the event at 4 (the same start as the reference) is there when
        // the shuffle looks.
        macro->add(new MInsertCommand(new Piece(4, 1), p.node(0)));
        MCommand* shuffle = c.make(p.node(0), events);
        macro->add(shuffle);
        ASSERT_TRUE(macroEditPerform(p, macro));
        EXPECT_EQ(p.spans(0), c.after);
        const std::string after = p.storedTree();
        p.expectUndoGivesBack(before);
        // An event that was not there at the first run.
        MEvent* late = p.add(0, 8, 1);
        ASSERT_TRUE(p.history()->redo());
        EXPECT_DOUBLE_EQ(late->getStart(), 8.0);
        ASSERT_TRUE(p.history()->undo());
        ASSERT_TRUE(p.node(0)->removeEvent(late));
        late->release();
        ASSERT_TRUE(p.history()->redo());
        EXPECT_EQ(p.storedTree(), after);
    }
}

TEST(MacroEditCommands, shuffleCommandsFailWithoutAnAccessor) {
    ClosableNode node;
    auto* event = new Piece(1, 1);
    ASSERT_TRUE(node.addEvent(event));
    struct Withheld : ClosableNode {
        MAccessor* newAccessor(int32) override { return nullptr; }
    } closed;
    MShuffleMoveCommand moves(&closed, event, 1, true);
    EXPECT_FALSE(moves.doIt());
    MShuffleMoveVCommand after(&closed, 0, 1);
    EXPECT_FALSE(after.doIt());
    // With an accessor the same commands run.
    MShuffleMoveVCommand open(&node, 0, 1);
    EXPECT_TRUE(open.doIt());
    EXPECT_DOUBLE_EQ(event->getStart(), 2.0);
}

// A track moved to index -1 goes to the end, to an index before the track at that index; undo
// puts it back where it was, redo moves it again; the project's stored form follows exactly.
TEST(MacroEditCommands, aTrackMovesAndUndoPutsItBack) {
    struct Case {
        const char* name;
        int32 from;
        int32 index;
        const char* after;
    };
    const Case cases[] = {
        {"index -1 appends", 0, -1, "B C D A"},
        {"an index past the end appends", 1, 9, "A C D B"},
        {"before the track at the index", 3, 1, "A D B C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HandlerProject p(4);
        const char16* names[] = {u"A", u"B", u"C", u"D"};
        for (int t = 0; t < 4; t++) p.tracks[t]->setName(names[t]);
        const std::string before = p.storedTree();
        auto* macro = new MMacroCommand;
        macro->add(new MMoveTrackCommand(p.tracks[c.from], p.trackList, c.index));
        ASSERT_TRUE(macroEditPerform(p, macro, u"Move Tracks"));
        EXPECT_EQ(macroEditTrackOrder(p.trackList), c.after);
        const std::string after = p.storedTree();
        for (int round = 0; round < 2; round++) {
            ASSERT_TRUE(p.history()->undo());
            EXPECT_EQ(macroEditTrackOrder(p.trackList), "A B C D");
            EXPECT_EQ(p.storedTree(), before);
            ASSERT_TRUE(p.history()->redo());
            EXPECT_EQ(p.storedTree(), after);
        }
    }
}

// The mark of a track: set, replaced, removed; a negative value on a track without mark removes
// nothing, and its undo (the old value -1) removes again.
TEST(MacroEditCommands, theTrackListMarkIsExchanged) {
    struct Case {
        const char* name;
        int32 initial; // -1: no mark
        int32 value;
        int32 afterDo;
    };
    const Case cases[] = {
        {"set on a track without mark", -1, 3, 3},
        {"replaced", 2, 5, 5},
        {"removed", 4, -1, -1},
        {"nothing to remove", -1, -1, -1},
    };
    auto mark = [](MEvent* track) {
        const FIntIDAttribute* entry = track->findAttribute(EventAttributes::kTrackListId);
        return entry ? static_cast<int32>(entry->getInt()) : -1;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HandlerProject p;
        MEvent* track = p.tracks[0];
        if (c.initial >= 0) track->setAttributeInt(EventAttributes::kTrackListId, c.initial);
        MSetTrackListCommand command(track, c.value);
        ASSERT_TRUE(command.doIt());
        EXPECT_EQ(mark(track), c.afterDo);
        EXPECT_EQ(command.getValue(), c.initial);
        ASSERT_TRUE(command.undoIt());
        EXPECT_EQ(mark(track), c.initial);
        ASSERT_TRUE(command.redoIt());
        EXPECT_EQ(mark(track), c.afterDo);
    }
}

// The overlap removal after an edit: each row places events on one track, names the edited ones
// and the flags, and gives the track afterwards. Undo gives back the stored project.
TEST(MacroEditCommands, overlapRemovalClearsTheEditedSpans) {
    struct Case {
        const char* name;
        std::vector<Span> events;
        std::vector<int> edited; // indexes into events
        uint16 flags;
        const char* after;
    };
    const Case cases[] = {
        {"an event wholly inside an edited one is removed", {{2, 6}, {3, 1}}, {0}, 0, "2-8"},
        {"an event overlapping the edited start keeps its left part", {{4, 4}, {2, 4}}, {0}, 0, "2-4 4-8"},
        {"an event overlapping the edited end keeps its right part", {{2, 4}, {5, 3}}, {0}, 0, "2-6 6-8"},
        {"an event reaching over both edges keeps both outside parts",
         {{4, 2}, {2, 6}},
         {0},
         0,
         "2-4 4-6 6-8"},
        {"two edited events cut the same event twice",
         {{3, 1}, {6, 1}, {2, 6}},
         {0, 1},
         0,
         "2-3 3-4 4-6 6-7 7-8"},
        {"events outside every edited span stay",
         {{4, 2}, {1, 1}, {7, 2}, {5, 2}},
         {0},
         0,
         "1-2 4-6 6-7 7-9"},
        {"edited events that only mark are not cut by each other",
         {{2, 4}, {4, 4}, {5, 1}},
         {0, 1},
         MRemoveOverlapsPostCommand::EditedOnlyMark,
         "2-6 4-8"},
        {"edited events cut each other in list order without the mark flag",
         {{2, 4}, {4, 4}},
         {0, 1},
         0,
         "2-6 6-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HandlerProject p;
        std::vector<MEvent*> events;
        for (const Span& s : c.events) events.push_back(p.add(0, s.at, s.span, s.flags));
        const std::string before = p.storedTree();
        auto* command = new MRemoveOverlapsPostCommand(p.context(0));
        command->setFlags(c.flags);
        for (int i : c.edited) command->addEdited(events[i]);
        auto* macro = new MMacroCommand;
        macro->add(command);
        ASSERT_TRUE(macroEditPerform(p, macro, u"Paste"));
        EXPECT_EQ(p.spans(0), c.after);
        const std::string after = p.storedTree();
        p.expectUndoRedo(before, after);
    }
}

// A second run (redo) replays the first run's removals and does not look at the node again: an
// event put into the edited span after the first run stays.
TEST(MacroEditCommands, overlapRemovalLooksAtTheNodeOnlyOnce) {
    HandlerProject p;
    MEvent* edited = p.add(0, 2, 6);
    p.add(0, 3, 1);
    auto* command = new MRemoveOverlapsPostCommand(p.context(0), edited);
    command->addRef();
    auto* macro = new MMacroCommand;
    macro->add(command);
    ASSERT_TRUE(macroEditPerform(p, macro));
    EXPECT_EQ(p.spans(0), "2-8");
    EXPECT_EQ(command->getContext(), nullptr);
    EXPECT_EQ(command->countEdited(), 0);
    ASSERT_TRUE(p.history()->undo());
    EXPECT_EQ(p.spans(0), "2-8 3-4");
    MEvent* later = p.add(0, 5, 1);
    ASSERT_TRUE(p.history()->redo());
    EXPECT_EQ(p.spans(0), "2-8 5-6");
    EXPECT_DOUBLE_EQ(later->getStart(), 5.0);
    command->release();
}

// The range removal asks the track's handler to delete the range through a builder whose macro
// is the command itself, on the first run; redo replays it.
TEST(MacroEditCommands, rangeRemovalDeletesThroughTheHandler) {
    HandlerProject p;
    p.add(0, 2, 8);
    p.add(0, 12, 1);
    const std::string before = p.storedTree();
    auto* macro = new MMacroCommand;
    macro->add(new MRemoveRangePostCommand(p.context(0), 4, 2));
    ASSERT_TRUE(macroEditPerform(p, macro, u"Delete Range"));
    EXPECT_EQ(p.spans(0), "2-4 6-10 12-13");
    const std::string after = p.storedTree();
    p.expectUndoRedo(before, after);
}

// Every command is registered by name with the class chain the command base names.
TEST(MacroEditCommands, registeredWithTheirParents) {
    struct Case {
        const char* name;
        const char* parent;
    };
    const Case cases[] = {
        {"MShuffleMoveCommand", "MMacroCommand"},
        {"MShuffleMoveVCommand", "MMacroCommand"},
        {"MRemoveOverlapsPostCommand", "MMacroCommand"},
        {"MRemoveRangePostCommand", "MMacroCommand"},
        {"MMoveTrackCommand", "MCommand"},
        {"MSetTrackListCommand", "MCommand"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FUnknown* made = ClassFactory::instance()->createInstance(c.name);
        ASSERT_NE(made, nullptr);
        MCommand* command = castToMCommand(made, c.name);
        ASSERT_NE(command, nullptr);
        EXPECT_TRUE(command->isTypeOf(c.parent, true));
        EXPECT_TRUE(command->isTypeOf("MCommand", true));
        // An empty exchange refuses to run.
        if (std::string(c.parent) == "MCommand") {
            EXPECT_FALSE(command->doIt());
        }
        made->release();
    }
}

// An audio event under an edited event: an overlap that begins inside its fade-out zone leaves
// it whole (the two crossfade there); without the fade it is cut at the overlap's start. The
// zones count only in an edit context.
TEST(MacroEditCommands, anOverlapInTheFadeOutZoneDoesNotCutTheAudioEvent) {
    struct Case {
        const char* name;
        double fadeOut;
        bool editContext;
        const char* after;
    };
    const Case cases[] = {
        {"inside the fade-out", 2, true, "2-8 7-9"},
        {"without fade", 0, true, "2-7 7-9"},
        {"in a plain context the fade does not count", 2, false, "2-7 7-9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HandlerProject p;
        auto* audio = new MAudioEvent;
        audio->setStart(2);
        audio->setLength(6);
        if (c.fadeOut > 0) audio->setFadeOutLength(c.fadeOut);
        ASSERT_TRUE(p.node(0)->addEvent(audio));
        MEvent* edited = p.add(0, 7, 2);
        MContext* context = c.editContext ? new MEditContext(p.rootContext, p.tracks[0]) : p.context(0);
        auto* macro = new MMacroCommand;
        macro->add(new MRemoveOverlapsPostCommand(context, edited));
        if (c.editContext) context->release();
        const bool changed = macroEditPerform(p, macro, u"Move");
        EXPECT_EQ(changed, std::string(c.after) != "2-8 7-9");
        EXPECT_EQ(p.spans(0), c.after);
    }
}
