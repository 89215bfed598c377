// The marker commands: an attribute value change writes the value in its type's text form and
// undo brings back exactly what the marker held (or that it held nothing); a hidden current
// marker track gives way to a newly inserted one, appended to the track list when it holds
// markers and taken back out on undo, with every reference on it released exactly once whatever
// state the command ends in.
#include "sequencer/model/markers/mmarkercommands.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/model/edit/commands/mtrackcommands.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/markers/mmarkertrackevent.h"
#include "sequencer/model/markers/pmarkerattributesettings.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtracklist.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "tests/model/edit/meventtesting.h"
#include "tests/support/model/markerattributedefaults.h"
#include "tests/support/model/markerproject.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A project whose root keeps a hidden current marker track, with a new marker track in its list.
struct ActivationProject {
    explicit ActivationProject(bool hiddenHoldsMarkers) {
        root->setDataNode(list);
        list->release();
        hidden = castToMarkerTrack(root->getMarkerTrack());
        hidden->addRef();
        if (hiddenHoldsMarkers) {
            EXPECT_TRUE(hidden->getDataNode()->addEvent(new AttributeTestEvent));
        }
        fresh = new MMarkerTrackEvent(root, u"Fresh");
        EXPECT_TRUE(list->addEvent(fresh));
    }
    ~ActivationProject() {
        root->setDataNode(nullptr);
        root->release();
        hidden->release();
    }
    // The references the hidden track must carry: the test's, the root's while it is current and
    // the track list's while it stands there.
    int32 expectedReferences() const {
        return 1 + (root->getMarkerTrack() == hidden ? 1 : 0) + (hidden->getParentNode() ? 1 : 0);
    }

    MRoot* root = new MRoot(nullptr);
    MTrackList* list = new MTrackList(u"Tracks");
    MMarkerTrackEvent* hidden = nullptr;
    MMarkerTrackEvent* fresh = nullptr;
};

// Runs the steps on the command: 'd' execute, 'u' undo, 'r' redo; false at the first that fails.
bool activationRun(MCommand* command, const char* steps) {
    for (const char* step = steps; *step; ++step) {
        bool ok = false;
        switch (*step) {
        case 'd':
            ok = MCommand::execute(command);
            break;
        case 'u':
            ok = MCommand::unexecute(command);
            break;
        case 'r':
            ok = command->performStep(MCommand::kRedo);
            break;
        }
        if (!ok) return false;
    }
    return true;
}

TEST(ActivateFromHidden, everyStateSwitchesTracksAndLeavesTheReferencesRight) {
    struct Case {
        const char* steps;
        bool hiddenHoldsMarkers;
        bool freshCurrent;
        bool hiddenListed;
    } cases[] = {
        {"", true, false, false},    {"d", true, true, true},       {"du", true, false, false},
        {"dur", true, true, true},   {"durur", true, true, true},   {"duru", true, false, false},
        {"", false, false, false},   {"d", false, true, false},     {"du", false, false, false},
        {"dur", false, true, false}, {"duru", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("steps \"") + c.steps + "\", markers " +
                     (c.hiddenHoldsMarkers ? "yes" : "no"));
        ActivationProject p(c.hiddenHoldsMarkers);
        auto* command = new MActivateFromHiddenCommand(p.root, p.hidden, p.fresh);
        ASSERT_TRUE(activationRun(command, c.steps));
        EXPECT_EQ(p.root->getMarkerTrack(), c.freshCurrent ? p.fresh : p.hidden);
        EXPECT_EQ(p.hidden->getParentNode(), c.hiddenListed ? p.list : nullptr);
        EXPECT_EQ(p.list->getEventCount(), c.hiddenListed ? 2 : 1);
        // A copy holds references of its own; it goes first, then the command itself.
        command->clone()->release();
        command->release();
        EXPECT_EQ(p.hidden->getRefCount(), p.expectedReferences());
    }
}

