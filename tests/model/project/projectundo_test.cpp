// Undo as the user relies on it, over one project of audio tracks with lanes, a collapsed folder
// holding a nested folder, an edit-group folder, markers and a virtual group: every edit, made
// through the program's own entry point, is one step of the history under its title; undo gives
// back the stored tree byte for byte and redo the edited one; what is saved after the redo reads
// back into the same tree through the XML form (valid for xmllint) and the binary container.
#include "sequencer/base/containers/cmidlinkedlist.h"
#include "sequencer/base/containers/tarray.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/archives/frootarchive.h"
#include "sequencer/foundation/archives/fxmlrootarchive.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/edit/commands/mcommand.h"
#include "sequencer/model/edit/commands/mcommandbuilder.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/commands/mmacroeditcommands.h"
#include "sequencer/model/edit/commands/mtrackcommands.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/context/mrange.h"
#include "sequencer/model/edit/context/mrangevisitor.h"
#include "sequencer/model/edit/events/meventhandler.h"
#include "sequencer/model/edit/events/mvirtualgroupevent.h"
#include "sequencer/model/edit/meditgrouphandler.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/project/mfolderdatatrack.h"
#include "sequencer/model/project/mfoldertrack.h"
#include "sequencer/model/project/mlanenode.h"
#include "sequencer/model/project/mlanetrackevent.h"
#include "sequencer/model/project/moverlapexpander.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrack.h"
#include "sequencer/model/project/mtrackcolorcontroller.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/project/mtracklist.h"
#include "sequencer/model/project/mtransfermatrix.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/values/uvalue.h"
#include "tests/support/model/colourtestenvironment.h"
#include "tests/support/model/editgroupedition.h"
#include "tests/support/model/markerproject.h"
#include "tests/support/outsidetool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// The project: "Drums" (overlapping takes on five lanes) and "Bass" at the top; the collapsed
// folder "Band" holding "Keys" and the folder "Inner" with "Voice"; the edit-group folder "Takes"
// holding "Lead" and "Double" with takes at the same places; markers; a virtual group of a Drums
// and a Bass event.
struct UndoProject {
    // Builds the whole project before any row touches it. With filled false the constructor
    // returns early: root and track list exist, but every track and folder pointer stays null, so
    // an edit on such a project may use only root and list, or must fill the pointers itself.
    explicit UndoProject(bool filled = true) {
        root->setLength(600.0);
        root->setDataNode(list);
        // The root holds the list from here on. The list pointer stays in use as a borrowed one,
        // valid until the destructor sets the root's data node to null.
        list->release();
        if (!filled) {
            root->setQueueingChanges(true);
            return;
        }
        drums = track(u"Drums", list);
        bass = track(u"Bass", list);
        band = folder(u"Band", list);
        keys = track(u"Keys", band->getDataNode());
        inner = folder(u"Inner", band->getDataNode());
        voice = track(u"Voice", inner->getDataNode());
        takes = folder(u"Takes", list);
        takes->setEditGroup(true);
        lead = track(u"Lead", takes->getDataNode());
        doubled = track(u"Double", takes->getDataNode());
        // Drums gets takes at 0-5, 10-15, 20-25, 30-35 and 40-45 on lanes 0 to 4, one per lane.
        // The checks in the table spell out the starts and lengths set here and below, so changing
        // one means recalculating the expected spans.
        for (int32 lane = 0; lane < 5; ++lane) event(drums, 10.0 * lane, 5.0, lane);
        grouped = event(bass, 2.0, 3.0, 0);
        event(bass, 8.0, 4.0, 0);
        event(keys, 1.0, 4.0, 0);
        event(keys, 6.0, 2.0, 0);
        event(voice, 3.0, 5.0, 0);
        // Both tracks get 20-24 and 22-26, which overlap from 22 to 24 on lane 0. The row that
        // expands overlaps needs this overlap, and needs the same places on both tracks so that
        // each take has a partner.
        for (MTrackEvent* t : {lead, doubled}) {
            event(t, 20.0, 4.0, 0);
            event(t, 22.0, 4.0, 0);
        }
        if (MEvent* markers = root->getMarkerTrack()) {
            // Markers go in through a write accessor, which has to be released when the inserts
            // are done. If none is handed out, the expectations fail without a null pointer being
            // used.
            MAccessor* writer = markers->getDataNode()->newAccessor(MDataNode::kWrite);
            EXPECT_TRUE(writer && writer->insert(markertest::makeMarker(markertest::Kind::Position, 4.0, 1)));
            EXPECT_TRUE(writer &&
                        writer->insert(markertest::makeMarker(markertest::Kind::Cycle, 12.0, 2, 6.0)));
            if (writer) writer->release();
        }
        band->setExpanded(false, true);
        root->setQueueingChanges(true);
        // Flushes what the building queued before the group is made, and the next call flushes the
        // group itself, so no late change from the fixture lands in the middle of a row's edit.
        deliver();
        // Groups the Drums take at 0 with the Bass take at 2. Creating the group goes through the
        // same command path as a user's edit and therefore leaves a step behind, which the
        // clearing of the history below removes.
        auto* create = new MVGroupCreateCommand(root);
        create->addMember(drums->getDataNode()->getEventAt(0));
        create->addMember(grouped);
        EXPECT_TRUE(MCommand::perform(create, u"Group", root));
        create->release();
        deliver();
        history()->clear();
    }
    // Takes things down from the outside in: pending messages and changes are delivered while
    // their targets still exist, the history is dropped before the tree its steps work on, and the
    // root is released last.
    ~UndoProject() {
        deliver();
        history()->clear();
        root->setDataNode(nullptr);
        root->release();
    }
    // The fixture owns root through a raw pointer, so a copy would release the same root twice.
    UndoProject(const UndoProject&) = delete;
    UndoProject& operator=(const UndoProject&) = delete;

