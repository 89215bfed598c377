#include "sequencer/model/markers/muserattributecommands.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/model/edit/events/ieventobject.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/markers/pmarkerattributedef.h"
#include "sequencer/model/markers/pmarkerattributesettings.h"
#include "sequencer/model/markers/pmarkerviewoptions.h"
#include "sequencer/ui/values/columns/ucolumn.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "tests/support/model/markerattributedefaults.h"
#include "tests/support/model/markerproject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using AttrDef = PMarkerAttributeDef;
using markertest::Kind;

// A project whose track list holds one marker track, beside the root's own marker track, which
// stands outside the list (a hidden one).
class UserAttributeEditingTest : public ::testing::Test {
protected:
    UserAttributeEditingTest() {
        trackList = new MListNode(u"Tracks");
        project.root->setDataNode(trackList);
        listed = new MMarkerTrackEvent(project.root, u"Markers");
        trackList->addEvent(listed);
        settings = PMarkerAttributeSettings::forRoot(project.root);
    }
    ~UserAttributeEditingTest() override {
        project.root->setDataNode(nullptr);
        trackList->release();
    }

    // A marker on the listed track (or the hidden one) with a value for the id.
    MMarkerEvent* markerWith(const char8* id, const FTaggedValue& value, bool hidden = false) {
        ++markers;
        MMarkerEvent* marker = markertest::makeMarker(Kind::Position, double(markers), markers);
        MDataNode* node = hidden ? project.node() : listed->getDataNode();
        MAccessor* accessor = node->newAccessor(MDataNode::kWrite);
        EXPECT_TRUE(accessor && accessor->insert(marker));
        if (accessor) accessor->release();
        IEventObject* attributes = queryMarkerAttributes(marker);
        EXPECT_EQ(attributes->setAttribute(id, value, true), kResultOk);
        attributes->release();
        return marker;
    }
    static std::string textOf(MMarkerEvent* marker, const char8* id) {
        String text;
        return marker->getUserAttributeText(id, text) ? std::string(text.text8()) : std::string("(none)");
    }
    std::vector<std::string> userNames() const {
        std::vector<std::string> names;
        for (int32 i = 27; i < settings->getAttributeCount(false); ++i)
            names.emplace_back(settings->getDefinition(i)->getName().text8());
        return names;
    }
    bool perform(MCommand* command) {
        const bool done = MCommand::perform(command, u"Edit", project.root);
        command->release();
        return done;
    }

    MarkerAttributeDefaultsScope defaults;
    markertest::MarkerProject project;
    MListNode* trackList = nullptr;
    MMarkerTrackEvent* listed = nullptr;
    PMarkerAttributeSettings* settings = nullptr;
    int32 markers = 0;
};

TEST_F(UserAttributeEditingTest, removingTakesTheValuesOfListedMarkersAndMovesLaterColumnsDown) {
    const String camera(settings->addUserAttribute(u"Camera", AttrDef::kText));
    settings->addUserAttribute(u"Usable", AttrDef::kYesNo);
    MMarkerEvent* first = markerWith(camera.text8(), FTaggedValue(u"wide"));
    MMarkerEvent* second = markerWith(camera.text8(), FTaggedValue(u"close"));
    MMarkerEvent* hidden = markerWith(camera.text8(), FTaggedValue(u"kept"), true);
    UColumn* usableColumn =
        settings->getColumns()->findColumn(PMarkerViewOptions::kFirstAttributeColumn + 28);
    auto* recorder = new MRemoveUserAttributeCommand(camera.text8(), settings);
    ASSERT_TRUE(settings->removeUserAttribute(camera.text8(), recorder));
    ASSERT_EQ(recorder->countSavedValues(), 2);
    EXPECT_EQ(recorder->getSavedValue(0).marker, first);
    EXPECT_EQ(recorder->getSavedValue(1).marker, second);
    EXPECT_EQ(String(recorder->getSavedValue(1).value).compare(ConstString(u"close")), 0);
    EXPECT_EQ(textOf(first, camera.text8()), "(none)");
    EXPECT_EQ(textOf(hidden, camera.text8()), "kept");
    EXPECT_EQ(userNames(), std::vector<std::string>{"Usable"});
    EXPECT_EQ(settings->getColumns()->findColumn(PMarkerViewOptions::kFirstAttributeColumn + 27),
              usableColumn);
    EXPECT_EQ(settings->getDetailsColumns()->getColumnCount(),
              PMarkerViewOptions::kFirstAttributeColumn + 28);
    // Numbers are never handed out again.
    EXPECT_STREQ(settings->addUserAttribute(u"Camera", AttrDef::kText), "User:3");
    EXPECT_FALSE(settings->removeUserAttribute("User:1", nullptr));
    EXPECT_FALSE(settings->removeUserAttribute("User:STR_MAComment", nullptr));
    EXPECT_FALSE(settings->removeUserAttribute(nullptr, nullptr));
    recorder->release();
}

