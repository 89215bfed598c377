// Copying a project's tracks into a transfer and importing a transfer into a project: the entry
// order and indexes, pasting in place into a project of the same structure, matching by class
// and name and making the missing tracks into a project of another structure or an empty one,
// the selected-only flag, and each import as one undo step that gives back the stored tree.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/frootarchive.h"
#include "sequencer/foundation/archives/fxmlrootarchive.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/model/edit/commands/mcommand.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/events/meventattributes.h"
#include "sequencer/model/edit/events/meventhandler.h"
#include "sequencer/model/edit/events/meventlist.h"
#include "sequencer/model/edit/events/mvirtualgroupevent.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/project/mfoldertrack.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrack.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/project/mtracklist.h"
#include "sequencer/model/project/mtransfermatrix.h"
#include "sequencer/model/project/mtransfertrack.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "tests/support/model/historysteps.h"
#include "tests/support/outsidetool.h"
#include "tests/support/stackedtestevent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Two kinds of track, registered so that copies go through archives. Their empty copy is a
// track of the same kind with an empty content node in the same domain and the same name.
template <class Self> class TransferKindTrack : public MTrackEvent {
public:
    // Leaves the data node, the MTrack and the name unset. duplicate(1) dereferences the data
    // node, so an object made this way must be given one before it is copied.
    TransferKindTrack() = default;
    // Makes a track that can take events at once. duplicate and TransferProject::add both rely on
    // getDataNode() being non-null after this constructor.
    explicit TransferKindTrack(const char16* name) {
        auto* node = new MListNode(u"Track");
        setDataNode(node);
        // The track keeps the node through setDataNode, so the reference from new is dropped here;
        // otherwise the node would outlive the track.
        node->release();
        setTrack(new MTrack(nullptr, PDeviceConnection()));
        setName(name);
    }
    // Mode 1 asks for the empty copy and is answered here; any other mode goes to the base class.
    // The copy is built from the name, so neither events nor other track state come along, only
    // the kind, the name and the time domain set below.
    MEvent* duplicate(int32 mode) override {
        if (mode != 1) return MTrackEvent::duplicate(mode);
        auto* copy = new Self(getName());
        // The domain is taken over as it is, including the tempo track it refers to. An empty copy
        // of a musical track thus still refers to the map of the project it was copied from, and
        // an import has to replace that; newTracksTakeTheDestinationsTempoMap checks it.
        copy->getDataNode()->setTimeDomain(getDataNode()->getTimeDomain());
        return copy;
    }
};

// Passing the class itself as Self makes duplicate(1) create a TransferAudioTrack rather than the
// shared base. The import matches by class, so the two kinds must stay distinct classes even
// though they behave alike.
class TransferAudioTrack : public TransferKindTrack<TransferAudioTrack> {
public:
    CMOBJECT_CLASS(TransferAudioTrack, MTrackEvent)
    using TransferKindTrack::TransferKindTrack;
    CmObject* clone() const override { return new TransferAudioTrack(*this); }
};

class TransferNoteTrack : public TransferKindTrack<TransferNoteTrack> {
public:
    CMOBJECT_CLASS(TransferNoteTrack, MTrackEvent)
    using TransferKindTrack::TransferKindTrack;
    CmObject* clone() const override { return new TransferNoteTrack(*this); }
};

// The name tests with isTypeOf and findTrack, and reading a stored project back, work with these
// class names. A further kind of track needs its own line here and its own letter in add() and
// tracks().
CMOBJECT_REGISTER(TransferAudioTrack, MTrackEvent, 0)
CMOBJECT_REGISTER(TransferNoteTrack, MTrackEvent, 0)

