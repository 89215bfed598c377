// Folder tracks: the expanded state as made, restored and loaded, the stored solo bits and edit
// group with forged values, collapsing and selection, the "expanded" property, "Find Objects"
// with expanding, "Select None", copies in their three modes, routing state, removal tests, the
// solo participant and the indentation depth.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/studio/psolomanager.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/project/iprojectwindowhooks.h"
#include "sequencer/model/project/itrackcontrol.h"
#include "sequencer/model/project/mfoldertrack.h"
#include "sequencer/win/edition/editionstore.h"
#include "tests/support/model/folderproject.h"

#include <gtest/gtest.h>

#include <string>

using foldertest::FolderProject;

namespace {

// Writes the folder with the track part alone, as a file without the folder's own values would.
class BareFolderTrack : public MFolderTrack {
public:
    // The class is registered under its own name with MFolderTrack as base, yet what it writes is
    // read back as an "MFolderTrack" in the tests below.
    CMOBJECT_CLASS(BareFolderTrack, MFolderTrack)
    BareFolderTrack() = default;
    BareFolderTrack(MRoot* owner, const char16* name) : MFolderTrack(owner, name) {}
    // The qualified call skips MFolderTrack::save, so the archive gets the track part and nothing
    // the folder would add. storeAttributes is not overridden, so the attribute form still carries
    // the folder's values and a test has to remove a key by hand.
    bool save(CmArchive& archive) override { return MTrackEvent::save(archive); }
};

// Edition switch "EDIT_GROUPS" on or off for the life of the object; the product's table after.
struct FolderEditionScope {
    // The table is cleared first so that the one row loaded here is its whole content. The row's
    // value is 1.0 for on and 0.0 for off.
    explicit FolderEditionScope(bool editGroups) {
        const EditionRow rows[] = {{EditionKey::kEditGroups, editGroups ? 1.0f : 0.0f}};
        EditionStore::clear();
        EditionStore::loadEditionTable(rows, 1);
    }
    // This loads the product table and not whatever was loaded before the scope began, so scopes
    // must not be nested: the end of an inner one would also end the outer one's setting.
    ~FolderEditionScope() {
        EditionStore::clear();
        EditionStore::loadEditionTable(EditionStore::kProductTable, EditionStore::kProductTableCount);
    }
};

// Gives null for a null object as well as for one of another type, so callers need a single null
// check. The type test has to come before the static_cast, which checks nothing itself. No
// reference is added: whoever owned the object still has to release it.
MFolderTrack* asFolder(CmObject* object) {
    return object && object->isTypeOf("MFolderTrack") ? static_cast<MFolderTrack*>(object) : nullptr;
}

} // namespace
CMOBJECT_REGISTER(BareFolderTrack, MFolderTrack, 1)