TEST_F(UserAttributeEditingTest, renamingAndRetypingRefuseClashesAndTheirOwnState) {
    const String camera(settings->addUserAttribute(u"Camera", AttrDef::kText));
    settings->addUserAttribute(u"Lens", AttrDef::kText);
    settings->addUserAttribute(u"Lens", AttrDef::kNumber);
    struct Rename {
        const char16* name;
        bool ok;
    };
    const Rename renames[] = {
        {u"Lens", false},    // another text attribute has it
        {u"Comment", false}, // the predefined row
        {u"Camera", false},  // its own name counts as the clash
        {u"camera", true},   // case counts
        {nullptr, false},
    };
    for (const Rename& r : renames) {
        SCOPED_TRACE(r.name ? String(r.name).text8() : "(null)");
        const String before(settings->getName(camera.text8()));
        EXPECT_EQ(settings->renameUserAttribute(camera.text8(), r.name), r.ok);
        const String now(settings->getName(camera.text8()));
        EXPECT_EQ(now.compare(r.ok ? ConstString(r.name) : ConstString(before)), 0);
    }
    const UColumn* column =
        settings->getColumns()->findColumn(PMarkerViewOptions::kFirstAttributeColumn + 27);
    EXPECT_EQ(column->getName().compare(ConstString(u"camera")), 0);
    struct Retype {
        const char8* id;
        int32 type;
        bool ok;
    };
    const Retype retypes[] = {
        {"User:2", AttrDef::kNumber, false}, // "Lens" as a number exists
        {"User:2", 3, false},
        {"User:2", AttrDef::kInvalid, false},
        {"User:2", AttrDef::kText, false}, // the type it has
        {"User:2", AttrDef::kYesNo, true},
        {"User:STR_MAReel", AttrDef::kNumber, false},
        {"User:9", AttrDef::kNumber, false},
    };
    for (const Retype& r : retypes) {
        SCOPED_TRACE(r.type);
        EXPECT_EQ(settings->changeUserAttributeType(r.id, r.type), r.ok) << r.id;
    }
    EXPECT_EQ(settings->getType("User:2"), AttrDef::kYesNo);
}

TEST_F(UserAttributeEditingTest, uniqueNamesAndTypeTitles) {
    settings->addUserAttribute(u"Take", AttrDef::kText);
    settings->addUserAttribute(u"Take - 2", AttrDef::kNumber);
    struct Case {
        const char16* given;
        const char8* made;
    };
    const Case cases[] = {{u"Take", "Take - 3"}, {u"Scene", "Scene"}, {u"Comment", "Comment - 2"}};
    for (const Case& c : cases) {
        String name(c.given);
        settings->makeUniqueName(name);
        EXPECT_EQ(std::string(name.text8()), c.made);
    }
    const char8* titles[] = {"Invalid", "Text", "Number", "Yes/No"};
    for (int32 type = -1; type <= 2; ++type)
        EXPECT_EQ(std::string(String(PMarkerAttributeSettings::getTypeTitle(type)).text8()),
                  titles[type + 1]);
    EXPECT_EQ(PMarkerAttributeSettings::getTypeTitle(3), nullptr);
}