// A project of tracks given as "A name" (audio) or "N name" (notes), each with events of one
// second at the given starts.
struct TransferProject {
    // The first character of kind_name picks the class and the name starts at the third, so "A
    // Drums" is an audio track named Drums. The starts are handed to the events as given.
    struct Track {
        const char* kind_name;
        std::vector<double> starts;
    };
    // root and list are made by their member initialisers before this body runs. The length of 600
    // s lies far beyond the imports at 20 s, so a change of length does not enter into a test
    // unless it sets a shorter one itself. After list->release() the project keeps the list alive
    // and the member is a borrowed pointer.
    explicit TransferProject(std::initializer_list<Track> tracks) {
        root->setQueueingChanges(true);
        root->setLength(600.0);
        root->setDataNode(list);
        list->release();
        for (const Track& t : tracks) add(t.kind_name, t.starts);
    }
    // The history is reached through root, so it has to be emptied before root is released.
    // Matrices are not owned here: the tests release theirs before the projects go out of scope.
    ~TransferProject() {
        root->getActionProcessor()->clear();
        root->release();
    }
    // Appends a track to the top level, fills it with events and returns a borrowed pointer. The
    // tests also call it after construction, when they need the pointer or want to change the
    // track before copying.
    MTrackEvent* add(const char* kindName, const std::vector<double>& starts) {
        std::u16string name;
        // Skips the letter and the blank and widens the rest character by character, which is
        // enough for the plain ASCII names used here. A kindName of fewer than two characters
        // would be read past its end.
        for (const char* c = kindName + 2; *c; ++c) name += char16(*c);
        MTrackEvent* track = kindName[0] == 'A'
                                 ? static_cast<MTrackEvent*>(new TransferAudioTrack(name.c_str()))
                                 : new TransferNoteTrack(name.c_str());
        EXPECT_TRUE(list->addEvent(track));
        // Ties the content node to this project. transferGroupsOf compares exactly this root to
        // tell whether a group member lies inside the project.
        track->getDataNode()->setRoot(root);
        for (double at : starts) {
            auto* event = new StackedTestEvent(at);
            event->setLength(1.0);
            EXPECT_TRUE(track->getDataNode()->addEvent(event));
        }
        return track;
    }
    // The cast holds because the list is filled with tracks only. The index is not checked, so
    // callers first compare tracks() or know the count.
    MTrackEvent* track(int32 index) const { return static_cast<MTrackEvent*>(list->getEventAt(index)); }

    // "kind name: starts" per top-level track.
    std::string tracks() const {
        // Gives the compact text the tables compare with, such as "A Other: 21 | N More: 7 22". A
        // track without events ends in its colon, and a project without tracks gives an empty
        // string.
        std::string text;
        for (int32 i = 0; i < list->getEventCount(); i++) {
            MTrackEvent* t = track(i);
            if (!text.empty()) text += " | ";
            // The kind is tested by class name, and whatever is neither a folder nor an audio
            // track is shown as N.
            text += t->isTypeOf("MFolderTrack") ? "F " : t->isTypeOf("TransferAudioTrack") ? "A " : "N ";
            for (const char16* c = t->getName(); c && *c; ++c) text += char(*c);
            text += ":";
            MDataNode* node = t->getDataNode();
            for (int32 k = 0; k < node->getEventCount(); k++) {
                char item[32];
                // %g prints whole seconds without decimals, so 21.0 becomes " 21". For a folder
                // the items of the node are its child tracks, so the number shown is the start of
                // a child track and not of an event inside it.
                std::snprintf(item, sizeof item, " %g", node->getEventAt(k)->getStart());
                text += item;
            }
        }
        return text;
    }
    // The name the root is stored under. Writing and reading in both archive forms use this one
    // constant, because the root is looked up by it.
    static constexpr const char8* kRootName = "Transfer";
    // The whole project as XML text, used as a fingerprint: two equal strings mean that everything
    // the archive writes is equal, not just what tracks() shows. It is static so that it also
    // works on roots read back from an archive, which have no TransferProject around them.
    static std::string storedOf(MRoot* project) {
        FMemoryStream stream;
        EXPECT_TRUE(project->writeProjectXml(stream, kRootName, "Project"));
        return std::string(static_cast<const char*>(stream.getData()), size_t(stream.getSize()));
    }
    std::string stored() const { return storedOf(root); }
    GActionProcessor* history() const { return root->getActionProcessor(); }
    // Undoes the last step: the stored project is before again.
    void expectUndoGivesBack(const std::string& before) {
        ::expectUndoGivesBack(
            history(), [this] { return stored(); }, before);
    }
    // Undoes and redoes the last step: the stored project is before, then after.
    void expectUndoRedo(const std::string& before, const std::string& after) {
        ::expectUndoRedo(
            history(), [this] { return stored(); }, before, after);
    }
    // Every track's material from 0 to 10 s in a new transfer matrix (the caller's reference).
    MTransferMatrix* copyAll(int32 flags = 0) const {
        // The source events of these tests start between 0 and 5 s and last one second, so the
        // range of 10 s takes in all of them.
        return root->copyTracksToTransfer(0.0, 10.0, flags, 0);
    }
    // Imports through one macro performed under title; true when it became one undo step.
    bool import(MTransferMatrix* matrix, double position, int32 flags) {
        // Adds the container flag to whatever the case asks for. A test about the flag itself has
        // to call importWithFlags, or both of its variants would be the same.
        return importWithFlags(matrix, position, flags | MEventHandler::kPasteContainer);
    }
    // The flags as given.
    bool importWithFlags(MTransferMatrix* matrix, double position, int32 flags) {
        // importTracks gets the macro to put its commands into, and perform then runs them as one
        // action on the root's history. That is why a single undo must take back pasted events,
        // new tracks, groups and the length together.
        auto* macro = new MMacroCommand;
        EXPECT_TRUE(root->importTracks(macro, matrix, position, flags, 0));
        const bool performed = MCommand::perform(macro, u"Import Tracks", root);
        // Drops the reference from new whether or not the macro was performed; the result was
        // saved before, so the macro is not touched again.
        macro->release();
        return performed;
    }

