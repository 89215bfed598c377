// Track colours: the effective colour's order (explicit colour, set index, default), the kind
// colours through a test scheme, the automatic colour modes, automation tracks taking their
// parent's colour, forged colour attributes, the preference, and recolouring and auto-colouring
// new tracks as one undo step each that restores the stored track list exactly.
#include "sequencer/model/project/mtrackcolorcontroller.h"

#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/model/edit/commands/mcommand.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/commands/mtrackcommands.h"
#include "sequencer/model/edit/events/meventattributes.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/project/iprojectwindowhooks.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/project/mtracklist.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/preferences/gpreference.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "sequencer/ui/values/uvalue.h"
#include "tests/model/edit/commands/mstoredforms.h"
#include "tests/support/ui/filedpreferences.h"

#include "tests/support/model/colourtestenvironment.h"
#include "tests/support/model/tracklistentry.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace {

using ColourController = MTrackEventColorController;

// A track list as the project window shows it.
class ColoursTestCollection : public ITrackListCollection {
public:
    // Matches by track pointer. The null test makes a null track find nothing, even if an entry
    // held a null track. The entry returned is the stored one, not a copy, so writes through it
    // change the collection.
    TrackListEntry* findEntry(MTrackEvent* track) override {
        for (TrackListEntry& entry : entries)
            if (track && entry.track == track) return &entry;
        return nullptr;
    }
    void selectEntry(TrackListEntry*, bool) override {}
    void updateRecordState(MTrackEvent*) override {}
    void requestProjectToMixerSync() override {}
    void requestMixerToProjectSync() override {}
    int32 countEntries() override { return int32(entries.size()); }
    // An index outside 0 to countEntries() - 1 gives null, so -1 or the count itself may be passed
    // without touching the deque.
    TrackListEntry* getEntry(int32 index) override {
        return index >= 0 && index < countEntries() ? &entries[index] : nullptr;
    }
    // Compares addresses, so only a pointer into this collection is found; a copy of an entry, or
    // null, gives -1 even when its track matches.
    int32 indexOfEntry(TrackListEntry* entry) override {
        for (int32 i = 0; i < countEntries(); ++i)
            if (&entries[i] == entry) return i;
        return -1;
    }
    MTrackEvent* getEntryTrack(TrackListEntry* entry) override { return entry ? entry->track : nullptr; }
    // A deque, because push_back leaves the addresses of its existing elements valid. Pointers
    // from findEntry and getEntry therefore survive later additions, which a vector would break
    // when it reallocates.
    std::deque<TrackListEntry> entries;
};

// A track that answers one kind name (or none).
class ColoursKindTrack : public MTrackEvent {
public:
    // Keeps the pointer and does not copy the text, so the name must outlive the track. The tests
    // pass string literals.
    explicit ColoursKindTrack(const char8* kind = nullptr) : kind(kind) {}
    // Compares the text, not the pointers. With a null kind the answer is false for every name,
    // which is how the tests get a track of no kind.
    bool hasKindName(const char8* name) const override { return kind && name && std::string(kind) == name; }
    const char8* kind;
};

// The node automation tracks lie in.
class ColoursAutomationNode : public MListNode {
public:
    // Answers to the automation node's class name even though no such class is built here. That
    // name matches whatever checkBases says; other names go to MListNode with the flag passed on.
    bool isTypeOf(const char8* name, bool checkBases = true) const override {
        return FObject::classNameIs(name, ColourController::kAutomationNodeClass) ||
               MListNode::isTypeOf(name, checkBases);
    }
};