    // Returns a borrowed pointer. The content, connection and lane node are released here because
    // the track keeps them, while the track itself is not released, since the parent list takes it
    // over in addEvent.
    MTrackEvent* track(const char16* name, MDataNode* parent) {
        auto* content = new MListNode(u"Audio");
        auto* connection = new MTrack(root, PDeviceConnection());
        auto* made = new MTrackEvent(content, connection);
        connection->release();
        content->release();
        made->setName(name);
        auto* lanes = new MLaneNode;
        // Takes carry a lane number, and the lane row asks the track for its lane node, so every
        // track made here gets one.
        made->setLaneNode(lanes);
        lanes->release();
        EXPECT_TRUE(parent->addEvent(made));
        return made;
    }
    MFolderTrack* folder(const char16* name, MDataNode* parent) {
        auto* made = new MFolderTrack(root, name);
        EXPECT_TRUE(parent->addEvent(made));
        return made;
    }
    // Start, length and lane are set before the event joins the node, so it is inserted at its
    // final place. As with tracks, the node takes the event over and the caller gets a borrowed
    // pointer.
    MAudioEvent* event(MTrackEvent* on, double start, double length, int32 lane) {
        auto* made = new MAudioEvent;
        made->setStart(start);
        made->setLength(length);
        made->setLane(lane);
        EXPECT_TRUE(on->getDataNode()->addEvent(made));
        return made;
    }
    // The context of an event of the track list, or of one inside a folder (the caller releases).
    MContext* contextOf(MEvent* event, MEvent* folderOf = nullptr, MEvent* nested = nullptr) {
        auto* context = new MContext(root);
        // Contexts are nested from the outside in, and null steps are skipped. contextOf(keys,
        // band) gives root, Band, Keys; contextOf(bass) gives root, Bass.
        for (MEvent* step : {folderOf, nested, event}) {
            if (!step) continue;
            auto* next = new MContext(context, step);
            // The new context keeps its parent, so the local reference can go at once. Only the
            // innermost context is left for the caller to release, and that lets go of the chain.
            context->release();
            context = next;
        }
        return context;
    }