    // Holds the reference from new until the destructor releases it. It is declared before list,
    // and both exist when the constructor body joins them.
    MRoot* root = new MRoot(nullptr);
    MTrackList* list = new MTrackList(u"Tracks");
};

// A null text gives an empty string, since building a std::u16string from a null pointer is
// undefined.
std::u16string transferName(const String& text) {
    return text.text16() ? std::u16string(text.text16()) : std::u16string();
}

// Pins down the layout of a transfer: tempo, signature and marker track take indexes 0 to 2, and
// the top-level tracks follow from 3. The next test relies on that 3.
TEST(RootTrackCopy, specialTracksComeFirstThenTheTopLevelTracks) {
    TransferProject source({{"A Drums", {1, 5}}, {"N Keys", {2}}});
    ASSERT_NE(source.root->getMarkerTrack(), nullptr) << "the model registers a marker track class";
    MTransferMatrix* matrix = source.copyAll();
    ASSERT_NE(matrix, nullptr);
    EXPECT_EQ(matrix->getFlags() & MTransferMatrix::kTrackCopy, MTransferMatrix::kTrackCopy);
    EXPECT_DOUBLE_EQ(matrix->getRangeSeconds().end, 10.0);
    // 10 s at 120 beats a minute, two quarter notes a second, make 20 quarter notes.
    EXPECT_DOUBLE_EQ(matrix->getRangeQuarterNotes().end, 20.0) << "120 bpm";
    // An event count of -1 means the count is not compared, as for the three special tracks.
    struct Expect {
        MEvent* source;
        int32 events;
    } expect[] = {{source.root->getTempoTrackEvent(), -1},
                  {source.root->getSignatureTrackEvent(), -1},
                  {source.root->getMarkerTrack(), -1},
                  {source.track(0), 2},
                  {source.track(1), 1}};
    int32 index = 0;
    for (CmILink* link = matrix->getTracks().getHead(); link; link = link->getNext(), index++) {
        SCOPED_TRACE(index);
        // Stops the test before a sixth entry would read past the end of expect.
        ASSERT_LT(index, 5);
        MTransferTrack* entry = castToMTransferTrack(link);
        EXPECT_EQ(entry->getSourceTrack(), expect[index].source);
        EXPECT_STREQ(entry->getSourceClassName(), expect[index].source->getClassName());
        EXPECT_EQ(entry->getSourceIndex(), index);
        // In a fresh copy each entry points at its own position, so source and destination index
        // agree.
        EXPECT_EQ(entry->getDestinationIndex(), index);
        if (expect[index].events >= 0) {
            EXPECT_EQ(entry->countEvents(), expect[index].events);
        }
    }
    // After the loop index is the number of entries, so this catches a transfer that is too short,
    // which the checks inside the loop would not notice.
    EXPECT_EQ(index, 5);
    EXPECT_EQ(matrix->getFirstSourceIndex(), 0);
    matrix->release();
}

// Covers the two ways an entry comes about: the audio track has no events, and the note track has
// one. The prototype flag has to act on both alike.
TEST(RootTrackCopy, plainEntriesCarryAPrototypeUnlessAskedNotTo) {
    TransferProject source({{"A Empty", {}}, {"N Full", {1}}});
    struct Case {
        int32 flags;
        bool prototype;
    } cases[] = {{0, true}, {MRoot::kCopyWithoutPrototype, false}};
    for (const Case& c : cases) {
        MTransferMatrix* matrix = source.copyAll(c.flags);
        ASSERT_NE(matrix, nullptr);
        MTransferTrack* entry = matrix->findTrack("TransferAudioTrack");
        ASSERT_NE(entry, nullptr) << "a track with nothing in the range still gets an entry";
        // Three special tracks come before it, so the first top-level track has index 3.
        EXPECT_EQ(entry->getSourceIndex(), 3);
        EXPECT_EQ(entry->getPrototype() != nullptr, c.prototype) << c.flags;
        if (c.prototype) {
            EXPECT_TRUE(entry->getPrototype()->isTypeOf("TransferAudioTrack"));
        }
        // The name is there with and without a prototype, so it does not depend on the flag.
        EXPECT_EQ(transferName(entry->getName()), u"Empty");
        // An entry the track's handler made for its material follows the same rule.
        MTransferTrack* copied = matrix->findTrack("TransferNoteTrack");
        ASSERT_NE(copied, nullptr);
        EXPECT_EQ(copied->countEvents(), 1);
        EXPECT_EQ(copied->getPrototype() != nullptr, c.prototype) << c.flags;
        matrix->release();
    }
    // A project without any track gives no transfer.
    auto* bare = new MRoot;
    EXPECT_EQ(bare->copyTracksToTransfer(0.0, 10.0, 0, 0), nullptr);
    bare->release();
}