// A project with a track list, its window's collection, and the colour environment.
struct ColoursModel {
    // The members below are initialised before this body runs, so root and list already exist. The
    // creating reference to the list is dropped once the root has it; from then on the raw pointer
    // is usable only while the root keeps the list.
    explicit ColoursModel(int count = 0) {
        root->setUpdatesSuspended(false);
        root->setDataNode(list);
        list->release();
        ProjectWindowHooks::setTrackListCollection(root, &collection);
        for (int i = 0; i < count; ++i) add();
    }
    // The colour mode and the random source are static and would leak into the next model, so both
    // are put back here. The history is cleared and the collection unhooked while the root still
    // exists. The collection is a member and dies after this body, so the root must not keep
    // pointing at it. The root's release comes last because the earlier steps use it.
    ~ColoursModel() {
        ColourController::setAutoColorMode(ColourController::kUseDefaultColor);
        ColourController::setRandomSource(nullptr);
        root->getActionProcessor()->clear();
        ProjectWindowHooks::setTrackListCollection(root, nullptr);
        root->release();
    }
    // Returns a track that is in no list, with its creating reference still open: the caller
    // passes it to a node or command, or releases it. The content node's own reference is dropped
    // at once, leaving the node to the track.
    MTrackEvent* make(const char8* kind = nullptr) {
        auto* track = new ColoursKindTrack(kind);
        auto* content = new MListNode(u"Track");
        track->setDataNode(content);
        content->release();
        return track;
    }
    // Enters the track in the list and in the window's collection, so both keep the same order. It
    // sets no automatic colour mark; a test that wants one sets the attribute before it asks for
    // the controller.
    MTrackEvent* add(const char8* kind = nullptr) {
        MTrackEvent* track = make(kind);
        // The list takes over the reference.
        EXPECT_TRUE(list->addEvent(track));
        collection.entries.push_back(TrackListEntry{track});
        return track;
    }
    // The stored form as text, so two states of the whole track list can be compared with one
    // string comparison.
    std::string form() const { return storedForm(list); }

    // Declared first, so it is built before the root and the list and destroyed after every other
    // member. The destructor body, which releases the root, still runs with the environment in
    // place.
    ColoursTestEnvironment environment;
    ColoursTestCollection collection;
    MRoot* root = new MRoot;
    MTrackList* list = new MTrackList(u"Tracks");
};