    GActionProcessor* history() const { return root->getActionProcessor(); }
    // Counts the nodes from the current one up to the root of the history, which is not a step
    // itself. A cleared history whose current node is the root, or null, gives 0.
    int32 steps() const {
        int32 n = 0;
        for (GActionNode* e = history()->getCurrent(); e && e != history()->getRoot(); e = e->getParent())
            ++n;
        return n;
    }
    static constexpr const char8* kName = "Undo";
    // Static and given a root, so that projects read back from an archive are stored in exactly
    // the same way as the fixture's own. The size is passed explicitly because the stream's data
    // is raw bytes, not a terminated string.
    static std::string storedOf(MRoot* project) {
        FMemoryStream stream;
        EXPECT_TRUE(project->writeProjectXml(stream, kName, "Project"));
        return std::string(static_cast<const char*>(stream.getData()), size_t(stream.getSize()));
    }
    std::string stored() const { return storedOf(root); }
    // The roots' whole update pass and the posted messages, as the idle step delivers them.
    static void deliver() {
        // Messages go first because handling them can raise changes, and a delivered change can
        // post further messages. Repeating the pair lets such follow-ups arrive before the tree is
        // stored or compared.
        for (int i = 0; i < 3; ++i) {
            if (FMessenger* messenger = FMessenger::instance()) messenger->dispatchMessages();
            UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
        }
    }

    MRoot* root = new MRoot(nullptr);
    MTrackList* list = new MTrackList(u"Tracks");
    MTrackEvent* drums = nullptr;
    MTrackEvent* bass = nullptr;
    MFolderTrack* band = nullptr;
    MTrackEvent* keys = nullptr;
    MFolderTrack* inner = nullptr;
    MTrackEvent* voice = nullptr;
    MFolderTrack* takes = nullptr;
    MTrackEvent* lead = nullptr;
    MTrackEvent* doubled = nullptr;
    MAudioEvent* grouped = nullptr;
};

// The open project's virtual groups, each as the starts of its members with their member flag
// ('*'), and then every flagged event of the tracks that no group holds.
std::string undoLiveGroups(MRoot* root) {
    // Gives a text that can be compared as a whole. For the untouched fixture it is "[ 0.000000*
    // 2.000000* ]", the Drums and Bass takes, each with its flag. A member that lost its flag
    // shows up without the star.
    std::string text;
    for (CmIDLink* link = root->getVirtualGroups().getHead(); link; link = link->getNext()) {
        auto* group = static_cast<MVirtualGroupEvent*>(link);
        // A group's members are a set (selection and copies reach all of them; the list order is
        // not part of the project): undoing a cut puts a member back at the list's end, so the
        // members are compared in order of their starts.
        std::vector<std::string> members;
        MDataNode* node = group->getDataNode();
        for (int32 i = 0; node && i < node->getEventCount(); ++i) {
            MEvent* member = node->getEventAt(i);
            std::string item = std::to_string(member->getStart());
            if (member->getFlags() & MEvent::kVirtualGroupMember) item += "*";
            members.push_back(item);
        }
        // The sort is by text, not by number, so 10.000000 comes before 2.000000. That is enough
        // here, as both sides of every comparison are sorted the same way.
        std::sort(members.begin(), members.end());
        text += "[";
        for (const std::string& item : members) text += " " + item;
        text += " ]";
    }
    TArray<MEvent*> tracks;
    root->collectTracks(tracks, true);
    for (int32 t = 0; t < tracks.total(); ++t) {
        MDataNode* node = tracks.at(t)->getDataNode();
        for (int32 i = 0; node && i < node->getEventCount(); ++i) {
            MEvent* event = node->getEventAt(i);
            // Catches a flag left behind after its group is gone. If undoing the grouping of the
            // Keys and Voice takes removed the group but not the flags, " stray 1.000000" and "
            // stray 3.000000" would be added and the comparison would fail.
            if ((event->getFlags() & MEvent::kVirtualGroupMember) && !root->findVirtualGroup(event))
                text += " stray " + std::to_string(event->getStart());
        }
    }
    return text;
}