// Each import: the destination's tracks afterwards, then undo gives back the stored tree and
// redo the imported one.
TEST(RootTrackImport, eachImportIsOneUndoStepOverTheStoredTree) {
    // Every import is placed at 20 s, so an event from 1 s is expected at 21. In the third case
    // Bass goes to Bass by name (22), Drums to the remaining audio track Guitar (21) and Keys to
    // Pad (24). Voice finds no audio track left and is made anew at the end (23).
    struct Case {
        const char* what;
        std::initializer_list<TransferProject::Track> source;
        std::initializer_list<TransferProject::Track> destination;
        std::vector<int32> selected; // destination tracks selected
        int32 flags;
        const char* after;
    } cases[] = {
        {"same structure: position by position",
         {{"A Drums", {1}}, {"N Keys", {2}}},
         {{"A Other", {}}, {"N More", {7}}},
         {},
         0,
         "A Other: 21 | N More: 7 22"},
        {"same structure, selected only",
         {{"A Drums", {1}}, {"N Keys", {2}}},
         {{"A Other", {}}, {"N More", {}}},
         {1},
         MRoot::kPasteSelectedOnly,
         "A Other: | N More: 22"},
        {"another structure: the same name first, then the first of the class, then new tracks",
         {{"A Drums", {1}}, {"A Bass", {2}}, {"A Voice", {3}}, {"N Keys", {4}}},
         {{"A Guitar", {}}, {"A Bass", {}}, {"N Pad", {}}},
         {},
         0,
         "A Guitar: 21 | A Bass: 22 | N Pad: 24 | A Voice: 23"},
        {"another structure, selected only: no tracks made",
         {{"A Drums", {1}}, {"A Bass", {2}}, {"N Keys", {4}}},
         {{"A Guitar", {}}, {"A Bass", {}}},
         {0},
         MRoot::kPasteSelectedOnly,
         "A Guitar: 21 | A Bass:"},
        {"into an empty project: every track made anew",
         {{"A Drums", {1}}, {"N Keys", {2, 3}}},
         {},
         {},
         0,
         "A Drums: 21 | N Keys: 22 23"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TransferProject source(c.source);
        TransferProject destination(c.destination);
        // Selected before the stored tree is taken, so that before and after the undo are compared
        // with the same selection.
        for (int32 i : c.selected) destination.track(i)->setSelected(true);
        MTransferMatrix* matrix = source.copyAll();
        ASSERT_NE(matrix, nullptr);
        // Taken after the copy and right before the import, so the undo is measured against
        // exactly the state the import started from.
        const std::string before = destination.stored();
        ASSERT_TRUE(destination.import(matrix, 20.0, c.flags));
        EXPECT_EQ(destination.tracks(), c.after);
        GAction* step = destination.history()->getUndoAction();
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(transferName(step->getTitle()), u"Import Tracks");
        const std::string imported = destination.stored();
        // Ends with the step redone. The checks below need the imported state, both in tracks()
        // and in the binary archive written from destination.root.
        destination.expectUndoRedo(before, imported);
        EXPECT_EQ(destination.tracks(), c.after);
        // What is saved after the redo reads back into the same tree.
        EXPECT_TRUE(passesXmllint(imported));
        FMemoryStream stream;
        stream.writeRaw(imported.data(), int64(imported.size()));
        // Writing leaves the position at the end, and the reader starts at the current position.
        stream.rewind();
        FXmlRootArchive reader(&stream, 0);
        ASSERT_TRUE(reader.read("Project"));
        auto* loaded = static_cast<MRoot*>(reader.getRootReference(TransferProject::kRootName, "MRoot"));
        ASSERT_NE(loaded, nullptr);
        loaded->setQueueingChanges(true); // built, as the destination is
        EXPECT_EQ(TransferProject::storedOf(loaded), imported);
        loaded->release();
        // The same through the binary form in the project container.
        FMemoryStream binary;
        binary.setByteOrder(1);
        {
            // The block ends the writer's life before the stream is rewound and read, so nothing
            // of the writer is still at work on it.
            FRootArchive writer(&binary);
            writer.addRoot(TransferProject::kRootName, destination.root);
            ASSERT_TRUE(writer.save(FRootArchive::kProjectType));
        }
        binary.rewind();
        FRootArchive container(&binary);
        ASSERT_TRUE(container.open(FRootArchive::kProjectType));
        auto* opened = static_cast<MRoot*>(container.getRoot(TransferProject::kRootName, nullptr, "MRoot"));
        ASSERT_NE(opened, nullptr);
        opened->setQueueingChanges(true);
        // The project from the binary form is written as XML again and compared with the same
        // text, so both forms must keep the same content.
        EXPECT_EQ(TransferProject::storedOf(opened), imported);
        opened->release();
        matrix->release();
    }
}

// An import that reaches past the end of the project lengthens it; undoing the import gives the
// old length back with the rest of the stored tree, and redo the lengthened one.
TEST(RootTrackImport, undoingAnImportThatLengthensTheProjectRestoresItsLength) {
    struct Case {
        const char* what;
        std::initializer_list<TransferProject::Track> destination;
        double length;
    } cases[] = {
        {"same structure", {{"A Other", {}}, {"N More", {}}}, 5.0},
        {"another structure", {{"A Guitar", {}}}, 5.0},
        {"an empty project", {}, 5.0},
        {"a project of length 0", {{"A Guitar", {}}}, 0.0},
    };
    // One transfer serves all four destinations, so importing must leave the matrix as it was; a
    // case that used up its entries would make the next one fail.
    TransferProject source({{"A Drums", {1}}, {"N Keys", {2}}});
    MTransferMatrix* matrix = source.copyAll();
    ASSERT_NE(matrix, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TransferProject destination(c.destination);
        // Replaces the 600 s of the fixture, so that events from 21 to 23 s reach past the end. It
        // comes before the stored tree is taken, so this is the length the undo must return to.
        destination.root->setLength(c.length);
        const std::string before = destination.stored();
        ASSERT_TRUE(destination.import(matrix, 20.0, 0));
        // The new length is remembered rather than prescribed: the test asks for more than 23 s
        // (position 20, start 2, one second long) and for the same value again after redo.
        const double lengthened = destination.root->getLength();
        EXPECT_GT(lengthened, 23.0) << "the imported events end at 23 s";
        const std::string imported = destination.stored();
        ASSERT_TRUE(destination.history()->undo());
        EXPECT_DOUBLE_EQ(destination.root->getLength(), c.length);
        EXPECT_EQ(destination.stored(), before);
        ASSERT_TRUE(destination.history()->redo());
        EXPECT_DOUBLE_EQ(destination.root->getLength(), lengthened);
        EXPECT_EQ(destination.stored(), imported);
        // A second undo and redo go the same way.
        destination.expectUndoRedo(before, imported);
    }
    matrix->release();
}

// The entries reach the handlers as transfer containers whatever flags the caller gives: an
// import without kPasteContainer pastes the same material as one with it.
TEST(RootTrackImport, materialIsPastedWithOrWithoutTheContainerFlag) {
    struct Case {
        const char* what;
        std::initializer_list<TransferProject::Track> destination;
        const char* after;
    } cases[] = {
        {"same structure", {{"A Other", {}}, {"N More", {}}}, "A Other: 21 | N More: 22"},
        {"another structure", {{"A Guitar", {}}}, "A Guitar: 21 | N Keys: 22"},
        {"an empty project", {}, "A Drums: 21 | N Keys: 22"},
    };
    TransferProject source({{"A Drums", {1}}, {"N Keys", {2}}});
    MTransferMatrix* matrix = source.copyAll();
    ASSERT_NE(matrix, nullptr);
    for (const Case& c : cases) {
        // Each flag value gets a fresh destination below, so the second import cannot profit from
        // tracks or events made by the first.
        for (int32 flags : {0, int32(MEventHandler::kPasteContainer)}) {
            SCOPED_TRACE(std::string(c.what) + (flags ? ", with the flag" : ", without the flag"));
            TransferProject destination(c.destination);
            const std::string before = destination.stored();
            ASSERT_TRUE(destination.importWithFlags(matrix, 20.0, flags));
            EXPECT_EQ(destination.tracks(), c.after);
            destination.expectUndoGivesBack(before);
        }
    }
    matrix->release();
}

// With kPasteSelectedOnly no track is made wherever the structure differs, an empty project
// included, and unselected tracks receive nothing.
TEST(RootTrackImport, selectedOnlyMakesNoTrackInAnyOtherStructure) {
    struct Case {
        const char* what;
        std::initializer_list<TransferProject::Track> destination;
        const char* after;
    } cases[] = {
        {"another structure, nothing selected", {{"A Guitar", {}}}, "A Guitar:"},
        {"an empty project", {}, ""},
    };
    TransferProject source({{"A Drums", {1}}, {"N Keys", {2}}});
    MTransferMatrix* matrix = source.copyAll();
    ASSERT_NE(matrix, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TransferProject destination(c.destination);
        const std::string before = destination.stored();
        // The result is left out of the comparison; what counts is that the tracks and the whole
        // stored tree stay as they were, whether or not a step was recorded.
        destination.import(matrix, 20.0, MRoot::kPasteSelectedOnly);
        EXPECT_EQ(destination.tracks(), c.after);
        EXPECT_EQ(destination.stored(), before);
    }
    matrix->release();
}

// Drums takes the only audio track, Guitar, so Keys and Extra must be made anew, in source order
// at indexes 1 and 2. All events start at 0 and are placed at 0, where ticks and seconds give the
// same number, so tracks() reads the same for musical and linear tracks.
TEST(RootTrackImport, newTracksTakeTheDestinationsTempoMap) {
    TransferProject source({});
    MTrackEvent* musical = source.add("N Keys", {0});
    // Makes Keys a musical track on the source's own tempo and signature tracks, the pointers a
    // new track in the destination must not keep.
    musical->getDataNode()->setTimeDomain(
        TTimeDomain(source.root->getTempoTrack(), source.root->getSignatureTrack()));
    source.add("A Drums", {0});
    // A second audio track, one more than the destination can take, so that a linear track is made
    // anew beside the musical one.
    source.add("A Extra", {0});
    MTransferMatrix* matrix = source.copyAll();
    ASSERT_NE(matrix, nullptr);
    TransferProject destination({{"A Guitar", {}}});
    ASSERT_TRUE(destination.import(matrix, 0.0, 0));
    ASSERT_EQ(destination.tracks(), "A Guitar: 0 | N Keys: 0 | A Extra: 0");
    const TTimeDomain& keys = destination.track(1)->getDataNode()->getTimeDomain();
    EXPECT_EQ(keys.type, TTimeDomain::kMusicalTicks);
    EXPECT_EQ(keys.tempoTrack, destination.root->getTempoTrack()) << "not the source project's map";
    EXPECT_EQ(destination.track(2)->getDataNode()->getTimeDomain().type, TTimeDomain::kSeconds)
        << "a new linear track stays linear";
    matrix->release();
}

// A folder entry is descended into where the destination holds tracks, and made a folder track
// only in an empty project.
TEST(RootTrackImport, folderEntriesBecomeFolderTracksOnlyInAnEmptyProject) {
    TransferProject source({{"A Drums", {1}}});
    struct Case {
        const char* what;
        std::initializer_list<TransferProject::Track> destination;
        const char* after;
    } cases[] = {
        {"the destination holds tracks", {{"A Guitar", {}}}, "A Guitar: 21"},
        // The folder holds the child track the entry carried (one event of its node, at 0).
        {"an empty destination", {}, "F Group: 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The transfer is put together by hand here: one folder entry holding one entry for Drums
        // with an event at 1 s.
        auto* matrix = new MTransferMatrix;
        matrix->setRangeSeconds(0.0, 10.0, nullptr);
        // The entry is made from a context of the source's track nested in one of its root. Both
        // contexts are released as soon as the child has been built and given its event.
        auto* top = new MContext(source.root);
        auto* context = new MContext(top, source.track(0));
        auto* child = new MTransferTrack(context, 0, true);
        child->addEvent(new StackedTestEvent(1.0));
        context->release();
        top->release();
        auto* folder = new MTransferFolder;
        folder->setName(u"Group");
        folder->addChild(child);
        matrix->addTrack(folder);
        TransferProject destination(c.destination);
        const std::string before = destination.stored();
        ASSERT_TRUE(destination.import(matrix, 20.0, 0));
        EXPECT_EQ(destination.tracks(), c.after);
        // Applies to the empty destination only. tracks() stops at the child track's own start, so
        // the event has to be looked up one level deeper: folder, child track, event at 20 + 1 =
        // 21 s.
        if (destination.track(0)->isTypeOf("MFolderTrack")) {
            MDataNode* children = destination.track(0)->getDataNode();
            ASSERT_EQ(children->getEventCount(), 1);
            auto* nested = static_cast<MTrackEvent*>(children->getEventAt(0));
            ASSERT_EQ(nested->getDataNode()->getEventCount(), 1) << "the child's event came along";
            EXPECT_DOUBLE_EQ(nested->getDataNode()->getEventAt(0)->getStart(), 21.0);
        }
        destination.expectUndoGivesBack(before);
        matrix->release();
    }
}

// Copies that remember their source events must not carry that mark into the destination: the
// mark points at an event of the other project.
TEST(RootTrackImport, pastedEventsKeepNoCopySourceMark) {
    // The same marked transfer is imported along both paths, into an existing track and into a new
    // one, since either could carry the mark along.
    TransferProject source({{"A Drums", {1, 2}}});
    MTransferMatrix* matrix = source.copyAll(MEventHandler::kCopyMarkSources);
    ASSERT_NE(matrix, nullptr);
    MTransferTrack* entry = matrix->findTrack("TransferAudioTrack");
    ASSERT_NE(entry, nullptr);
    // Makes sure the copy does carry the mark; without it the checks after the import would pass
    // for no reason.
    ASSERT_NE(entry->getFirstEvent()->findAttribute(EventAttributes::kCopySource), nullptr)
        << "the copy marks its sources";
    struct Case {
        const char* what;
        std::initializer_list<TransferProject::Track> destination;
        // Where the material is expected: index 0 when the audio track takes it, index 1 when the
        // destination has just a note track and a new audio track follows it.
        int32 track;
    } cases[] = {{"in place", {{"A Other", {}}}, 0}, {"as a new track", {{"N Keys", {}}}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TransferProject destination(c.destination);
        ASSERT_TRUE(destination.import(matrix, 20.0, 0));
        MDataNode* node = destination.track(c.track)->getDataNode();
        // Fixes the count first, so the loop below cannot pass by having no events to look at.
        ASSERT_EQ(node->getEventCount(), 2);
        for (int32 i = 0; i < node->getEventCount(); i++)
            EXPECT_EQ(node->getEventAt(i)->findAttribute(EventAttributes::kCopySource), nullptr);
    }
    matrix->release();
}

// The project's virtual groups as "name: member starts" in list order, the starts sorted; each
// member must lie on a track of this project.
std::string transferGroupsOf(MRoot* root) {
    // Besides building the text this checks each member, so a call can fail the running test even
    // where the returned text is right.
    std::string text;
    for (CmIDLink* link = root->getVirtualGroups().getHead(); link; link = link->getNext()) {
        MVirtualGroupEvent* group = castToMVirtualGroupEvent(castToMEvent(link));
        // Entries that are no group event, or have no group behind them, are left out without a
        // failure.
        if (!group || !group->getGroup()) continue;
        if (!text.empty()) text += " | ";
        for (const char16* c = group->getName(); c && *c; ++c) text += char(*c);
        text += ":";
        std::vector<double> starts;
        MVirtualGroup* members = group->getGroup();
        for (int32 i = 0; i < members->getEventCount(); i++) {
            MEvent* member = members->getEventAt(i);
            // Members belong to the node of their track, and the group only refers to them. The
            // null test comes first in the check below, so a member without a node is reported
            // instead of dereferenced.
            MDataNode* holder = member->getParentNode();
            EXPECT_TRUE(holder && holder->getRoot() == root) << "a member outside the project";
            EXPECT_NE(member->getFlags() & MEvent::kVirtualGroupMember, 0u);
            starts.push_back(member->getStart());
        }
        // Sorted so that the text does not depend on the order in which members joined the group.
        std::sort(starts.begin(), starts.end());
        for (double at : starts) {
            char item[32];
            std::snprintf(item, sizeof item, " %g", at);
            text += item;
        }
    }
    return text;
}

// A group of the project named name holding the first event of each of the tracks.
void transferGroupFirstEvents(MRoot* root, const char16* name, std::initializer_list<MTrackEvent*> tracks) {
    // Each track needs at least one event, because the one at index 0 is used unchecked. For drums
    // at 1 and 3 and bass at 2 the group reads "Mates: 1 2", and the event at 3 stays outside.
    MVirtualGroupEvent* group = root->newVirtualGroup(name);
    for (MTrackEvent* track : tracks)
        EXPECT_TRUE(group->getGroup()->addEvent(track->getDataNode()->getEventAt(0)));
}

// Copies of two members of one group on two tracks form one new group wherever they are
// imported, the originals keep theirs, and undo takes the new group out with the copies.
TEST(RootTrackImport, copiesOfOneGroupsMembersFormOneNewGroup) {
    // Chooses how source and destination are built below. The two kItself values import into the
    // source project itself, so the original group is there beside the new one; the others use a
    // second project.
    enum Into { kItself, kSameStructure, kOtherStructure, kEmpty, kItselfInFolder };
    struct Case {
        const char* what;
        Into into;
        const char* before; // the destination's groups before
        const char* after;  // and after the import
    } cases[] = {
        {"the project it came from", kItself, "Mates: 1 2", "Mates: 1 2 | Mates: 21 22"},
        {"another project of the same structure", kSameStructure, "", "Mates: 21 22"},
        {"another project of another structure", kOtherStructure, "", "Mates: 21 22"},
        {"an empty project", kEmpty, "", "Mates: 21 22"},
        {"the project it came from, its tracks in a folder", kItselfInFolder, "Mates: 1 2",
         "Mates: 1 2 | Mates: 21 22"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TransferProject source({});
        MTrackEvent* drums = nullptr;
        MTrackEvent* bass = nullptr;
        if (c.into == kItselfInFolder) {
            auto* folder = new MFolderTrack(source.root, u"Folder");
            ASSERT_TRUE(source.list->addEvent(folder));
            // A helper project builds the two tracks at its top level, from where they are moved
            // into the folder of the source. It ends with this block, so nothing may still depend
            // on it afterwards.
            TransferProject holder({{"A Drums", {1, 3}}, {"A Bass", {2}}});
            drums = holder.track(0);
            bass = holder.track(1);
            for (MTrackEvent* track : {drums, bass}) {
                // Holds the track across the move between removal from one list and insertion into
                // the other; the release after the insertion balances it.
                track->addRef();
                ASSERT_TRUE(holder.list->removeEvent(track));
                ASSERT_TRUE(folder->getDataNode()->addEvent(track));
                // The node still names the helper's root, which is released at the end of the
                // block. Without this the members would also count as outside the source project
                // in transferGroupsOf.
                track->getDataNode()->setRoot(source.root);
                track->release();
            }
        } else {
            drums = source.add("A Drums", {1, 3});
            bass = source.add("A Bass", {2});
        }
        transferGroupFirstEvents(source.root, u"Mates", {drums, bass});
        MTransferMatrix* matrix = source.copyAll();
        ASSERT_NE(matrix, nullptr);
        // Two entries with one member each must share one group in the transfer, or the import
        // could not join the copies again.
        ASSERT_EQ(matrix->getVirtualGroups().count(), 1) << "one group of the transfer for both copies";

        // Made in every case but left unused when the project imports into itself. For kEmpty it
        // stays as it is, without tracks.
        TransferProject other({});
        if (c.into == kSameStructure) {
            other.add("A Other", {});
            other.add("A More", {});
        }
        // With one audio track for two entries, Drums goes into Guitar and Bass becomes a new
        // track, so the new group has to span an existing track and a new one. Guitar's own event
        // at 7 must not join it.
        if (c.into == kOtherStructure) other.add("A Guitar", {7});
        const bool itself = c.into == kItself || c.into == kItselfInFolder;
        TransferProject& destination = itself ? source : other;
        EXPECT_EQ(transferGroupsOf(destination.root), c.before);
        const std::string before = destination.stored();
        ASSERT_TRUE(destination.import(matrix, 20.0, 0));
        EXPECT_EQ(transferGroupsOf(destination.root), c.after);
        if (itself) {
            // The originals keep their own group.
            MVirtualGroupEvent* own =
                castToMVirtualGroupEvent(castToMEvent(source.root->getVirtualGroups().getHead()));
            // The original group is still the first in the list, since the imported one is
            // expected after it. Membership is checked on the event objects, so copies at the same
            // times would not do.
            ASSERT_NE(own, nullptr);
            EXPECT_TRUE(own->getGroup()->contains(drums->getDataNode()->getEventAt(0)));
            EXPECT_TRUE(own->getGroup()->contains(bass->getDataNode()->getEventAt(0)));
        }
        const std::string imported = destination.stored();
        // Leaves the step undone, so the group list can be checked in that state before the redo
        // brings the copies and their group back.
        destination.expectUndoGivesBack(before);
        EXPECT_EQ(transferGroupsOf(destination.root), c.before);
        ASSERT_TRUE(destination.history()->redo());
        EXPECT_EQ(destination.stored(), imported);
        EXPECT_EQ(transferGroupsOf(destination.root), c.after);
        matrix->release();
    }
}

} // namespace