// Undoing a removal makes the attribute again under a new id with a new column at the end, and
// gives every saved value back under that id; redo takes them anew.
TEST_F(UserAttributeEditingTest, undoingARemovalGivesEveryValueBackUnderTheNewId) {
    struct Case {
        const char16* name;
        int32 type;
        FTaggedValue value;
        const char8* text; // as the marker keeps it
    };
    const Case cases[] = {
        {u"Camera", AttrDef::kText, FTaggedValue(u"wide"), "wide"},
        {u"Rating", AttrDef::kNumber, FTaggedValue(2.5), "2.5"},
        {u"Usable", AttrDef::kYesNo, FTaggedValue(int64(1)), "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(String(c.name).text8());
        const String id(settings->addUserAttribute(c.name, c.type));
        MMarkerEvent* one = markerWith(id.text8(), c.value);
        MMarkerEvent* two = markerWith(id.text8(), c.value);
        GActionProcessor* history = project.history();
        ASSERT_TRUE(perform(new MRemoveUserAttributeCommand(id.text8(), settings)));
        EXPECT_EQ(settings->findIDString(c.name, c.type, true), nullptr);
        ASSERT_TRUE(history->undo());
        const char8* again = settings->findIDString(c.name, c.type, true);
        ASSERT_NE(again, nullptr);
        const String newId(again);
        EXPECT_NE(newId.compare(id), 0);
        EXPECT_EQ(settings->indexOfIDString(newId.text8(), true), settings->getAttributeCount(false) - 1);
        const UColumnList* columns = settings->getColumns();
        const UColumn* last = columns->getColumn(columns->getColumnCount() - 1);
        EXPECT_EQ(last->getNumber(),
                  PMarkerViewOptions::kFirstAttributeColumn + settings->getAttributeCount(false) - 1);
        EXPECT_TRUE(last->isVisible());
        for (MMarkerEvent* marker : {one, two}) {
            EXPECT_EQ(textOf(marker, newId.text8()), c.text);
            FTaggedValue read;
            IEventObject* attributes = queryMarkerAttributes(marker);
            ASSERT_EQ(attributes->getAttribute(newId.text8(), read), kResultOk);
            attributes->release();
            EXPECT_EQ(read.getKind(), c.value.getKind());
        }
        ASSERT_TRUE(history->redo());
        EXPECT_EQ(settings->findIDString(c.name, c.type, true), nullptr);
        EXPECT_EQ(textOf(one, newId.text8()), "(none)");
        ASSERT_TRUE(history->undo());
        EXPECT_EQ(textOf(two, settings->findIDString(c.name, c.type, true)), c.text);
    }
}

// A marker keeps each value as text, and the type of an attribute can change after values were
// written (they are not converted), so a removal must keep the text itself: undo then gives every
// marker back exactly what it held, even where the attribute's type would read it differently.
TEST_F(UserAttributeEditingTest, undoingARemovalGivesBackTheStoredTextWhateverTheType) {
    struct Case {
        const char16* name;
        int32 type;
        const char16* stored;
    };
    const Case cases[] = {
        {u"Lens", AttrDef::kNumber, u"wide"},    // left by a change of type from text
        {u"Focus", AttrDef::kNumber, u"2.50"},   // a number read back would be printed "2.5"
        {u"Checked", AttrDef::kYesNo, u"yes"},   // a yes/no read back would be "1"
        {u"Legacy", AttrDef::kInvalid, u"kept"}, // a type that reads no value at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(String(c.name).text8());
        const String id(settings->addUserAttribute(c.name, c.type));
        ASSERT_FALSE(id.isEmpty());
        MMarkerEvent* marker = markerWith(id.text8(), FTaggedValue(c.stored));
        GActionProcessor* history = project.history();
        ASSERT_TRUE(perform(new MRemoveUserAttributeCommand(id.text8(), settings)));
        EXPECT_EQ(textOf(marker, id.text8()), "(none)");
        ASSERT_TRUE(history->undo());
        const char8* again = settings->findIDString(c.name, c.type, true);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(textOf(marker, again), String(c.stored).text8());
    }
}

// Each saved value holds its marker, so the removal can give it back after the track let it go.
TEST_F(UserAttributeEditingTest, aSavedValueHoldsItsMarker) {
    const String id(settings->addUserAttribute(u"Camera", AttrDef::kText));
    MMarkerEvent* marker = markerWith(id.text8(), FTaggedValue(u"wide"));
    const int32 held = marker->getRefCount();
    auto* command = new MRemoveUserAttributeCommand(id.text8(), settings);
    ASSERT_TRUE(MCommand::execute(command));
    EXPECT_EQ(marker->getRefCount(), held + 1);
    auto* copy = static_cast<MRemoveUserAttributeCommand*>(command->clone());
    EXPECT_EQ(marker->getRefCount(), held + 2);
    copy->release();
    // Doing it again records anew: still one reference for the one value.
    ASSERT_TRUE(MCommand::unexecute(command));
    ASSERT_TRUE(MCommand::execute(command));
    EXPECT_EQ(marker->getRefCount(), held + 1);
    command->release();
    EXPECT_EQ(marker->getRefCount(), held);
}

// The removal names each marker it took a value from and, once, the node that holds them, so the
// edit history can tell which tracks the step touched.
TEST_F(UserAttributeEditingTest, aRemovalReportsItsMarkersAndTheNodeThatHoldsThem) {
    const String id(settings->addUserAttribute(u"Camera", AttrDef::kText));
    MMarkerEvent* first = markerWith(id.text8(), FTaggedValue(u"wide"));
    MMarkerEvent* second = markerWith(id.text8(), FTaggedValue(u"close"));
    auto* command = new MRemoveUserAttributeCommand(id.text8(), settings);
    ASSERT_TRUE(MCommand::execute(command));
    CmArray nodes(0, 4);
    nodes.ownership = CmContainer::kNotOwning;
    CmArray objects(0, 4);
    objects.ownership = CmContainer::kNotOwning;
    command->getObjects(&nodes, &objects);
    ASSERT_EQ(objects.count(), 2);
    EXPECT_EQ(objects.at(0), first);
    EXPECT_EQ(objects.at(1), second);
    ASSERT_EQ(nodes.count(), 1);
    EXPECT_EQ(nodes.at(0), listed->getDataNode());
    command->release();
}

TEST_F(UserAttributeEditingTest, theCommandsFindTheirAttributeByNameAndType) {
    GActionProcessor* history = project.history();
    // Adding: present already succeeds without a change, and its undo removes it.
    ASSERT_TRUE(perform(new MAddUserAttributeCommand(u"Camera", AttrDef::kText, settings)));
    EXPECT_EQ(userNames(), std::vector<std::string>{"Camera"});
    ASSERT_TRUE(perform(new MAddUserAttributeCommand(u"Camera", AttrDef::kText, settings)));
    EXPECT_EQ(userNames(), std::vector<std::string>{"Camera"});
    ASSERT_TRUE(history->undo());
    EXPECT_TRUE(userNames().empty());
    // The first add's undo finds nothing left to remove and fails.
    EXPECT_FALSE(history->undo());
    // Adding again hands out a new number.
    ASSERT_TRUE(perform(new MAddUserAttributeCommand(u"Camera", AttrDef::kText, settings)));
    EXPECT_STREQ(settings->getIDString(0, true), "User:2");
    // A predefined twin fails.
    auto* twin = new MAddUserAttributeCommand(u"Comment", AttrDef::kText, settings);
    EXPECT_FALSE(MCommand::execute(twin));
    twin->release();
    // Rename and its undo; an undo whose old name was taken meanwhile fails and changes nothing.
    ASSERT_TRUE(perform(new MChangeUserAttributeNameCommand("User:2", u"Lens", settings)));
    EXPECT_EQ(userNames(), std::vector<std::string>{"Lens"});
    ASSERT_TRUE(history->undo());
    EXPECT_EQ(userNames(), std::vector<std::string>{"Camera"});
    ASSERT_TRUE(history->redo());
    settings->addUserAttribute(u"Camera", AttrDef::kText);
    EXPECT_FALSE(history->undo());
    EXPECT_EQ(userNames(), (std::vector<std::string>{"Lens", "Camera"}));
    // Retype and its undo.
    auto* retype = new MChangeUserAttributeTypeCommand("User:3", AttrDef::kYesNo, settings);
    ASSERT_TRUE(MCommand::execute(retype));
    EXPECT_EQ(settings->getType("User:3"), AttrDef::kYesNo);
    ASSERT_TRUE(MCommand::unexecute(retype));
    EXPECT_EQ(settings->getType("User:3"), AttrDef::kText);
    retype->release();
    // Commands made by class name have no settings and fail.
    for (const char8* name : {"MAddUserAttributeCommand", "MRemoveUserAttributeCommand",
                              "MChangeUserAttributeNameCommand", "MChangeUserAttributeTypeCommand"}) {
        SCOPED_TRACE(name);
        FUnknown* made = ClassFactory::instance()->createInstance(name);
        MCommand* empty = castToMCommand(made);
        ASSERT_NE(empty, nullptr);
        EXPECT_FALSE(MCommand::execute(empty));
        made->release();
    }
}

} // namespace
