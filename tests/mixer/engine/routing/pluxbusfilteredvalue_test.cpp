// The narrower views of a routing value: a category value shows and changes the routing value's
// real choice (also one of another category), offers only its category in its menu and reports
// edits where the routing value does; a flat value walks every choice of an input value by index,
// shows the candidate while dragged and the refused choice as "[Disabled]". Both let go of a
// routing value that goes.
#include "sequencer/mixer/engine/routing/pluxbusfilteredvalue.h"

#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/audio/graph/channels/iprocesschannelowner.h"
#include "sequencer/audio/graph/channels/pluxprocessbus.h"
#include "sequencer/audio/graph/disk/pluxoprecorder.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/engine/routing/pluxbusvalue.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "tests/mixer/engine/channelwiringtesting.h"
#include "tests/support/text.h"
#include "tests/support/ui/valuetext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Counts the edits reported to it, with the tag of the value that reported.
class FilteredValueEditCounter : public CmObject {
public:
    void notify(CmObject* sender, int32 message) override {
        if (message != UValue::kChanged) return;
        ++edits;
        if (UValue* value = UValue::cast(sender)) lastTag = value->getTag();
    }
    int32 edits = 0;
    int32 lastTag = 0;
};

std::vector<std::string> leafTitles(const UMenu& menu) {
    std::vector<std::string> titles;
    for (int32 i = 0; i < menu.countLeaves(); ++i)
        if (UMenuItem* leaf = menu.getLeaf(i); leaf && !leaf->isSeparator())
            titles.push_back(utf8(leaf->getTitle()));
    return titles;
}

class SubValueTest : public WiringTest {
protected:
    void TearDown() override {
        for (auto it = held.rbegin(); it != held.rend(); ++it) (*it)->release();
        held.clear();
        WiringTest::TearDown();
    }
    template <class T> T* keep(T* object) {
        held.push_back(object);
        return object;
    }
    // An audio channel in the mixer taking its input on width channels.
    PLUXChannel* audioChannel(int32 width) {
        auto* made = adopt(new WiredChannel(PLUXChannel::kKindAudio, PLUXBusValue::kKindNothing,
                                            PLUXBusValue::kKindNothing));
        auto* track = new PluxOpBus(String("Track"));
        const ASpeakerArrangement arrangement = ASpeakerArrangement::ofChannels(width);
        track->setArrangements(arrangement, arrangement);
        made->setSourceOperator(track);
        return made;
    }
    PLUXBusValue* routing(int32 kind, PLUXChannel* owner = nullptr) {
        auto* made = keep(new PLUXBusValue);
        made->setKind(kind, owner);
        return made;
    }

    std::vector<CmObject*> held;
};

//------------------------------------------------------------------------------------------------
// Category values

// A group-bus category on a value that selects an output bus: it reads the output bus, offers
// only the group busses, and choosing one of them changes the routing value.
TEST_F(SubValueTest, aCategoryShowsAndChangesTheRealChoice) {
    PluxOpBus* out = addBus("Main Out", PLUXBusValue::kBusOutput);
    PluxOpBus* group = addBus("Drums", PLUXBusValue::kBusGroup);
    addBus("Reverb", PLUXBusValue::kBusFx);
    PLUXBusValue* target = routing(PLUXBusValue::kKindAudioOutput);
    target->setValue(out->getBusId());
    auto* category = static_cast<PLUXBusFilteredValue*>(target->getSubValue("outputGroupBus"));
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(category->getValue(), out->getBusId());
    EXPECT_EQ(valueUtf8(*category), "Main Out");

    {
        UMenuValue::PopupScope popup(category);
        const std::vector<std::string> titles = leafTitles(*category->getMenu());
        EXPECT_NE(std::find(titles.begin(), titles.end(), "Drums"), titles.end());
        EXPECT_EQ(std::find(titles.begin(), titles.end(), "Main Out"), titles.end());
        EXPECT_EQ(std::find(titles.begin(), titles.end(), "Reverb"), titles.end());
        // The range follows the tags and always includes 0.
        EXPECT_EQ(category->getMin(), 0);
        EXPECT_GE(category->getMax(), group->getBusId());
    }
    // Emptied after the pop-up.
    EXPECT_EQ(category->getMenu()->countItems(), 0);

    MessageLog log(category);
    category->setValue(group->getBusId());
    deliver();
    EXPECT_EQ(target->getValue(), group->getBusId());
    EXPECT_EQ(valueUtf8(*category), "Drums");
    // The routing value's change is the category value's.
    EXPECT_EQ(log.count(UValue::kChanged), 1);
}