TEST(FolderTrack, isExpandedWhenMadeOrLoadedWithoutTheValueAndCollapsedWhenRestoredWithoutIt) {
    // The starting state differs by origin: a folder that is made, or read from a binary archive
    // without the value, is expanded, while one restored from attributes without the value is
    // collapsed.
    FolderProject p;
    MFolderTrack* folder = p.folder(u"Drums");
    EXPECT_TRUE(folder->isExpanded());
    EXPECT_TRUE(MFolderTrack().isExpanded());
    EXPECT_TRUE(folder->isFolder());

    struct Case {
        const char* name;
        bool expanded;
        bool writeValue;
        bool binary;
        bool expect;
    };
    // In the two cases without the value, the source has the opposite state of the expected
    // result. The binary one is collapsed and must read as expanded, the attribute one is expanded
    // and must read as collapsed, so a state carried over by some other way would fail the test.
    const Case cases[] = {
        {"binary, collapsed", false, true, true, false},
        {"binary, expanded", true, true, true, true},
        {"binary without 'Expd'", false, false, true, true},
        {"attributes, collapsed", false, true, false, false},
        {"attributes, expanded", true, true, false, true},
        {"attributes without \"Expanded\"", true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bare class matters for the binary form, where leaving out the folder's save is what
        // makes the value missing. In the attribute form the key is removed further down instead.
        MFolderTrack* source =
            c.writeValue ? new MFolderTrack(p.root, u"Source") : new BareFolderTrack(p.root, u"Source");
        // The second argument makes the change silent: only the flag is set and no selection is
        // touched.
        source->setExpanded(c.expanded, true);
        MFolderTrack* read = nullptr;
        if (c.binary) {
            read = asFolder(foldertest::throughBinaryArchive(source, "MFolderTrack"));
        } else {
            FAttributes attributes;
            ASSERT_TRUE(source->storeAttributes(attributes));
            // Has to follow storeAttributes, which writes the key even for the bare class.
            if (!c.writeValue) attributes.remove(MFolderTrack::kExpandedKey);
            read = new MFolderTrack;
            EXPECT_TRUE(read->restoreAttributes(attributes));
        }
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->isExpanded(), c.expect);
        // The binary form's values never stay on the attribute list.
        for (int32 id : {MFolderTrack::kExpandedId, MFolderTrack::kSoloId, MFolderTrack::kEditGroupId}) {
            EXPECT_EQ(read->findAttribute(id), nullptr);
            EXPECT_EQ(source->findAttribute(id), nullptr);
        }
        // Both objects belong to this loop pass, whichever way the folder was read, so each is
        // released once here.
        read->release();
        source->release();
    }
}

TEST(FolderTrack, storesTheSoloBitsWithoutTheTransientOneAndTheEditGroupOnlyWhenSet) {
    // Edit groups must be on in the edition, as reading clears the switch otherwise and the cases
    // with an edit group would fail. Declared before the project, the scope also outlives it.
    FolderEditionScope edition(true);
    FolderProject p;
    MFolderTrack* folder = p.folder(u"Folder");
    struct Case {
        const char* name;
        uint32 solo;
        bool editGroup;
        int64 storedSolo;
    };
    // kMuted is the transient bit. Soloed and muted is stored as kSoloed alone, muted alone as 0,
    // and user mute with muted as kUserMute, so a folder's muted state is not brought back by
    // loading.
    const Case cases[] = {
        {"soloed and muted", PSoloClient::kSoloed | PSoloClient::kMuted, false, PSoloClient::kSoloed},
        {"muted alone", PSoloClient::kMuted, true, 0},
        {"user mute", PSoloClient::kUserMute | PSoloClient::kMuted, true, PSoloClient::kUserMute},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same folder serves all the cases, so both setters must replace what the previous
        // case left, including switching the edit group on from off.
        folder->setSoloFlags(c.solo);
        folder->setEditGroup(c.editGroup);
        FAttributes attributes;
        ASSERT_TRUE(folder->storeAttributes(attributes));
        // Starts at a value no case expects, so a stored 0 can be told from a variable that was
        // never written. The solo key is present even when no bit remains, as in "muted alone".
        int64 solo = -1;
        EXPECT_TRUE(attributes.getInt(MFolderTrack::kSoloKey, solo));
        EXPECT_EQ(solo, c.storedSolo);
        int64 group = 0;
        // Compares the presence of the key, not its value: getInt must fail when the edit group is
        // off, because the key is then left out instead of being stored as 0.
        EXPECT_EQ(attributes.getInt(MFolderTrack::kEditGroupKey, group), c.editGroup);

        for (bool binary : {false, true}) {
            SCOPED_TRACE(binary ? "binary" : "attributes");
            MFolderTrack* read = nullptr;
            if (binary) {
                read = asFolder(foldertest::throughBinaryArchive(folder, "MFolderTrack"));
            } else {
                read = new MFolderTrack;
                EXPECT_TRUE(read->restoreAttributes(attributes));
            }
            ASSERT_NE(read, nullptr);
            // The loaded flags are compared with the stored bits and not with those set on the
            // source, which may still include kMuted.
            EXPECT_EQ(int64(read->getSoloFlags()), c.storedSolo);
            EXPECT_EQ(read->isEditGroup(), c.editGroup);
            read->release();
        }
    }
}