TEST(TrackColorsTest, effectiveColourIsExplicitThenIndexThenDefault) {
    // The effective colour and the shown index are separate expectations: an explicit colour found
    // in the set shows that entry's index, one the set lacks is still effective but shows -1. The
    // index (1 << 32) + 2 would become a valid 2 if cut to 32 bits, so the default colour is
    // expected only if the range is checked on the full 64-bit value.
    struct Case {
        const char* behaviour;
        bool explicitColour;
        uint32 colour;
        bool indexed;
        int64 index;
        uint32 effective;
        int32 shownIndex;
    };
    ColoursModel model;
    const uint32 third = model.environment.set->colours[3];
    const Case cases[] = {
        {"nothing stored: the default", false, 0, false, 0, ColourController::kStandardDefaultColor, -1},
        {"an index in the set", false, 0, true, 5, model.environment.set->colours[5], 5},
        {"an explicit colour the set holds", true, third, false, 0, third, 3},
        {"an explicit colour the set lacks", true, 0xFF123456, false, 0, 0xFF123456, -1},
        {"an index past the set", false, 0, true, 16, ColourController::kStandardDefaultColor, -1},
        {"a negative index", false, 0, true, -4, ColourController::kStandardDefaultColor, -1},
        {"an index beyond 32 bits", false, 0, true, (int64(1) << 32) + 2,
         ColourController::kStandardDefaultColor, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        // All cases share one model, so the tracks pile up in it. No case sets a mode or a mark,
        // so a track's neighbours have no say in its colour.
        MTrackEvent* track = model.add();
        // Colours are stored signed. 0xFF123456 does not fit a positive int32, so it is cast here
        // and cast back to uint32 when the published value is compared below.
        if (c.explicitColour) track->setColor(int32(c.colour));
        if (c.indexed) track->setAttributeInt(EventAttributes::kColorIndex, c.index);
        // The attributes are written first, so that the controller's published values start from
        // them. Later changes to the track reach those values only when the controller is
        // notified.
        ColourController* colors = track->ensureColorController();
        EXPECT_EQ(colors->getEffectiveColor(), c.effective);
        EXPECT_EQ(colors->getValue(ColourController::kColorIndexValue)->getValue(), c.shownIndex);
        EXPECT_EQ(colors->getColorIndex(), c.shownIndex);
        EXPECT_EQ(uint32(colors->getValue(ColourController::kColorSpecValue)->getValue()), c.effective);
        EXPECT_EQ(colors->getValue(ColourController::kInvertedColorValue)->getValue() != 0,
                  ColourController::isDark(c.effective));
        // Unknown value and view names give null instead of a fallback object.
        EXPECT_EQ(colors->getValue("colour"), nullptr);
        EXPECT_EQ(colors->createView("colorfield", nullptr), nullptr);
    }
}

TEST(TrackColorsTest, forgedColourAttributesCountAsAbsent) {
    struct Case {
        const char* behaviour;
        // When asText is set, the attribute is stored as a string and the value field is ignored.
        // The numbers are chosen to go wrong if narrowed: 1 << 40 cut to 32 bits is 0, and 1 << 31
        // is one past the largest int32.
        int32 id;
        bool asText;
        int64 value;
    };
    const Case cases[] = {
        {"a colour as text", EventAttributes::kColor, true, 0},
        {"a colour beyond 32 bits", EventAttributes::kColor, false, int64(1) << 40},
        {"an index as text", EventAttributes::kColorIndex, true, 0},
        {"an index far past the set", EventAttributes::kColorIndex, false, int64(1) << 31},
        {"a pending mark as text", ColourController::kAutoColorId, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        ColoursModel model(1);
        // A mode that picks colours is on and another track comes first, so the textual mark is
        // tried where a real mark would count.
        ColourController::setAutoColorMode(ColourController::kUsePreviousColor);
        MTrackEvent* track = model.add();
        if (c.asText)
            ASSERT_TRUE(track->setAttributeString16(c.id, u"forged"));
        else
            ASSERT_TRUE(track->setAttributeInt(c.id, c.value));
        ColourController* colors = track->ensureColorController();
        EXPECT_EQ(colors->getEffectiveColor(), ColourController::kStandardDefaultColor);
        EXPECT_EQ(colors->getColorIndex(), -1);
        // A forged index is itself stored under the index attribute, so those two cases are exempt
        // and the expression is false for them. For the other three it checks that no index was
        // written to the track.
        EXPECT_FALSE(track->hasColorIndex() && c.id != EventAttributes::kColorIndex);
    }
}

TEST(TrackColorsTest, kindColoursComeFromTheSchemeInKindOrder) {
    struct Case {
        const char* behaviour;
        const char8* kind;
        // Scheme entries as name and colour. The audio case also carries the other colour, to show
        // that the kind's own entry wins. A named kind without an entry goes to the other colour,
        // while a track of no kind tries the device colour before it.
        std::vector<std::pair<std::string, uint32>> scheme;
        bool withScheme;
        uint32 expected;
    };
    const Case cases[] = {
        {"audio",
         "audio",
         {{"audioTrackDefaultColor", 0xFF0000AA}, {"otherTrackDefaultColor", 1}},
         true,
         0xFF0000AA},
        {"a folder", "folder", {{"folderTrackDefaultColor", 0xFF00AA00}}, true, 0xFF00AA00},
        {"a kind the scheme lacks takes the other colour",
         "tempo",
         {{"otherTrackDefaultColor", 0xFFAA0000}},
         true,
         0xFFAA0000},
        {"no kind answers: the device colour",
         nullptr,
         {{"deviceTrackDefaultColor", 0xFF222222}},
         true,
         0xFF222222},
        {"no kind and no device colour: the other colour",
         nullptr,
         {{"otherTrackDefaultColor", 0xFF333333}},
         true,
         0xFF333333},
        {"neither colour: the standard grey", "midi", {}, true, ColourController::kStandardDefaultColor},
        {"no scheme: the standard grey",
         "audio",
         {{"audioTrackDefaultColor", 0xFF0000AA}},
         false,
         ColourController::kStandardDefaultColor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        ColoursModel model;
        // The scheme is filled before the controller is created. Each case has a fresh model and
        // environment, so entries from an earlier case cannot supply a colour that this one
        // expects to be absent.
        model.environment.withScheme = c.withScheme;
        for (const auto& entry : c.scheme) model.environment.scheme[entry.first] = entry.second;
        MTrackEvent* track = model.add(c.kind);
        ColourController* colors = track->ensureColorController();
        EXPECT_EQ(colors->getDefaultColor(), c.expected);
        // With neither an explicit colour nor an index on the track, the effective colour must
        // equal the default one.
        EXPECT_EQ(colors->getEffectiveColor(), c.expected);
    }
}

TEST(TrackColorsTest, automaticColoursFollowTheMode) {
    struct Case {
        const char* behaviour;
        int32 mode;
        int32 setSize;
        bool previous;       // a track before the new one
        int32 previousIndex; // its colour index (-1: none)
        bool current;        // the document window has a current colour
        int32 currentIndex;  // which set colour it is (-1: one the set lacks)
        int32 expected;
    };
    const Case cases[] = {
        {"default mode picks nothing", ColourController::kUseDefaultColor, 16, true, 4, false, 0, -1},
        {"previous colour", ColourController::kUsePreviousColor, 16, true, 4, false, 0, 4},
        {"previous colour without a previous track", ColourController::kUsePreviousColor, 16, false, 0, false,
         0, 9},
        {"previous +1", ColourController::kUsePreviousColorPlusOne, 16, true, 4, false, 0, 5},
        {"previous +1 wraps at the set's size", ColourController::kUsePreviousColorPlusOne, 16, true, 15,
         false, 0, 0},
        {"previous +1 without a previous track", ColourController::kUsePreviousColorPlusOne, 16, false, 0,
         false, 0, 9},
        {"previous +1 with an empty set", ColourController::kUsePreviousColorPlusOne, 0, true, -1, false, 0,
         -1},
        {"last applied colour", ColourController::kUseLastAppliedColor, 16, true, 4, true, 7, 7},
        {"last applied colour the set lacks", ColourController::kUseLastAppliedColor, 16, true, 4, true, -1,
         -1},
        {"last applied without a current colour", ColourController::kUseLastAppliedColor, 16, true, 4, false,
         0, -1},
        {"an unknown mode", 9, 16, true, 4, false, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        ColoursModel model;
        model.environment.set->colours.resize(size_t(c.setSize), 0xFF010101);
        // Gives each index its own colour, so a lookup by colour has one answer: index 4 becomes
        // 0xFF00000D and index 15 becomes 0xFF00002E. None of the 16 equals 0xFFFEFEFE, which
        // stands for a current colour the set lacks.
        for (int32 i = 0; i < c.setSize; ++i)
            model.environment.set->colours[i] = 0xFF000000u | uint32(i * 3 + 1);
        if (c.previous) {
            MTrackEvent* before = model.add();
            if (c.previousIndex >= 0) before->setColorIndex(c.previousIndex);
        }
        model.environment.hasCurrent = c.current;
        model.environment.current =
            c.currentIndex >= 0 ? model.environment.set->colours[c.currentIndex] : 0xFFFEFEFE;
        ColourController::setAutoColorMode(c.mode);
        MTrackEvent* track = model.add();
        // The mark asks for an automatic colour and must be there before ensureColorController,
        // which acts on it. Without it the track would keep no index whatever the mode.
        track->setAttributeInt(ColourController::kAutoColorId, 1);
        ColourController* colors = track->ensureColorController();
        EXPECT_EQ(colors->getColorIndex(), c.expected);
        // The mark is used up even when the mode picks nothing, so a track gets one chance at an
        // automatic colour and a later mode change does not recolour it.
        EXPECT_EQ(track->findAttribute(ColourController::kAutoColorId), nullptr);
        int32 stored = -1;
        // The pick is written to the track and not just shown by the controller. When nothing is
        // picked, no index may be stored at all, not even -1.
        EXPECT_EQ(track->getColorIndex(&stored), c.expected != -1);
        if (c.expected != -1) {
            EXPECT_EQ(stored, c.expected);
        }
    }
}

// A random source that answers the previous track's index first, then the given ones.
std::vector<int32> coloursDraws;
// Hands out the queued numbers from the front without regard to the bound. Once the queue is empty
// it answers the last valid index, for example 15 for a bound of 16. The queue lives outside the
// function because a plain function has no state of its own.
int32 coloursScriptedDraw(int32 bound) {
    if (coloursDraws.empty()) return bound - 1;
    const int32 next = coloursDraws.front();
    coloursDraws.erase(coloursDraws.begin());
    return next;
}

TEST(TrackColorsTest, randomColoursNeverRepeatThePreviousTrack) {
    struct Case {
        const char* behaviour;
        // The previous track has index 6 in the sets of 16. Draws of 6, 6, 11 are refused twice
        // and then give 11. With a hundred sixes the controller must give up drawing and step to 6
        // + 1 = 7; if it used up the queue, the source would answer 15 and the case would fail. In
        // a set of one colour a repeat cannot be avoided, so 0 is accepted.
        std::vector<int32> draws;
        int32 setSize;
        int32 expected;
    };
    const Case cases[] = {
        {"a different first draw", {2}, 16, 2},
        {"the previous index is drawn again", {6, 6, 11}, 16, 11},
        {"a source stuck on the previous index is stepped past it", std::vector<int32>(100, 6), 16, 7},
        {"one colour only", {0}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        ColoursModel model;
        model.environment.set->colours.resize(size_t(c.setSize), 0xFF010101);
        MTrackEvent* before = model.add();
        before->setColorIndex(c.setSize > 1 ? 6 : 0);
        coloursDraws = c.draws;
        ColourController::setRandomSource(&coloursScriptedDraw);
        ColourController::setAutoColorMode(ColourController::kUseRandomColor);
        MTrackEvent* track = model.add();
        track->setAttributeInt(ColourController::kAutoColorId, 1);
        EXPECT_EQ(track->ensureColorController()->getColorIndex(), c.expected);
    }
    // The stuck source can leave draws in the queue, which outlives the models, so it is emptied
    // for whatever runs next.
    coloursDraws.clear();
}

TEST(TrackColorsTest, automationTracksTakeTheirParentsColour) {
    ColoursModel model;
    model.environment.scheme["audioTrackDefaultColor"] = 0xFF0000AA;
    ColourController::setAutoColorMode(ColourController::kUsePreviousColor);
    MTrackEvent* owner = model.add("audio");
    // Index 2 is set before the owner's controller exists, so the controller starts with the
    // colour the first case expects its lane to inherit.
    owner->setColorIndex(2);
    ColourController* ownerColors = owner->ensureColorController();
    auto* automation = new ColoursAutomationNode;
    ASSERT_TRUE(owner->setLaneNode(automation));
    automation->release();

    struct Case {
        const char* behaviour;
        MDataNode* node;
        bool hasParent;
        uint32 defaultColour;
    };
    // The counterpart to the automation node: an ordinary list node with no owning track, so a
    // lane in it has no parent controller and falls back to its kind's scheme colour.
    MListNode plain;
    const Case cases[] = {
        {"inside the automation node", automation, true, model.environment.set->colours[2]},
        {"in another node", &plain, false, 0xFF0000AA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        MTrackEvent* lane = model.make("audio");
        // The node gets its root before the lane is added, so that the lane can reach the project;
        // the assertion below confirms it. The lane is not entered in the window's collection, and
        // outside the automation node it takes the first automatic index, not the owner's.
        c.node->setRoot(model.root);
        ASSERT_TRUE(c.node->addEvent(lane));
        ASSERT_EQ(lane->getRoot(), model.root);
        lane->setAttributeInt(ColourController::kAutoColorId, 1);
        ColourController* colors = lane->ensureColorController();
        EXPECT_EQ(colors->getParentController() == ownerColors, c.hasParent);
        EXPECT_EQ(colors->getDefaultColor(), c.defaultColour);
        // An automation track never picks an automatic colour; another takes the first one.
        EXPECT_EQ(lane->hasColorIndex(), !c.hasParent);
        EXPECT_EQ(colors->getEffectiveColor(),
                  c.hasParent ? c.defaultColour
                              : model.environment.set->colours[ColourController::kFirstAutoIndex]);
        // Runs only for the first case and leaves the owner at index 8. The second case is
        // unaffected, since its expected colour comes from the scheme, and the first case's
        // expected colour was copied from the set before this change.
        if (c.hasParent) {
            // The parent's recolouring reaches the automation track's default colour.
            owner->setColorIndex(8);
            ownerColors->getValue(ColourController::kColorIndexValue)->setValue(8);
            ownerColors->getValue(ColourController::kColorIndexValue)->notifyChanged(UValue::kChanged);
            // The notification is delivered by hand, with the parent's index value as the sender,
            // so the check does not depend on the lane's controller being attached. On hearing it,
            // the lane's default moves from set colour 2 to set colour 8.
            colors->notify(ownerColors->getValue(ColourController::kColorIndexValue), UValue::kChanged);
            EXPECT_EQ(colors->getDefaultColor(), model.environment.set->colours[8]);
        }
        // Undoes the setup in reverse order. The node had taken over the lane's reference, so once
        // the lane is removed the test has to release it itself.
        c.node->removeEvent(lane);
        c.node->setRoot(nullptr);
        lane->release();
    }
}

TEST(TrackColorsTest, theModePreferenceIsFiledOnceAndDrivesTheMode) {
    using namespace TrackColorPreferences;
    registerPreferences();
    auto* manager = testsupport::installedManager();
    // The registration above ran before this manager was fetched and must have left nothing in it.
    // It must not count as done either, since the next call is expected to file the preference.
    ASSERT_EQ(testsupport::filedUnderKey(*manager, kAutoColorKey, kTrackSection), nullptr);
    registerPreferences();
    const int32 filed = testsupport::countFiled(*manager);
    registerPreferences();
    // Registering again must not file a second copy, so the count stays where the previous call
    // left it.
    EXPECT_EQ(testsupport::countFiled(*manager), filed);
    GPreference* found = testsupport::filedUnderKey(*manager, kAutoColorKey, kTrackSection);
    ASSERT_NE(found, nullptr);
    // The type is asserted first because the static_cast below checks nothing.
    ASSERT_TRUE(found->isTypeOf("GPreferenceValue"));
    auto* preference = static_cast<GPreferenceValue*>(found);
    EXPECT_STREQ(preference->getGroup().text8(), kTrackSection);
    EXPECT_EQ(preference->getSortKey(), String(kAutoColorName)) << "the name orders the page";
    EXPECT_EQ(testsupport::folderOf(*manager, preference), String(kProjectMixerPage));
    EXPECT_EQ(preference->getValue()->getTag(), kAutoColorTag);
    // Each number differs from the one before it, so every step is a real change that has to reach
    // the controller's static mode.
    for (int32 mode : {3, 1, 0}) {
        SCOPED_TRACE(mode);
        preference->getValue()->setValueWith(mode, true);
        EXPECT_EQ(ColourController::getAutoColorMode(), mode);
    }
    delete manager;
    // No ColoursModel exists in this test to reset the static mode, so it is done by hand.
    ColourController::setAutoColorMode(ColourController::kUseDefaultColor);
}

// The user's pick and a new track's automatic colour are one undo step each.
TEST(TrackColorsTest, recolouringAndAutoColouringAreOneUndoStepEach) {
    struct Case {
        const char* behaviour;
        const char16* title;
        // A plain function pointer, so the lambdas can capture nothing and get the model as an
        // argument. They return void, as ASSERT needs; a fatal failure inside leaves only the
        // lambda, and the loop body goes on.
        void (*edit)(ColoursModel& model);
    };
    const Case cases[] = {
        {"the user picks a colour", u"Change Track Color",
         [](ColoursModel& model) {
             UValue* index = model.list->getEventAt(1)->isTrack()
                                 ? static_cast<MTrackEvent*>(model.list->getEventAt(1))
                                       ->ensureColorController()
                                       ->getValue(ColourController::kColorIndexValue)
                                 : nullptr;
             ASSERT_NE(index, nullptr);
             index->setValue(11);
             // Setting the number alone is not the user's edit. This call reports it as one, and
             // the recolouring command with its undo title comes from that.
             index->valueEdited();
         }},
        {"a new track's automatic colour", u"Add Track",
         [](ColoursModel& model) {
             ColourController::setAutoColorMode(ColourController::kUsePreviousColorPlusOne);
             MTrackEvent* track = model.make();
             auto* macro = new MMacroCommand;
             // Position -1 puts the track at the end. It then follows the track with index 3, so
             // previous +1 gives the 4 expected below.
             macro->add(new MInsertTrackCommand(track, model.list, -1));
             // Marks the track before the command is performed. The colour itself is not chosen
             // here but when the track's controller is created.
             ColourController::applyAutoColorToInsertedTracks(macro);
             ASSERT_EQ(track->findAttribute(ColourController::kAutoColorId) != nullptr, true);
             // The command changes the track list only. The collection belongs to the test and has
             // to be extended by hand to show the same tracks.
             model.collection.entries.push_back(TrackListEntry{track});
             ASSERT_TRUE(MCommand::perform(macro, u"Add Track", model.root));
             macro->release();
             // Creating the controller replaces the mark with a stored index after the insert has
             // already been performed. This must not add an undo step of its own: the test expects
             // an empty history after one undo.
             track->ensureColorController();
             int32 stored = -1;
             EXPECT_TRUE(track->getColorIndex(&stored));
             EXPECT_EQ(stored, 4);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        ColoursModel model(2);
        static_cast<MTrackEvent*>(model.list->getEventAt(1))->setColorIndex(3);
        // Taken after the setup, so index 3 on the second track belongs to the state that undo has
        // to bring back.
        const std::string before = model.form();
        c.edit(model);
        GActionProcessor* history = model.root->getActionProcessor();
        ASSERT_NE(history->getUndoAction(), nullptr);
        EXPECT_EQ(history->getUndoAction()->getTitle(), String(c.title));
        const std::string after = model.form();
        // Guards the rounds below: if the edit changed nothing, undo and redo would match
        // trivially.
        EXPECT_NE(after, before);
        // The second round shows that redo leaves a state that can be undone again. For the new
        // track, redo must also bring back the index picked the first time.
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(history->undo());
            EXPECT_EQ(model.form(), before) << round;
            ASSERT_TRUE(history->redo());
            EXPECT_EQ(model.form(), after) << round;
        }
        EXPECT_EQ(history->getUndoAction()->getTitle(), String(c.title));
        ASSERT_TRUE(history->undo());
        // After a single undo nothing may be left, which proves that the edit was one step and
        // that the setup recorded none.
        EXPECT_EQ(history->getUndoAction(), nullptr);
    }
}

// What the controller hears refreshes the values it publishes: the project's changes of the
// track's node (not while the project delivers quietly) and the colour set's changes.
TEST(TrackColorsTest, heardChangesRefreshThePublishedColour) {
    struct Case {
        const char* behaviour;
        bool fromColourSet;
        bool quiet;
        int32 shownAfter;
    };
    const Case cases[] = {
        {"the project reports the track's change", false, false, 7},
        {"the project delivers quietly", false, true, 2},
        {"the colour set changed", true, false, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        ColoursModel model;
        MTrackEvent* track = model.add();
        track->setColorIndex(2);
        ColourController* colors = track->ensureColorController();
        // Paired with detach at the end of the case, while the model the controller listens to
        // still exists.
        colors->attach();
        UValue* index = colors->getValue(ColourController::kColorIndexValue);
        UValue* spec = colors->getValue(ColourController::kColorSpecValue);
        ASSERT_EQ(index->getValue(), 2);
        // Changed behind the controller's back, as an undo would.
        track->setColorIndex(7);
        track->getDataNode()->setDirty(MDataNode::UpdateEvents);
        // Suspended updates stand for quiet delivery. In that case the project's notification must
        // be ignored, so the published index stays at 2 although the track already stores 7.
        model.root->setUpdatesSuspended(c.quiet);
        // Calls the controller directly, with the sender deciding what it does. The casts give
        // both branches of the conditional one pointer type.
        colors->notify(c.fromColourSet ? static_cast<CmObject*>(model.environment.set)
                                       : static_cast<CmObject*>(model.root),
                       UValue::kChanged);
        model.root->setUpdatesSuspended(false);
        EXPECT_EQ(index->getValue(), c.shownAfter);
        // Index and colour must move together: the quiet case still shows set colour 2, the others
        // set colour 7.
        EXPECT_EQ(uint32(spec->getValue()), model.environment.set->colours[c.shownAfter]);
        if (c.fromColourSet) {
            EXPECT_NE(track->getDataNode()->getUpdateFlags() & MDataNode::UpdateEvents, 0u);
        }
        colors->detach();
    }
}

// Only new tracks without an explicit colour are marked, and only when a mode picks colours.
TEST(TrackColorsTest, insertCommandsMarkTheirNewTracksForAnAutomaticColour) {
    struct Case {
        const char* behaviour;
        int32 mode;
        bool explicitColour;
        bool nested;
        bool marked;
    };
    const Case cases[] = {
        {"default mode", ColourController::kUseDefaultColor, false, false, false},
        {"previous colour", ColourController::kUsePreviousColor, false, false, true},
        {"inside a nested macro", ColourController::kUseRandomColor, false, true, true},
        {"a track with its own colour", ColourController::kUsePreviousColor, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        ColoursModel model;
        ColourController::setAutoColorMode(c.mode);
        // The track is in no list, and the macro is never performed in this test, so a mark can
        // come only from the pass over the pending commands.
        MTrackEvent* track = model.make();
        if (c.explicitColour) track->setColor(int32(0xFF102030));
        auto* macro = new MMacroCommand;
        MCommand* insert = new MInsertTrackCommand(track, model.list, -1);
        // Puts the insert one macro deeper, so that the marking has to descend into nested macros
        // and not stop at the outer one's direct commands.
        if (c.nested) {
            auto* inner = new MMacroCommand;
            inner->add(insert);
            macro->add(inner);
        } else {
            macro->add(insert);
        }
        ColourController::applyAutoColorToInsertedTracks(macro);
        // Read before the macro is released, because the test holds on to the track only through a
        // raw pointer and leaves its lifetime to the command.
        EXPECT_EQ(track->findAttribute(ColourController::kAutoColorId) != nullptr, c.marked);
        macro->release();
    }
}

} // namespace