// Edits made through the category value reach the routing value's controller under its tag, once.
TEST_F(SubValueTest, aCategoryReportsEditsWhereItsRoutingValueDoes) {
    PluxOpBus* fx = addBus("Reverb", PLUXBusValue::kBusFx);
    PLUXBusValue* target = routing(PLUXBusValue::kKindSend);
    FilteredValueEditCounter counter;
    target->setController(&counter, 4099, false);
    auto* category = static_cast<PLUXBusFilteredValue*>(target->getSubValue("outputFxBus"));
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(category->getController(), &counter);
    EXPECT_EQ(category->getTag(), 4099);
    category->plugSetValueEdited(fx->getBusId());
    EXPECT_EQ(target->getValue(), fx->getBusId());
    EXPECT_EQ(counter.edits, 1);
    EXPECT_EQ(counter.lastTag, 4099);
    target->setController(nullptr, 0, false);
    category->setController(nullptr, 0, false);
}

// A category value made by the registry has no routing value: it reads 0 and "No Bus", and
// writes change nothing.
TEST_F(SubValueTest, aCategoryWithoutRoutingValueDoesNothing) {
    auto* category = keep(new PLUXBusFilteredValue);
    category->setValue(77);
    EXPECT_EQ(category->getValue(), 0);
    EXPECT_EQ(valueUtf8(*category), "No Bus");
    category->beforePopup();
    EXPECT_EQ(category->getMenu()->countItems(), 0);
    category->afterPopup();
    auto* copy = static_cast<PLUXBusFilteredValue*>(category->clone());
    EXPECT_EQ(copy->getTarget(), nullptr);
    copy->release();
}

//------------------------------------------------------------------------------------------------
// Flat values

class FlatValueTest : public SubValueTest {
protected:
    void SetUp() override {
        SubValueTest::SetUp();
        for (const char* name : {"In 1", "In 2", "In 3"})
            inputs.push_back(addBus(name, PLUXBusValue::kBusInputRecorder));
        channel = audioChannel(2);
        target = routing(PLUXBusValue::kKindAudioInput, channel);
        target->setValue(0);
        flat = keep(static_cast<PLUXBusProxyValue*>(target->getSubValue("inputBusFlat")));
        ASSERT_NE(flat, nullptr);
    }

    std::vector<PluxOpBus*> inputs;
    PLUXChannel* channel = nullptr;
    PLUXBusValue* target = nullptr;
    PLUXBusProxyValue* flat = nullptr;
};

// "No Bus" and three input busses: indexes 0..3, index 0 standing for no bus; an index above the
// range selects the last one.
TEST_F(FlatValueTest, walksEveryChoiceByIndex) {
    const std::vector<int32> expected = {0, inputs[0]->getBusId(), inputs[1]->getBusId(),
                                         inputs[2]->getBusId()};
    EXPECT_EQ(flat->getBusIds(), expected);
    EXPECT_EQ(flat->getMin(), 0);
    EXPECT_EQ(flat->getMax(), 3);
    EXPECT_EQ(flat->getValue(), 0);
    EXPECT_EQ(flat->getTarget(), target);

    struct Case {
        int32 index, expectedIndex;
        int32 expectedId;
    };
    const Case cases[] = {{2, 2, expected[2]}, {9, 3, expected[3]}, {-4, 0, 0}, {1, 1, expected[1]}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        flat->setValue(c.index);
        EXPECT_EQ(flat->getValue(), c.expectedIndex);
        EXPECT_EQ(target->getValue(), c.expectedId);
    }
}

// The routing value's changes move the index; a refused choice keeps it and reads "[Disabled]";
// an id that is not listed keeps it too.
TEST_F(FlatValueTest, followsItsRoutingValue) {
    target->setValue(inputs[1]->getBusId());
    deliver();
    EXPECT_EQ(flat->getValue(), 2);
    EXPECT_EQ(valueUtf8(*flat), "In 2");

    target->setValue(PLUXBusValue::kDisabled);
    deliver();
    EXPECT_EQ(flat->getValue(), 2);
    EXPECT_EQ(valueUtf8(*flat), "[Disabled]");

    target->setValue(555555);
    deliver();
    EXPECT_EQ(flat->getValue(), 2);
}

// While dragged the text follows the index; after the gesture it is the routing value's again.
TEST_F(FlatValueTest, showsTheCandidateWhileDragged) {
    flat->beginEdit();
    flat->setValue(3);
    // The routing value moves on before its change is delivered.
    target->setValue(inputs[0]->getBusId());
    EXPECT_EQ(valueUtf8(*flat), "In 3");
    flat->endEdit(true);
    EXPECT_EQ(valueUtf8(*flat), "In 1");
    flat->beginEdit();
    flat->setValue(0);
    EXPECT_EQ(valueUtf8(*flat), "No Bus");
    flat->endEdit(true);
}