TEST(FolderTrack, forgedStoredValuesAreTypeTestedAndBounded) {
    FolderProject p;
    // Values a forged file may carry, put where the binary form keeps them.
    struct Case {
        const char* name;
        bool expandedAsText;
        int64 solo;
        bool editionHasGroups;
        bool expectExpanded;
        uint32 expectSolo;
        bool expectEditGroup;
    };
    // The solo value -1 has all bits set, and just the three listed flags may survive, so kMuted
    // is dropped on reading too. In the first case the text is ignored and the folder takes the
    // binary form's default, expanded; in the other two the stored 0 gives a collapsed folder.
    const Case cases[] = {
        {"a text where 'Expd' belongs counts as missing", true, 0, true, true, 0, true},
        {"solo bits beyond those a participant keeps are dropped", false, -1, true, false,
         PSoloClient::kSoloed | PSoloClient::kUserMute | PSoloClient::kSoloDefeat, true},
        {"an edition without edit groups clears the switch", false, 1, false, false, PSoloClient::kSoloed,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The scope covers the rest of the loop body, so the binary and the attribute form are
        // both read under the same edition setting.
        FolderEditionScope edition(c.editionHasGroups);
        // Writes the forged entries in the track part's attribute list.
        auto* forged = new BareFolderTrack(p.root, u"Forged");
        // The bare class is needed here, as it writes its attribute list without the folder's own
        // save adding real values to it. The text is a value of the wrong type under a valid id;
        // the integer 0 is a proper "collapsed".
        if (c.expandedAsText)
            forged->setAttributeString8(MFolderTrack::kExpandedId, "yes");
        else
            forged->setAttributeInt(MFolderTrack::kExpandedId, 0);
        forged->setAttributeInt(MFolderTrack::kSoloId, c.solo);
        forged->setAttributeInt(MFolderTrack::kEditGroupId, 1);
        MFolderTrack* read = asFolder(foldertest::throughBinaryArchive(forged, "MFolderTrack"));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->isExpanded(), c.expectExpanded);
        EXPECT_EQ(read->getSoloFlags(), c.expectSolo);
        EXPECT_EQ(read->isEditGroup(), c.expectEditGroup);
        // The entry must be taken off the list even when its type was wrong and its value was not
        // used.
        EXPECT_EQ(read->findAttribute(MFolderTrack::kExpandedId), nullptr);
        read->release();
        forged->release();

        FAttributes attributes;
        attributes.setString(MFolderTrack::kExpandedKey, u"1");
        attributes.setInt(MFolderTrack::kSoloKey, c.solo);
        attributes.setInt(MFolderTrack::kEditGroupKey, 1);
        MFolderTrack source(p.root, u"Source");
        source.addRef();
        // The qualified call adds the track part's values only. The folder's own storeAttributes
        // would write the solo key again and replace the forged value set above.
        ASSERT_TRUE(source.MTrackEvent::storeAttributes(attributes));
        MFolderTrack restored;
        restored.addRef();
        EXPECT_TRUE(restored.restoreAttributes(attributes));
        EXPECT_EQ(restored.getSoloFlags(), c.expectSolo);
        EXPECT_EQ(restored.isEditGroup(), c.expectEditGroup);
    }
}