// The marker track's constraint check after an action that inserted it: the hidden current
// track gives way, and the change is undone and redone with the action.
TEST(ActivateFromHidden, anActionThatInsertsAMarkerTrackMakesItCurrent) {
    struct Case {
        const char* name;
        bool hiddenCurrent;  // else the current track stands in the list
        bool insertsThisOne; // else the action inserts another track
        bool activates;
    } cases[] = {
        {"a hidden current track gives way", true, true, true},
        {"a current track in the list stays", false, true, false},
        {"an action that inserted another track changes nothing", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActivationProject p(true);
        ASSERT_TRUE(p.list->removeEvent(p.fresh));
        MTrackEvent* current = p.hidden;
        if (!c.hiddenCurrent) {
            auto* listed = new MMarkerTrackEvent(p.root, u"Listed");
            ASSERT_TRUE(p.list->addEvent(listed));
            p.root->setMarkerTrack(listed);
            current = listed;
        }
        MTrackEvent* inserted = p.fresh;
        if (!c.insertsThisOne) inserted = new MMarkerTrackEvent(p.root, u"Other");
        auto* insert = new MInsertTrackCommand(inserted, p.list, -1);
        auto* action = new GAction(nullptr, nullptr);
        action->addTarget(insert->getInterface(), false);
        ASSERT_TRUE(action->execute());
        FMessage message(MTrackEvent::kTestConstraints);
        message.setObject(GAction::kActionAttribute, action, 0);
        EXPECT_EQ(p.fresh->handleMessage(&message), 1);
        EXPECT_EQ(action->countTargets(), c.activates ? 2 : 1);
        EXPECT_EQ(p.root->getMarkerTrack(), c.activates ? p.fresh : current);
        EXPECT_EQ(p.hidden->getParentNode(), c.activates ? p.list : nullptr);
        if (c.activates) {
            ASSERT_TRUE(action->undo());
            EXPECT_EQ(p.root->getMarkerTrack(), p.hidden);
            EXPECT_EQ(p.hidden->getParentNode(), nullptr);
            EXPECT_EQ(p.fresh->getParentNode(), nullptr);
            ASSERT_TRUE(action->redo());
            EXPECT_EQ(p.root->getMarkerTrack(), p.fresh);
            EXPECT_EQ(p.hidden->getParentNode(), p.list);
        }
        action->release();
        if (!c.insertsThisOne) p.fresh->release();
        EXPECT_EQ(p.hidden->getRefCount(), p.expectedReferences());
    }
}

TEST(ActivateFromHidden, withoutATrackItFailsAndChangesNothing) {
    ActivationProject p(true);
    struct Case {
        const char* name;
        MRoot* root;
        MTrackEvent* previous;
        MTrackEvent* fresh;
    } cases[] = {
        {"no previous track", p.root, nullptr, p.fresh},
        {"no new track", p.root, p.hidden, nullptr},
        {"no root", nullptr, p.hidden, p.fresh},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* command = new MActivateFromHiddenCommand(c.root, c.previous, c.fresh);
        EXPECT_FALSE(MCommand::execute(command));
        EXPECT_EQ(p.root->getMarkerTrack(), p.hidden);
        EXPECT_EQ(p.hidden->getParentNode(), nullptr);
        command->release();
        EXPECT_EQ(p.hidden->getRefCount(), p.expectedReferences());
    }
}

TEST(ActivateFromHidden, isACommandByNameAndReportsThePreviousTrack) {
    CmObject* made = castToCmObject(ClassFactory::instance()->createInstance("MActivateFromHiddenCommand"));
    ASSERT_NE(made, nullptr);
    for (const char* name : {"MActivateFromHiddenCommand", "MCommand", "CmObject", "FObject"})
        EXPECT_TRUE(made->isTypeOf(name)) << name;
    EXPECT_FALSE(made->isTypeOf("MMacroCommand"));
    EXPECT_FALSE(MCommand::execute(static_cast<MCommand*>(made)));
    made->release();

    ActivationProject p(false);
    auto* command = new MActivateFromHiddenCommand(p.root, p.hidden, p.fresh);
    CmArray nodes;
    CmArray objects;
    command->getObjects(&nodes, &objects);
    EXPECT_EQ(nodes.count(), 0);
    ASSERT_EQ(objects.count(), 1);
    EXPECT_EQ(objects.at(0), p.hidden);
    command->release();
}

// The value a change is made with.
struct ChangeValue {
    enum Kind { kNone, kInteger, kFloat, kText } kind = kNone;
    int64 integer = 0;
    double number = 0.0;
    const char16* text = nullptr;

    FTaggedValue tagged() const {
        switch (kind) {
        case kInteger:
            return FTaggedValue(integer);
        case kFloat:
            return FTaggedValue(number);
        case kText:
            return FTaggedValue(text);
        default:
            return FTaggedValue();
        }
    }
};

// The stored text under key, or "(none)".
std::string changeStoredText(MMarkerEvent* marker, const char8* key) {
    String text;
    if (!marker->getUserAttributeText(key, text)) return "(none)";
    return text.text8();
}

// Each change: what the marker held before, the value, what it holds after; undo gives back what
// it held before, redo what it held after, through the project's history.
TEST(ChangeAttribute, theValueIsWrittenInItsTypesFormAndUndoGivesBackWhatWasThere) {
    MarkerAttributeDefaultsScope defaults;
    markertest::MarkerProject p;
    PMarkerAttributeSettings* settings = PMarkerAttributeSettings::forRoot(p.root);
    ASSERT_NE(settings, nullptr);
    const char8* comment = "User:STR_MAComment";
    const char8* recDone = "User:BOL_MARecDone";
    String level(settings->addUserAttribute(u"Level", MMarkerEvent::kNumberType));
    ASSERT_FALSE(level.isEmpty());
    struct Case {
        const char* name;
        const char8* key;
        const char8* before; // null: no value
        ChangeValue value;
        const char8* after;
    } cases[] = {
        {"a text where there was none",
         comment,
         nullptr,
         {ChangeValue::kText, 0, 0, u"Stage left"},
         "Stage left"},
        {"an integer as decimal text", comment, "old", {ChangeValue::kInteger, -42}, "-42"},
        {"a floating value as text", comment, "old", {ChangeValue::kFloat, 0, 2.5}, "2.5"},
        {"a number; the previous text comes back as it was",
         level.text8(),
         "1,5",
         {ChangeValue::kFloat, 0, 2.25},
         "2.25"},
        {"a number from a value that is not floating",
         level.text8(),
         nullptr,
         {ChangeValue::kInteger, 3},
         "0.0"},
        {"yes", recDone, nullptr, {ChangeValue::kInteger, 1}, "1"},
        {"no", recDone, "1", {ChangeValue::kInteger, 0}, "0"},
        {"a yes/no from a text", recDone, "yes", {ChangeValue::kText, 0, 0, u"1"}, "0"},
        {"an empty value removes it", comment, "old", {}, "(none)"},
        {"an empty value where there was none", comment, nullptr, {}, "(none)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MMarkerEvent* marker = p.put(markertest::Kind::Position, 1.0, 1);
        if (c.before) {
            ASSERT_TRUE(marker->setUserAttribute(c.key, FTaggedValue(c.before)));
        }
        const std::string before = changeStoredText(marker, c.key);
        auto* command = new MChangeAttributeCommand(marker, c.key, c.value.tagged(), settings);
        EXPECT_EQ(command->hadNoValue(), c.before == nullptr);
        EXPECT_EQ(command->isNewValueEmpty(), c.value.kind == ChangeValue::kNone);
        EXPECT_EQ(command->getType(), settings->getType(c.key));
        EXPECT_EQ(command->getName(), String(settings->getName(c.key)));
        ASSERT_TRUE(MCommand::perform(command, MChangeAttributeCommand::kTitle, p.root));
        // The history holds the command now.
        command->release();
        EXPECT_EQ(changeStoredText(marker, c.key), c.after);
        ASSERT_TRUE(p.history()->undo());
        EXPECT_EQ(changeStoredText(marker, c.key), before);
        ASSERT_TRUE(p.history()->redo());
        EXPECT_EQ(changeStoredText(marker, c.key), c.after);
        ASSERT_TRUE(p.history()->undo());
        EXPECT_EQ(changeStoredText(marker, c.key), before);
        p.history()->clear();
    }
}

// A number written by the command reads back as that number, and a yes as 1.
TEST(ChangeAttribute, writtenValuesReadBackInTheirType) {
    MarkerAttributeDefaultsScope defaults;
    markertest::MarkerProject p;
    PMarkerAttributeSettings* settings = PMarkerAttributeSettings::forRoot(p.root);
    String level(settings->addUserAttribute(u"Level", MMarkerEvent::kNumberType));
    MMarkerEvent* marker = p.put(markertest::Kind::Position, 1.0, 1);
    struct Case {
        const char8* key;
        FTaggedValue value;
        int32 type;
        double read;
    } cases[] = {
        {level.text8(), FTaggedValue(-0.125), MMarkerEvent::kNumberType, -0.125},
        {"User:BOL_MAADRReq", FTaggedValue(int64(7)), MMarkerEvent::kCheckBoxType, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        auto* command = new MChangeAttributeCommand(marker, c.key, c.value, settings);
        ASSERT_TRUE(MCommand::execute(command));
        command->release();
        FTaggedValue out;
        ASSERT_EQ(marker->getUserAttribute(c.key, c.type, out), 0);
        EXPECT_DOUBLE_EQ(out.getKind() == FTaggedValue::kFloat ? out.value.floatValue
                                                               : double(out.value.intValue),
                         c.read);
    }
}

// Without a marker, or for an attribute the settings do not know, nothing is written.
TEST(ChangeAttribute, anUnknownAttributeOrNoMarkerChangesNothing) {
    MarkerAttributeDefaultsScope defaults;
    markertest::MarkerProject p;
    PMarkerAttributeSettings* settings = PMarkerAttributeSettings::forRoot(p.root);
    MMarkerEvent* marker = p.put(markertest::Kind::Position, 1.0, 1);
    struct Case {
        const char* name;
        MMarkerEvent* marker;
        const char8* key;
        PMarkerAttributeSettings* settings;
    } cases[] = {
        {"an unknown attribute", marker, "User:99", settings},
        {"no settings", marker, "User:STR_MAComment", nullptr},
        {"no marker", nullptr, "User:STR_MAComment", settings},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* command = new MChangeAttributeCommand(c.marker, c.key, FTaggedValue(u"text"), c.settings);
        EXPECT_EQ(command->getType(), c.settings ? settings->getType(c.key) : -1);
        EXPECT_FALSE(MCommand::execute(command));
        command->release();
        EXPECT_EQ(changeStoredText(marker, c.key), "(none)");
    }
    // The command reports its marker; one made by name has none and refuses to run.
    auto* command = new MChangeAttributeCommand(marker, "User:STR_MAComment", FTaggedValue(u"x"), settings);
    CmArray objects;
    command->getObjects(nullptr, &objects);
    ASSERT_EQ(objects.count(), 1);
    EXPECT_EQ(objects.at(0), marker);
    command->release();
    CmObject* made = castToCmObject(ClassFactory::instance()->createInstance("MChangeAttributeCommand"));
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(MCommand::execute(static_cast<MCommand*>(made)));
    made->release();
}

} // namespace