// The events of a track as "start-end" in node order.
std::string undoSpans(MTrackEvent* track) {
    std::string text;
    MDataNode* node = track->getDataNode();
    // Node order is kept on purpose, with no sorting: pieces made by a cut or split must also come
    // out in the right sequence. The track must have a data node, as there is no null check.
    for (int32 i = 0; i < node->getEventCount(); ++i) {
        MEvent* event = node->getEventAt(i);
        char item[48];
        // %g drops trailing zeros, so the expected texts can say "1-4" instead of
        // "1.000000-4.000000". It rounds to six significant digits, and two such numbers with
        // their separators fit easily into the buffer.
        std::snprintf(item, sizeof item, "%s%g-%g", text.empty() ? "" : " ", event->getStart(),
                      event->getStart() + event->getLength());
        text += item;
    }
    return text;
}

// Commits what the builder holds under title.
bool undoCommit(MCommandBuilder& builder, const char16* title) {
    // An edit that gathered nothing counts as a failure. Otherwise a row whose edit had no effect
    // would only be noticed later, as a missing step.
    return !builder.isEmpty() && builder.commit(title);
}

// A folder's data block edit: the block at index of the folder's data track moved or sized.
bool undoMoveBlock(UndoProject& p, int32 flags, double to, const char16* title) {
    MContext* folderContext = p.contextOf(p.band);
    // The folder's data track is created just for this edit and is not part of the stored list.
    // The block's context therefore needs two levels, the folder and then the data track, for the
    // handler to find its way to the covered events.
    auto* data = new MFolderDataTrack(folderContext);
    auto* context = new MContext(folderContext, data);
    MEvent* block = data->getDataNode()->getEventAt(0);
    MCommandBuilder builder(p.root);
    // The earliest take under Band is Keys' 1-5. Moving the edge to 2 turns it into 2-5, while
    // Keys' 6-8 and Voice's 3-8 already start later and stay, which is the result all three block
    // rows expect.
    const bool moved = block && data->getHandler()->moveEventTo(flags, block, context, &builder, to);
    context->release();
    folderContext->release();
    data->release();
    // The commit comes after the temporary contexts and data track are released; the builder lives
    // until the function returns. A move that was refused commits nothing.
    return moved && undoCommit(builder, title);
}

// Imports the tracks of source at 100 s into p as one step.
bool undoImport(UndoProject& source, UndoProject& p) {
    // The range 0 to 50 covers the whole fixture, whose last take ends at 45. The target position
    // of 100 lies beyond that, so imported takes do not land on existing ones.
    MTransferMatrix* matrix = source.root->copyTracksToTransfer(0.0, 50.0, 0, 0);
    if (!matrix) return false;
    auto* macro = new MMacroCommand;
    // The macro is performed only if the import filled it successfully. Macro and matrix are
    // released on both paths, and a performed macro lives on in the history.
    const bool imported = p.root->importTracks(macro, matrix, 100.0, MEventHandler::kPasteContainer, 0) &&
                          MCommand::perform(macro, u"Import Tracks", p.root);
    macro->release();
    matrix->release();
    return imported;
}

// Empty when the two stored trees are equal; else the first line that differs, with its number.
std::string undoDifference(const std::string& expected, const std::string& actual) {
    if (expected == actual) return std::string();
    size_t at = 0;
    int32 line = 1;
    // Walks to the first differing byte and counts line ends on the way. If one text is the
    // beginning of the other, it stops at the end of the shorter one, and lineOf copes with that
    // position.
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) {
        if (expected[at] == '\n') ++line;
        ++at;
    }
    const auto lineOf = [at](const std::string& text) {
        const size_t from = text.rfind('\n', at == 0 ? 0 : at - 1);
        const size_t begin = from == std::string::npos ? 0 : from + 1;
        const size_t end = text.find('\n', at);
        return text.substr(begin, (end == std::string::npos ? text.size() : end) - begin);
    };
    return "line " + std::to_string(line) + ": expected " + lineOf(expected) + " got " + lineOf(actual);
}

// Consumes the caller's reference whether or not the command succeeds, which is why rows can pass
// a freshly created command straight in. They must not use it afterwards.
bool undoPerform(MCommand* command, const char16* title, MRoot* root) {
    const bool performed = MCommand::perform(command, title, root);
    command->release();
    return performed;
}

} // namespace