TEST(FolderTrack, collapsingDeselectsEveryTrackBelowAndExpandingSelectsNothing) {
    FolderProject p;
    MFolderTrack* outer = p.folder(u"Outer");
    MTrackEvent* direct = p.track(u"Direct", outer);
    MFolderTrack* inner = p.folder(u"Inner", outer);
    MTrackEvent* nested = p.track(u"Nested", inner);
    MTrackEvent* outside = p.track(u"Outside");
    // The cast gives the list a single element type; without it the type could not be deduced from
    // a mix of MTrackEvent and MFolderTrack pointers.
    for (MTrackEvent* track : {direct, static_cast<MTrackEvent*>(inner), nested, outside})
        track->setSelected(true);

    struct Step {
        const char* name;
        bool expand;
        bool silent;
        bool selectedBelow;
    };
    // The steps run in order on the same tracks and nothing is selected again between them. The
    // second step therefore expects the selection that survived the silent collapse, and the
    // fourth the deselection made by the third.
    const Step steps[] = {
        {"a silent collapse only changes the flag", false, true, true},
        {"opening again selects nothing", true, false, true},
        {"collapsing deselects nested tracks too", false, false, false},
        {"opening leaves them deselected", true, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        if (s.silent) {
            outer->setExpanded(s.expand, true);
        } else {
            // The folder is first put silently in the opposite state, so that the second call
            // really changes it. For the third step this opens the folder and then collapses it
            // with the selection handling that is being tested.
            outer->setExpanded(!s.expand, true);
            outer->setExpanded(s.expand, false);
        }
        EXPECT_EQ(outer->isExpanded(), s.expand);
        EXPECT_EQ(direct->isSelected(), s.selectedBelow);
        EXPECT_EQ(inner->isSelected(), s.selectedBelow);
        EXPECT_EQ(nested->isSelected(), s.selectedBelow);
        // The track beside the folder stays selected through all the steps: collapsing reaches
        // nested folders below, but not siblings.
        EXPECT_TRUE(outside->isSelected());
    }
}

TEST(FolderTrack, theExpandedPropertyAnswersZeroWhileOpenAndOpensOrClosesTheFolder) {
    FolderProject p;
    MFolderTrack* folder = p.folder(u"Folder");
    ITrackControl* control = folder->getTrackControl();
    // The state comes back as the result code itself: kResultOk while the folder is open,
    // kResultFalse while it is closed.
    EXPECT_EQ(control->getProperty(MFolderTrack::kExpandedProperty), kResultOk);
    // Here the code says that the property was accepted, not which state it now has, so closing
    // and opening both answer kResultOk.
    EXPECT_EQ(control->setProperty(MFolderTrack::kExpandedProperty, false), kResultOk);
    EXPECT_FALSE(folder->isExpanded());
    EXPECT_EQ(control->getProperty(MFolderTrack::kExpandedProperty), kResultFalse);
    EXPECT_EQ(control->setProperty(MFolderTrack::kExpandedProperty, true), kResultOk);
    EXPECT_TRUE(folder->isExpanded());
    // The track's own properties still answer.
    EXPECT_EQ(control->getProperty("lock"), kResultFalse);
    // An unknown name gives kInvalidArgument, which callers can tell from the kResultFalse of a
    // known property that is off.
    EXPECT_EQ(control->getProperty("nothing"), kInvalidArgument);
    // The kind test.
    IEventObject* object = folder->getEventObject();
    // The kind is matched without regard to upper and lower case, and a folder answers to "track"
    // as well as to "folder".
    EXPECT_TRUE(object->isKind("FOLDER"));
    EXPECT_TRUE(object->isKind("track"));
    EXPECT_FALSE(p.track(u"Plain")->getEventObject()->isKind("folder"));
}

TEST(FolderTrack, findObjectsExpandsACollapsedFolderOnlyWhenSomethingWasFoundBelowIt) {
    struct Case {
        const char* name;
        int64 expandOnFind;
        bool seekPresent;
        bool seekNode;
        bool expect;
        int32 found;
    };
    // Finding and expanding are separate: with expand off the event is still added to the result
    // while the folder stays collapsed. With expand on but nothing found below, the folder stays
    // collapsed as well.
    const Case cases[] = {
        {"found with expand", 1, true, false, true, 1},
        {"found by its content node", 1, true, true, true, 1},
        {"found without expand", 0, true, false, false, 1},
        {"nothing found", 1, false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FolderProject p;
        MFolderTrack* folder = p.folder(u"Folder");
        MTrackEvent* child = p.track(u"Child", folder);
        AttributeTestEvent* event = p.event(child, 1.0, 2.0);
        auto* content = new MListNode(u"Content");
        event->setDataNode(content);
        // The test gives up its own reference here but still uses the pointer below, which relies
        // on the event holding its data node.
        content->release();
        AttributeTestEvent* elsewhere = p.event(p.track(u"Elsewhere"), 0.0, 1.0);
        // Collapsed silently so that any expanding seen afterwards comes from the message.
        folder->setExpanded(false, true);

        auto* toFind = new CmArray;
        // What is sought may be the event, its content node, or an event on a track outside the
        // folder. The last is a real object in the same project, so finding nothing shows that the
        // search stays below the folder. The cast gives the conditional one common type.
        toFind->add(c.seekPresent ? (c.seekNode ? static_cast<CmObject*>(content) : event) : elsewhere);
        auto* result = new CmArray;
        FMessage message(MFolderTrack::kFindObjects);
        message.setObject(MFolderTrack::kToFindKey, toFind, 1);
        // The folder fills this array while it handles the message. The test does not release
        // either array, and it reads the result while the message is still in scope.
        message.setObject(MFolderTrack::kResultKey, result, 1);
        message.setInt(MFolderTrack::kExpandOnFindKey, c.expandOnFind);
        // The message counts as handled even when nothing is found; success has to be read from
        // the result array.
        EXPECT_EQ(folder->handleMessage(&message), 1);
        EXPECT_EQ(folder->isExpanded(), c.expect);
        ASSERT_EQ(result->count(), c.found);
        if (c.found) {
            // The result holds the event in both ways of searching: looking for the content node
            // yields the event that carries it, not the node.
            EXPECT_EQ(result->at(0), event);
        }
    }
}

TEST(FolderTrack, findObjectsWithoutItsContainersIsHandledAndChangesNothing) {
    FolderProject p;
    MFolderTrack* folder = p.folder(u"Folder");
    p.event(p.track(u"Child", folder), 0.0, 1.0);
    folder->setExpanded(false, true);
    FMessage message(MFolderTrack::kFindObjects);
    // The two containers are unusable in different ways: the first key holds an object of another
    // class and the result key is not set at all. The handler has to test the type before it uses
    // the object.
    message.setObject(MFolderTrack::kToFindKey, new FMessage("not a container"), 1);
    message.setInt(MFolderTrack::kExpandOnFindKey, 1);
    // Still answered as handled, and with the expand option on the folder must stay closed, since
    // nothing could be found.
    EXPECT_EQ(folder->handleMessage(&message), 1);
    EXPECT_FALSE(folder->isExpanded());
}

TEST(FolderTrack, selectNoneDeselectsTheEventsOfEveryChildTrackDownTheTree) {
    FolderProject p;
    MFolderTrack* folder = p.folder(u"Folder");
    AttributeTestEvent* direct = p.event(p.track(u"Child", folder), 0.0, 1.0);
    // This event lies two folders deep while the message goes to the outer folder alone, so it is
    // reached only if the message is carried on through the inner folder.
    AttributeTestEvent* nested = p.event(p.track(u"Nested", p.folder(u"Inner", folder)), 0.0, 1.0);
    AttributeTestEvent* outside = p.event(p.track(u"Outside"), 0.0, 1.0);
    for (MEvent* event :
         {static_cast<MEvent*>(direct), static_cast<MEvent*>(nested), static_cast<MEvent*>(outside)})
        event->setSelected(true);
    FMessage message(MFolderTrack::kSelectNone);
    EXPECT_EQ(folder->handleMessage(&message), 1);
    EXPECT_FALSE(direct->isSelected());
    EXPECT_FALSE(nested->isSelected());
    EXPECT_TRUE(outside->isSelected());
}

TEST(FolderTrack, copiesInTheirThreeModes) {
    FolderProject p;
    MFolderTrack* folder = p.folder(u"Band");
    p.track(u"Bass", folder);
    MFolderTrack* inner = p.folder(u"Drums", folder);
    p.track(u"Kick", inner);
    // The source is collapsed, which is not the state of a newly made folder. A copy that comes
    // out expanded therefore did not take the state over.
    folder->setExpanded(false, true);
    folder->setColorIndex(7);

    // A mode that makes no copy gives null, so callers have to check the result.
    EXPECT_EQ(folder->duplicate(2), nullptr);

    struct Case {
        int32 mode;
        const char16* name;
        bool expanded;
        int32 children;
    };
    // Mode 1 gives an empty folder that keeps the colour but not the name, the collapsed state or
    // the children. Mode 0 keeps all of these, with both direct children.
    const Case cases[] = {{1, u"", true, 0}, {0, u"Band", false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        MFolderTrack* copy = asFolder(folder->duplicate(c.mode));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(String(copy->getName()), String(c.name));
        EXPECT_EQ(copy->isExpanded(), c.expanded);
        int32 index = -1;
        EXPECT_TRUE(copy->getColorIndex(&index));
        EXPECT_EQ(index, 7);
        // Even a copy without children has a child list, and it is never the source's own list, so
        // adding tracks to the copy cannot change the original.
        ASSERT_NE(copy->getChildList(), nullptr);
        EXPECT_NE(copy->getChildList(), folder->getChildList());
        ASSERT_EQ(copy->getChildList()->getEventCount(), c.children);
        if (c.children) {
            EXPECT_EQ(String(copy->getChildList()->getEventAt(0)->getName()), String(u"Bass"));
            MFolderTrack* innerCopy = asFolder(copy->getChildList()->getEventAt(1));
            ASSERT_NE(innerCopy, nullptr);
            // The copy is deep: the nested folder is a new object with its own "Kick", not a
            // second link to the source's folder.
            EXPECT_NE(innerCopy, inner);
            ASSERT_EQ(innerCopy->getChildList()->getEventCount(), 1);
            EXPECT_EQ(String(innerCopy->getChildList()->getEventAt(0)->getName()), String(u"Kick"));
        }
        copy->release();
    }
}

namespace {

// A track whose routing state is a tree naming it; it keeps the tree it is given.
class FolderRoutingTrack : public MTrackEvent {
public:
    FOBJECT_TYPE(FolderRoutingTrack, MTrackEvent)
    explicit FolderRoutingTrack(const char8* label) : label(label) {}
    // Makes a new tree on each call and leaves its reference to the caller.
    FAttributes* getRoutingState() const override {
        auto* state = new FAttributes;
        state->setString8("Track", label);
        return state;
    }
    // The text is copied into a string, as the pointer belongs to the tree, which may be released
    // afterwards. "?" records a call that came with no tree or with one lacking the label.
    bool setRoutingState(FAttributes* attributes) override {
        const char8* text = attributes ? attributes->getString8("Track") : nullptr;
        received = text ? text : "?";
        return true;
    }
    // Only the pointer is kept, so the text must outlive the track; the tests pass string
    // literals.
    const char8* label;
    std::string received;
};

} // namespace

TEST(FolderTrack, routingStateIsKeyedByChildIndexAndHandedBackByIt) {
    FolderProject p;
    MFolderTrack* folder = p.folder(u"Folder");
    auto* first = new FolderRoutingTrack("first");
    ASSERT_TRUE(folder->getDataNode()->addEvent(first));
    // Placed between the two routing tracks so that a gap arises: the third child must appear
    // under "2" and not move up to "1".
    p.track(u"Unconnected", folder);
    auto* third = new FolderRoutingTrack("third");
    ASSERT_TRUE(folder->getDataNode()->addEvent(third));
    FAttributes* state = folder->getRoutingState();
    ASSERT_NE(state, nullptr);
    EXPECT_NE(state->getAttributes("0"), nullptr);
    EXPECT_EQ(state->getAttributes("1"), nullptr) << "a child that contributes nothing keeps its index";
    EXPECT_NE(state->getAttributes("2"), nullptr);
    // Handed back in the same order, through the stored form.
    auto* stored = new FAttributes;
    // The two states are stored swapped: the third child's under "0" and the first one's under
    // "2". The first track must then receive "third", which shows that the index alone decides who
    // gets a state, whatever label is inside.
    stored->setObject("0", state->getAttributes("2") ? third->getRoutingState() : nullptr, true);
    stored->setObject("2", first->getRoutingState(), true);
    EXPECT_TRUE(folder->setRoutingState(stored));
    EXPECT_EQ(first->received, "third");
    EXPECT_EQ(third->received, "first");
    stored->release();
    state->release();
}

TEST(FolderTrack, routingStateIsNullWhenNoChildContributesAndSetRefusesNothingToSet) {
    FolderProject p;
    MFolderTrack* folder = p.folder(u"Folder");
    // A folder with nothing to contribute gives null instead of an empty tree. That lets an empty
    // nested folder count as a child without a state, as the check after the next two tracks
    // shows.
    EXPECT_EQ(folder->getRoutingState(), nullptr);
    p.track(u"Unconnected", folder);
    p.folder(u"Empty", folder);
    EXPECT_EQ(folder->getRoutingState(), nullptr);
    // A null tree is refused, but a tree without entries is accepted even though no child gets
    // anything from it.
    EXPECT_FALSE(folder->setRoutingState(nullptr));
    FAttributes state;
    EXPECT_TRUE(folder->setRoutingState(&state));
}

namespace {

// Accepts one track of each kind less than limit; records what it counted.
class FolderLimitChecker : public ITrackLimitChecker {
public:
    // Compares before the track itself is counted. With a limit of 1, the first track passes at 0
    // < 1 and is counted, and the second fails at 1 < 1.
    bool accepts(MTrackEvent*) override { return counted < limit; }
    void count(MTrackEvent*) override { ++counted; }
    // Static because the factory function is given only the root, so a test has no other way to
    // pass the limit in. The count belongs to the instance and starts at 0 with each new checker.
    static inline int32 limit = 0;
    int32 counted = 0;
};

ITrackLimitChecker* makeFolderLimitChecker(MRoot*) {
    return new FolderLimitChecker;
}

} // namespace

TEST(FolderTrack, removalAsksEveryChildAndTheLimitCheckerForTracksThatAreNoFolders) {
    // The factory is shared state beyond this test. It is set back to null after the loop, so that
    // the checks further down and other tests run without this limit.
    ProjectWindowHooks::setTrackLimitCheckerFactory(&makeFolderLimitChecker);
    struct Case {
        const char* name;
        int32 limit;
        bool lockedChild;
        bool expect;
    };
    // With a limit of 2 the folder holds "One", "Inner" and "Two". If the inner folder were
    // counted, "Two" would be refused at 2 < 2, so the first case also proves that folders are
    // left out. The last case keeps the limit at 2, which leaves the locked child as the sole
    // reason to refuse.
    const Case cases[] = {
        {"two tracks within the limit", 2, false, true},
        {"the second track beyond the limit", 1, false, false},
        {"a child that refuses", 2, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FolderLimitChecker::limit = c.limit;
        FolderProject p;
        MFolderTrack* folder = p.folder(u"Folder");
        MTrackEvent* first = p.track(u"One", folder);
        p.folder(u"Inner", folder);
        p.track(u"Two", folder);
        if (c.lockedChild) first->setFlag(MEvent::kNotSizable, true);
        EXPECT_EQ(folder->canRemoveTrack(), c.expect);
    }
    ProjectWindowHooks::setTrackLimitCheckerFactory(nullptr);

    FolderProject p;
    MFolderTrack* folder = p.folder(u"Folder");
    MTrackEvent* child = p.track(u"Child", folder);
    EXPECT_TRUE(folder->canRemove(0));
    // canRemove turns on a different flag than canRemoveTrack above: kNotMovable on the child
    // here, kNotSizable there. In both, one child is enough to keep the folder from being removed.
    child->setFlag(MEvent::kNotMovable, true);
    EXPECT_FALSE(folder->canRemove(0));
}

TEST(FolderTrack, isASoloParticipantWhileActive) {
    FolderProject p;
    MFolderTrack* folder = p.folder(u"Folder");
    PSoloManager* manager = PSoloManager::instance();
    ASSERT_NE(manager, nullptr);
    // The folder is its own solo client; the cast brings both pointers to the same type for the
    // comparison.
    EXPECT_EQ(folder->getSoloClient(), static_cast<FObject*>(folder));
    // Activating enters the folder with the manager and deactivating takes it out again, so the
    // two calls must stay paired. The manager is reached through instance() and not through the
    // project.
    folder->activate();
    EXPECT_TRUE(manager->isParticipant(folder));
    EXPECT_TRUE(folder->applySolo(true));
    EXPECT_FALSE(folder->applyMute(false));
    folder->deactivate();
    EXPECT_FALSE(manager->isParticipant(folder));
}

TEST(FolderTrack, theDataTrackLinkIsHeldWithoutAReferenceAndFollowsSelection) {
    FolderProject p;
    MFolderTrack* folder = p.folder(u"Folder");
    MTrackEvent* data = foldertest::makePlainTrack(p.root, u"Data");
    // Taken before linking, so that the equal count afterwards proves the folder adds no
    // reference. The track's owner must therefore keep it alive for as long as the link is set.
    const uint32 before = data->getRefCount();
    folder->setDataTrack(data);
    EXPECT_EQ(folder->getDataTrack(), data);
    EXPECT_EQ(data->getRefCount(), before);
    // Selection passes from the folder to the linked track in both directions of change, selecting
    // and deselecting.
    folder->setSelected(true);
    EXPECT_TRUE(data->isSelected());
    folder->setSelected(false);
    EXPECT_FALSE(data->isSelected());
    FAttributes attributes;
    ASSERT_TRUE(folder->storeAttributes(attributes));
    MFolderTrack* read = asFolder(foldertest::throughBinaryArchive(folder, "MFolderTrack"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getDataTrack(), nullptr) << "the link is never stored";
    read->release();
    // The link has to be cut before the track is released: as the folder holds no reference, it
    // would be left with a pointer to a deleted object.
    folder->setDataTrack(nullptr);
    EXPECT_EQ(folder->getDataTrack(), nullptr);
    data->release();
}

TEST(FolderTrack, theDepthCountsEnclosingFolders) {
    FolderProject p;
    MFolderTrack* outer = p.folder(u"Outer");
    MFolderTrack* inner = p.folder(u"Inner", outer);
    struct Case {
        const char* name;
        MTrackEvent* track;
        int32 depth;
    };
    // A folder does not count itself: "Inner" lies in "Outer" and has depth 1, while a track
    // inside "Inner" has depth 2.
    const Case cases[] = {
        {"top level", p.track(u"Top"), 0},
        {"in a folder", p.track(u"One", outer), 1},
        {"in a nested folder", p.track(u"Two", inner), 2},
        {"the nested folder itself", inner, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MFolderTrack::getFolderDepth(c.track), c.depth);
    }
}

TEST(FolderTrack, expandingEnclosingFoldersOpensEveryCollapsedFolderOnTheWayOut) {
    FolderProject p;
    MFolderTrack* outer = p.folder(u"Outer");
    MFolderTrack* inner = p.folder(u"Inner", outer);
    MTrackEvent* leaf = p.track(u"Leaf", inner);
    // Both folders are closed, so opening just the nearest one would not be enough to make the
    // leaf visible.
    outer->setExpanded(false, true);
    inner->setExpanded(false, true);
    // The answer tells whether any folder had to be opened. The second call below finds both open
    // already and returns false.
    EXPECT_TRUE(leaf->expandEnclosingFolders());
    EXPECT_TRUE(inner->isExpanded());
    EXPECT_TRUE(outer->isExpanded());
    EXPECT_FALSE(leaf->expandEnclosingFolders()) << "nothing left to open";
}