// While dragged, a candidate is named with the node above it: its parent bus, or the unit it lies
// in, except for a recording unit, which adds nothing.
TEST_F(SubValueTest, namesTheCandidateWithItsParentWhileDragged) {
    PluxOpBus* stereo = addBus("Stereo", PLUXBusValue::kBusInputRecorder, 2);
    for (const int32 speaker : {0, 1}) {
        const ASpeakerArrangement stereoSpeakers = ASpeakerArrangement::ofChannels(2);
        ASpeakerArrangement one;
        one.appendSpeaker(stereoSpeakers.getSpeakerTypeAt(speaker));
        ASSERT_NE(stereo->createChildBus(String(speaker == 0 ? "L" : "R"), one), nullptr);
    }
    const ASpeakerArrangement mono = ASpeakerArrangement::ofChannels(1);
    auto* inUnit = new PluxOpBus(String("Mono"), PLUXBusValue::kBusInputRecorder);
    inUnit->setArrangements(mono, mono);
    mixer->getBusCollection().addBus(inUnit);
    keep(new PluxProcessBus(String("Unit"), inUnit));
    auto* recording = keep(new PluxProcessRecorder(String("Rec"), PLUXBusValue::kBusInputRecorder));
    ASSERT_NE(recording->getRecorder(), nullptr);
    recording->getRecorder()->setArrangements(mono, mono);
    mixer->getBusCollection().addBus(recording->getRecorder());

    PLUXBusValue* target = routing(PLUXBusValue::kKindAudioInput, audioChannel(1));
    auto* flat = keep(static_cast<PLUXBusProxyValue*>(target->getSubValue("inputBusFlat")));
    ASSERT_NE(flat, nullptr);
    ASSERT_EQ(flat->getBusIds().size(), 5u);
    const struct {
        int32 index;
        const char* text;
    } cases[] = {
        {0, "No Bus"}, {1, "L - Stereo"}, {2, "R - Stereo"}, {3, "Mono - Unit"}, {4, "recorder bus"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        flat->beginEdit();
        flat->setValue(c.index);
        EXPECT_EQ(valueUtf8(*flat), c.text);
        flat->endEdit(true);
    }
}

// One edit report per set-as-edit, at the routing value's controller.
TEST_F(FlatValueTest, reportsOneEditThroughItsRoutingValue) {
    FilteredValueEditCounter counter;
    target->setController(&counter, IProcessChannelOwner::kInputBusTag, false);
    flat->plugSetValueEdited(2);
    EXPECT_EQ(target->getValue(), inputs[1]->getBusId());
    EXPECT_EQ(counter.edits, 1);
    target->setController(nullptr, 0, false);
}

// A copy walks the same ids on the same routing value; both let go of it when it goes, and then
// keep their index and leave the text as it is.
TEST_F(FlatValueTest, copiesAndOutlivesItsRoutingValue) {
    flat->setValue(1);
    auto* copy = keep(static_cast<PLUXBusProxyValue*>(flat->clone()));
    EXPECT_EQ(copy->getBusIds(), flat->getBusIds());
    EXPECT_EQ(copy->getValue(), 1);
    EXPECT_EQ(copy->getMax(), 3);
    target->setValue(inputs[2]->getBusId());
    deliver();
    EXPECT_EQ(copy->getValue(), 3);

    auto* own = new PLUXBusValue;
    own->setKind(PLUXBusValue::kKindAudioInput, channel);
    auto* orphan = keep(static_cast<PLUXBusProxyValue*>(own->getSubValue("inputBusFlat")));
    orphan->setValue(2);
    own->release();
    deliver();
    EXPECT_EQ(orphan->getTarget(), nullptr);
    orphan->setValue(1);
    EXPECT_EQ(orphan->getValue(), 1);
    String text("unchanged");
    orphan->toString(text);
    EXPECT_EQ(utf8(text), "unchanged");
}

// Without choices (a channel that has no track to take input with) the routing value stays as it
// is; the registry's flat value has the range 0..1 and no routing value.
TEST_F(SubValueTest, aFlatValueWithoutChoicesChangesNothing) {
    PluxOpBus* in = addBus("In", PLUXBusValue::kBusInputRecorder);
    PLUXBusValue* target = routing(PLUXBusValue::kKindAudioInput);
    target->setValue(in->getBusId());
    auto* flat = keep(static_cast<PLUXBusProxyValue*>(target->getSubValue("inputBusFlat")));
    EXPECT_TRUE(flat->getBusIds().empty());
    EXPECT_EQ(flat->getMax(), 0);
    flat->setValue(0);
    EXPECT_EQ(target->getValue(), in->getBusId());

    auto* made = keep(new PLUXBusProxyValue);
    EXPECT_EQ(made->getMax(), 1);
    EXPECT_EQ(made->getTarget(), nullptr);
}

} // namespace

namespace {

// The routing value and its views are made by name, registered below the integer value, and
// made so they route nothing yet.
TEST_F(SubValueTest, isMadeByName) {
    for (const char* name : {"PLUXBusValue", "PLUXBusFilteredValue", "PLUXBusProxyValue"}) {
        SCOPED_TRACE(name);
        FUnknown* made = ClassFactory::instance()->createInstance(name);
        ASSERT_NE(made, nullptr);
        CmObject* object = castToCmObject(made);
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(object->isTypeOf(name));
        EXPECT_TRUE(object->isTypeOf("UIntValue"));
        const MetaClass* parent = object->getMetaClass()->getParent();
        ASSERT_NE(parent, nullptr);
        EXPECT_EQ(parent, &UIntValue::metaClass);
        EXPECT_EQ(static_cast<UValue*>(object)->getValue(), 0);
        object->release();
    }
}

} // namespace