TEST(ProjectUndo, everyEditIsOneStepThatUndoesToTheStoredTreeAndSavesAsItStands) {
    EditGroupEdition editGroups(1.0f);
    // The drawing side's colour set, for the colour rows.
    ColoursTestEnvironment colours;
    using Edit = std::function<bool(UndoProject&)>;
    // The rows are filled by position and leave out what they don't need, so a new field belongs
    // at the end with a default. The title stands here and in most edits too, since the test
    // compares it with the one the history reports.
    struct Row {
        const char* what;
        const char16* title;
        Edit edit;
        bool emptyProject = false;
        // The project's virtual groups are kept in the open project only (neither stored form
        // holds them): the edit changes the groups and leaves the stored tree as it was.
        bool groupsOnly = false;
        // Run before the tree is stored: what the user had done before the edit.
        std::function<void(UndoProject&)> prepare = nullptr;
        // What the edit did beyond the stored tree, asked after the edit and after each redo.
        std::function<void(UndoProject&)> check = nullptr;
    };
    const Row rows[] = {
        {"copy and paste a range", u"Paste",
         [](UndoProject& p) {
             // The copied range 1 to 10 is 9 long, and so is the target 30 to 39. Keys' last take
             // ends at 8, so the paste meets only empty space.
             MContext* from = p.contextOf(p.bass);
             MTransferTrack* copy = p.bass->getHandler()->copyRange(from, 1.0, 10.0, 0, 0, nullptr);
             from->release();
             if (!copy) return false;
             MContext* to = p.contextOf(p.keys, p.band);
             MCommandBuilder builder(p.root);
             const bool pasted = p.keys->getHandler()->pasteEvents(
                 &builder, to, copy, MRange(30.0, 39.0), MEventHandler::kPasteContainer, 0, nullptr);
             to->release();
             copy->release();
             return pasted && undoCommit(builder, u"Paste");
         }},
        {"cut time across folders", u"Cut Time",
         [](UndoProject& p) {
             MCommandBuilder builder(p.root);
             // Cuts 2 seconds at 4, that is 4 to 6. Voice's take 3-8 loses its middle: 3-4 stays,
             // and the rest, 6-8, moves up to 4-6.
             MCutTimeVisitor visitor(&builder, 4.0, 2.0, false);
             return applyRangeVisitor(p.root, visitor) && undoCommit(builder, u"Cut Time");
         },
         false, false, nullptr,
         [](UndoProject& p) { EXPECT_EQ(undoSpans(p.voice), "3-4 4-6") << "the nested folder's track"; }},
        {"insert time across folders", u"Insert Time",
         [](UndoProject& p) {
             MCommandBuilder builder(p.root);
             // Inserts 3 seconds at 4. Keys' take 1-5 is split there into 1-4 and 4-5, the second
             // piece moves to 7-8, and the take 6-8 moves to 9-11.
             MInsertTimeVisitor visitor(&builder, 4.0, 3.0, false);
             return applyRangeVisitor(p.root, visitor) && undoCommit(builder, u"Insert Time");
         },
         false, false, nullptr,
         [](UndoProject& p) { EXPECT_EQ(undoSpans(p.keys), "1-4 7-8 9-11") << "the folder's track"; }},
        // Moving the block's start edge moves the covered events' start edges; their ends stay and
        // their content moves with the start.
        {"move a folder data block's start edge", u"Move",
         [](UndoProject& p) { return undoMoveBlock(p, 0, 2.0, u"Move"); }, false, false, nullptr,
         [](UndoProject& p) { EXPECT_EQ(undoSpans(p.keys) + " | " + undoSpans(p.voice), "2-5 6-8 | 3-8"); }},
        {"size a folder data block inward", u"Size",
         [](UndoProject& p) { return undoMoveBlock(p, MEventHandler::kMoveSize, 2.0, u"Size"); }, false,
         false, nullptr,
         [](UndoProject& p) { EXPECT_EQ(undoSpans(p.keys) + " | " + undoSpans(p.voice), "2-5 6-8 | 3-8"); }},
        {"size a folder data block, shifting the edge", u"Size",
         [](UndoProject& p) {
             return undoMoveBlock(p, MEventHandler::kMoveSize | MEventHandler::kMoveAlternative, 2.0,
                                  u"Size");
         },
         false, false, nullptr,
         [](UndoProject& p) { EXPECT_EQ(undoSpans(p.keys) + " | " + undoSpans(p.voice), "2-5 6-8 | 3-8"); }},
        {"split a collapsed folder", u"Split",
         [](UndoProject& p) {
             MCommandBuilder builder(p.root);
             // The range starts at 2 and is 4 long, so the cuts fall at 2 and 6. Keys' 1-5 is cut
             // at 2, its 6-8 already starts on the second cut and stays whole, and Voice's 3-8 is
             // cut at 6.
             MSplitRangeVisitor visitor(&builder, 2.0, 4.0, false);
             return applyRangeVisitor(p.root, visitor) && undoCommit(builder, u"Split");
         },
         false, false, nullptr,
         [](UndoProject& p) {
             EXPECT_EQ(undoSpans(p.keys) + " | " + undoSpans(p.voice), "1-2 2-5 6-8 | 3-6 6-8");
         }},
        {"remove lanes 1 and 3 of five", u"Remove Lanes",
         [](UndoProject& p) {
             MLaneNode* lanes = laneNodeOf(p.drums);
             // Lanes are switched on, and the change delivered, before they are asked for by
             // index. This happens outside the macro but still within the edit, so it must not add
             // a step of its own.
             lanes->setLanesEnabled(true);
             UndoProject::deliver();
             if (!lanes->getLane(1) || !lanes->getLane(3)) return false;
             CmArray selection;
             // Lanes count from 0, so these are the second and fourth, with the Drums takes at 10
             // and 30. Picking two that are not neighbours shows whether removing one spoils the
             // index of the other.
             selection.add(lanes->getLane(1));
             selection.add(lanes->getLane(3));
             auto* macro = new MMacroCommand;
             MLaneNode::removeSelectedLanes(selection, macro);
             selection.removeAll();
             return undoPerform(macro, u"Remove Lanes", p.root);
         }},
        {"expand overlaps to lanes with an edit-group partner", OverlapToVerticalExpander::kExpandTitle,
         [](UndoProject& p) { return OverlapToVerticalExpander::expandSelectedTracks(p.root); }, false, false,
         [](UndoProject& p) { p.lead->setSelected(true); },
         [](UndoProject& p) {
             // The overlapping take went to lane 1, and its partner on the edit-group mate too.
             for (MTrackEvent* t : {p.lead, p.doubled}) {
                 // Event 1 is the take 22-26, which runs into 20-24. Only Lead was selected, so
                 // Double's take can reach lane 1 only through the edit group of the folder Takes.
                 MEvent* second = t->getDataNode()->getEventAt(1);
                 ASSERT_NE(second, nullptr);
                 EXPECT_EQ(second->getVertical(), 1) << String(t->getName()).text8();
             }
         }},
        {"group", u"Group",
         [](UndoProject& p) {
             auto* create = new MVGroupCreateCommand(p.root);
             // The members sit in Band and in the folder nested inside it, so the new group spans
             // two folder levels and stands beside the fixture's own group.
             create->addMember(p.keys->getDataNode()->getEventAt(0));
             create->addMember(p.voice->getDataNode()->getEventAt(0));
             return undoPerform(create, u"Group", p.root);
         },
         false, true, nullptr,
         [](UndoProject& p) {
             // Selecting through the new group selects both members, and deselects them again.
             MEvent* keysTake = p.keys->getDataNode()->getEventAt(0);
             MEvent* voiceTake = p.voice->getDataNode()->getEventAt(0);
             MVirtualGroupEvent* made = p.root->findVirtualGroup(keysTake);
             ASSERT_NE(made, nullptr);
             EXPECT_EQ(p.root->findVirtualGroup(voiceTake), made);
             // Ends with both takes deselected, as they were found. The check runs before the
             // edited tree is stored, so a selection left behind could find its way into the tree
             // that must stay unchanged.
             for (bool on : {true, false}) {
                 made->selectThroughMembers(on);
                 EXPECT_EQ(keysTake->isSelected(), on);
                 EXPECT_EQ(voiceTake->isSelected(), on);
             }
         }},
        {"ungroup", u"Ungroup",
         [](UndoProject& p) {
             // The command is given one member, not the group. Undo has to bring back the group
             // with both members and their flags, which the text of the live groups shows.
             return undoPerform(new MVGroupRemoveCommand(p.root, p.grouped), u"Ungroup", p.root);
         },
         false, true},
        {"import the tracks of a project of the same structure", u"Import Tracks",
         [](UndoProject& p) {
             // The source project is destroyed when the edit returns, before any undo or redo, so
             // the imported tracks have to stand without it.
             UndoProject source;
             return undoImport(source, p);
         }},
        {"import the tracks of a project of another structure", u"Import Tracks",
         [](UndoProject& p) {
             // Starts from an unfilled project and sets up only what is needed: a Drums track,
             // whose name the target has too, and a folder and track that the target does not
             // have.
             UndoProject source(false);
             source.drums = source.track(u"Drums", source.list);
             source.event(source.drums, 1.0, 2.0, 0);
             MFolderTrack* other = source.folder(u"Other", source.list);
             source.event(source.track(u"Strings", other->getDataNode()), 3.0, 2.0, 0);
             return undoImport(source, p);
         }},
        {"import tracks into an empty project", u"Import Tracks",
         [](UndoProject& p) {
             UndoProject source;
             return undoImport(source, p);
         },
         true},
        {"recolour a track", u"Change Track Color",
         [](UndoProject& p) {
             UValue* index =
                 p.bass->ensureColorController()->getValue(MTrackEventColorController::kColorIndexValue);
             if (!index) return false;
             // The value is set and then reported as edited, the way a control does it. Nothing is
             // committed here: the step and its title must come from the colour controller's own
             // reaction.
             index->setValue(11);
             index->valueEdited();
             return true;
         }},
        {"auto-colour a new track", u"Add Track",
         [](UndoProject& p) {
             MTrackEventColorController::setAutoColorMode(
                 MTrackEventColorController::kUsePreviousColorPlusOne);
             auto* content = new MListNode(u"Audio");
             auto* connection = new MTrack(p.root, PDeviceConnection());
             auto* made = new MTrackEvent(content, connection);
             connection->release();
             content->release();
             made->setName(u"New");
             auto* macro = new MMacroCommand;
             // Index -1 puts the track at the end of the list, where the check looks for it. The
             // insert must already be in the macro when automatic colours are applied, since that
             // call works on the inserts it finds there, and both then form a single step.
             macro->add(new MInsertTrackCommand(made, p.list, -1));
             MTrackEventColorController::applyAutoColorToInsertedTracks(macro);
             const bool performed = undoPerform(macro, u"Add Track", p.root);
             // The mode is shared by all projects, so it is put back even if the command failed.
             // Otherwise tracks made in later rows could be coloured too.
             MTrackEventColorController::setAutoColorMode(MTrackEventColorController::kUseDefaultColor);
             return performed;
         },
         false, false, nullptr,
         [](UndoProject& p) {
             // The new track, last in the list, is marked for its automatic colour.
             MEvent* made = p.list->getEventAt(p.list->getEventCount() - 1);
             ASSERT_NE(made, nullptr);
             EXPECT_EQ(String(static_cast<MTrackEvent*>(made)->getName()), String(u"New"));
             EXPECT_NE(made->findAttribute(MTrackEventColorController::kAutoColorId), nullptr);
         }},
        {"move a track", u"Move Tracks",
         [](UndoProject& p) {
             // Bass goes from index 1 to 0, ahead of Drums, within the same list.
             return undoPerform(new MMoveTrackCommand(p.bass, p.list, 0), u"Move Tracks", p.root);
         }},
        {"move a track into a folder", u"Move Tracks",
         [](UndoProject& p) {
             // Takes Drums from the top level down two folders, to the place before Voice. Undo
             // must return it both to its old parent and to its old position.
             return undoPerform(new MMoveTrackCommand(p.drums, p.inner->getDataNode(), 0), u"Move Tracks",
                                p.root);
         }},
        {"change the track list", u"Change Track List",
         [](UndoProject& p) {
             return undoPerform(new MSetTrackListCommand(p.keys, 2), u"Change Track List", p.root);
         }},
    };
    // Without the tool the test fails at once instead of passing with the validity check left out.
    ASSERT_TRUE(toolInstalled("xmllint"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row works on a fresh project, so rows do not depend on one another. A failed ASSERT
        // in this loop ends the whole test, though, while one inside a check only leaves that
        // check.
        UndoProject p(!row.emptyProject);
        if (row.prepare) row.prepare(p);
        // What the preparation changed must have settled before the tree is stored, or it would
        // look like part of the edit and undo could not restore it.
        UndoProject::deliver();
        const std::string before = p.stored();
        const std::string groupsBefore = undoLiveGroups(p.root);
        const int32 stepsBefore = p.steps();
        ASSERT_TRUE(row.edit(p));
        UndoProject::deliver();
        EXPECT_EQ(p.steps(), stepsBefore + 1) << "one step";
        GAction* step = p.history()->getUndoAction();
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(String(step->getTitle()), String(row.title));
        if (row.check) row.check(p);
        const std::string after = p.stored();
        const std::string groupsAfter = undoLiveGroups(p.root);
        if (row.groupsOnly) {
            // Compared as a plain truth value so that a failure does not print two entire stored
            // projects.
            EXPECT_TRUE(after == before) << "virtual groups are not stored";
            EXPECT_NE(groupsAfter, groupsBefore);
        } else {
            EXPECT_TRUE(after != before) << "the edit changes the stored tree";
        }
        // The second round repeats the undo and redo on objects that have already been through
        // both, and so finds state that the first round restored only in part.
        for (int32 round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            ASSERT_TRUE(p.history()->undo());
            UndoProject::deliver();
            EXPECT_EQ(undoDifference(before, p.stored()), "") << "undo gives the stored tree back";
            EXPECT_EQ(undoLiveGroups(p.root), groupsBefore);
            ASSERT_TRUE(p.history()->redo());
            UndoProject::deliver();
            EXPECT_EQ(undoDifference(after, p.stored()), "") << "redo gives the edited tree";
            EXPECT_EQ(undoLiveGroups(p.root), groupsAfter);
            if (row.check) row.check(p);
        }
        EXPECT_TRUE(passesXmllint(after));
        FMemoryStream text;
        text.writeRaw(after.data(), int64(after.size()));
        // Reading starts at the current position, which is at the end after writing.
        text.rewind();
        FXmlRootArchive reader(&text, 0);
        ASSERT_TRUE(reader.read("Project"));
        auto* loaded = static_cast<MRoot*>(reader.getRootReference(UndoProject::kName, "MRoot"));
        ASSERT_NE(loaded, nullptr);
        // Puts the loaded root into the same queueing state as the fixture's before it is stored
        // again.
        loaded->setQueueingChanges(true);
        EXPECT_EQ(undoDifference(after, UndoProject::storedOf(loaded)), "") << "the XML form reads back";
        loaded->release();
        FMemoryStream binary;
        binary.setByteOrder(1);
        {
            // The writer's scope ends before the stream is rewound and read, so it is finished
            // with the stream by then. It saves the live project as the last redo left it, not the
            // text stored earlier.
            FRootArchive writer(&binary);
            writer.addRoot(UndoProject::kName, p.root);
            ASSERT_TRUE(writer.save(FRootArchive::kProjectType));
        }
        binary.rewind();
        FRootArchive container(&binary);
        ASSERT_TRUE(container.open(FRootArchive::kProjectType));
        auto* opened = static_cast<MRoot*>(container.getRoot(UndoProject::kName, nullptr, "MRoot"));
        ASSERT_NE(opened, nullptr);
        opened->setQueueingChanges(true);
        // The project read from the container is stored as XML again, so both forms are measured
        // against the same text and a difference is reported as a readable line.
        EXPECT_EQ(undoDifference(after, UndoProject::storedOf(opened)), "") << "the binary form reads back";
        opened->release();
    }
}
