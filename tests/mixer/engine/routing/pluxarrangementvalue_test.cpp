// The insert slot's arrangement menu: the candidates listed for what arrives at the slot, their
// labels, the selection that follows the plug-in's arrangement, the chosen arrangement, the text
// shown, and the reaction to the patcher's and the feeding operator's changes.
#include "sequencer/mixer/engine/routing/pluxarrangementvalue.h"

#include "sequencer/audio/graph/patchers/pluxoppatcher.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/aspeakerproperty.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "tests/support/speakertypes.h"
#include "tests/support/ui/valuetext.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using A = ASpeakerArrangement;
using S = ASpeakerProperty;
using V = PLUXArrangementValue;

// A slot's patcher with a test-chosen feeding patcher and plug-in operator.
class SlotPatcher : public PluxOpPatcher {
public:
    PluxOpPatcher* getPrevious() const override { return feeding; }
    PluxOperator* getInnerOperator() const override { return plugin; }

    PluxOpPatcher* feeding = nullptr;
    PluxOperator* plugin = nullptr;
};

std::string titleOf(const UMenuItem* item) {
    String title(item->getTitle());
    return title.text8();
}

class ArrangementValueTest : public ::testing::Test {
protected:
    void SetUp() override {
        slot = new SlotPatcher;
        feeding = new PluxOpPatcher(String("Feeding"));
        plugin = new PluxOperator(String("Plug-in"));
        slot->feeding = feeding;
        slot->plugin = plugin;
        value = new V(slot, V::kArrivingSide, true);
    }
    void TearDown() override {
        value->release();
        slot->plugin = nullptr;
        slot->feeding = nullptr;
        plugin->release();
        feeding->release();
        slot->release();
    }
    // The arrangement arriving at the slot changes, and the patcher says so.
    void arrive(const A& arrangement) {
        feeding->setArrangement(arrangement, false);
        value->notify(slot, PluxOpPatcher::kChanged);
    }
    void pluginWorksWith(const A& input, const A& output) {
        plugin->setInputArrangement(0, input);
        plugin->setOutputArrangement(0, output);
    }
    std::vector<std::pair<std::string, int32>> menuItems() const {
        std::vector<std::pair<std::string, int32>> items;
        const UMenu* menu = value->getMenu();
        for (int32 i = 0; i < menu->countItems(); ++i)
            items.emplace_back(titleOf(menu->getItem(i)), menu->getItem(i)->getTag());
        return items;
    }

    SlotPatcher* slot = nullptr;
    PluxOpPatcher* feeding = nullptr;
    PluxOperator* plugin = nullptr;
    V* value = nullptr;
};

TEST_F(ArrangementValueTest, MenusListTheCandidatesThatFitTheArrivingArrangement) {
    const std::pair<std::string, int32> separator{"~-~", 0}, editor{"Open Routing Editor...", 1000};
    const struct {
        const char* what;
        A arriving;
        std::vector<std::pair<std::string, int32>> items;
    } cases[] = {
        // No side speakers in 5.1, so no "Stereo (Sl Sr)".
        {"5.1",
         A(A::k51),
         {{"Default (5.1)", 0},
          {"Mono", 1},
          {"Center", 2},
          {"Lfe", 3},
          {"Stereo", 4},
          {"LRC", 5},
          {"Stereo (Ls Rs)", 7},
          {"5.0", 8},
          {"Quadro", 9},
          {"Quadro+Lfe", 10},
          separator,
          editor}},
        {"mono", A(A::kMono), {{"Default (Mono)", 0}, separator, editor}},
        // Stereo: mono only, since Stereo itself has as many speakers.
        {"stereo", A(A::kStereo), {{"Default (Stereo)", 0}, {"Mono", 1}, separator, editor}},
        // 7.1 Cine: five front speakers read "Front"; the composed labels name what is left out.
        {"7.1 Cine",
         A(A::k71Cine),
         {{"Default (7.1 Cine)", 0},
          {"Mono", 1},
          {"Center", 2},
          {"Lfe", 3},
          {"Stereo", 4},
          {"Front", 5},
          {"Stereo (Ls Rs)", 7},
          {"7.0 Cine", 8},
          {"7.1 Cine-7.0 Cine-Center", 9},
          {"7.1 Cine-Center", 10},
          separator,
          editor}},
        // Nothing arrives: the default item alone, without a layout name.
        {"nothing", A(), {{"Default", 0}, separator, editor}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        feeding->setArrangement(c.arriving, false);
        value->notify(slot, PluxOpPatcher::kChanged);
        value->rebuildMenu();
        EXPECT_EQ(menuItems(), c.items);
    }
}

TEST_F(ArrangementValueTest, CandidatesFollowTheDefaultArrangement) {
    arrive(A(A::k51));
    const struct {
        int32 tag;
        std::vector<int32> speakers; // sorted types; empty for no arrangement
        int32 chosen;
    } cases[] = {
        {0, speakerTypesOf(A(A::k51)), 0},
        {1, {S::kMono}, 0},
        {2, {S::kCenter}, 0},
        {3, {S::kLfe}, 0},
        {5, speakerTypesOf(A(A::kLRC)), 0},
        {6, speakerTypesOf(A(A::kStereoSide)), 0},
        {7, speakerTypesOf(A(A::kStereoSurround)), 0},
        {8, speakerTypesOf(A(A::k50)), 0},
        {9, speakerTypesOf(A(A::kQuadro)), 0},
        {10, speakerTypesOf(A(A::kQuadroLfe)), 0},
        {11, {}, -1},
        {1000, {}, -1},
        {-1, {}, -1},
    };
    for (const auto& c : cases) {
        value->setValue(c.tag);
        A chosen;
        EXPECT_EQ(value->getChosenArrangement(chosen), c.chosen) << c.tag;
        A expected;
        for (int32 type : c.speakers) expected.appendSpeaker(type);
        EXPECT_TRUE(chosen == expected) << c.tag;
    }
}

TEST_F(ArrangementValueTest, SelectionFollowsThePluginArrangement) {
    arrive(A(A::k51));
    const struct {
        const char* what;
        A input, output;
        int32 expected;
    } cases[] = {
        {"the arriving layout", A(A::k51), A(A::k51), 0},
        {"stereo", A(A::kStereo), A(A::kStereo), 4},
        {"the front three", A(A::kLRC), A(A::kLRC), 5},
        {"input and output differ", A(A::kStereo), A(A::k51), -1},
        {"a layout the menu does not show", A(A::kStereoSide), A(A::kStereoSide), -1},
        {"no arrangement", A(), A(), -1},
    };
    for (const auto& c : cases) {
        pluginWorksWith(c.input, c.output);
        value->selectCurrent(true);
        EXPECT_EQ(value->getValue(), c.expected) << c.what;
    }
}

TEST_F(ArrangementValueTest, ReselectingKeepsAMatchingChoiceUnlessAfterARebuild) {
    arrive(A(A::kStereo));
    // Mono normalises to Left: the Mono item and a one-Left plug-in match.
    pluginWorksWith(A(A::kMono), A(A::kMono));
    value->selectCurrent(true);
    EXPECT_EQ(value->getValue(), V::kMonoTag);
    value->setValue(V::kRoutingEditorTag);
    value->selectCurrent(false);
    EXPECT_EQ(value->getValue(), V::kMonoTag);
    EXPECT_EQ(value->findTagOf(A(A::kStereo)), V::kDefaultTag);
    EXPECT_EQ(value->findTagOf(A(A::k51)), -1);
}

TEST_F(ArrangementValueTest, TextNamesTheChoiceAndShortensComposedLabels) {
    const struct {
        const char* what;
        A arriving;
        A pluginInput, pluginOutput;
        int32 tag; // -2: keep what selectCurrent chose
        std::string text;
    } cases[] = {
        {"the default", A(A::k51), A(A::k51), A(A::k51), -2, "5.1"},
        {"a candidate", A(A::k51), A(A::kStereo), A(A::kStereo), -2, "Stereo"},
        {"7.1 Cine without Center", A(A::k71Cine), A(), A(), 10, "7.1-Center"},
        {"7.1 Cine without Lfe and Center", A(A::k71Cine), A(), A(), 9, "7.1-7.0 Cine-Center"},
        {"a plug-in layout of no item", A(A::k51), A(A::kStereoSide), A(A::kStereoSide), -2,
         "Stereo (Sl Sr)"},
        // Sides that differ select nothing; the input, the five front speakers of 7.1 Cine, has no
        // layout name, and the item that shows it gives the text.
        {"a plug-in layout without a name", A(A::k71Cine),
         arrangementOfTypes({S::kLeft, S::kRight, S::kCenter, S::kLeftOfCenter, S::kRightOfCenter}),
         A(A::kStereo), -2, "Front"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pluginWorksWith(c.pluginInput, c.pluginOutput);
        arrive(c.arriving);
        if (c.tag != -2) value->setValue(c.tag);
        EXPECT_EQ(valueText8(*value), c.text);
    }
}

TEST_F(ArrangementValueTest, ChangesOfTheFeedingOperatorRebuildTheMenu) {
    EXPECT_EQ(value->getSource(), nullptr);
    pluginWorksWith(A(A::kStereo), A(A::kStereo));
    arrive(A(A::kMono));
    EXPECT_EQ(value->getSource(), feeding);
    EXPECT_EQ(value->getMenu()->countItems(), 3);
    EXPECT_EQ(value->getValue(), -1);
    feeding->setArrangement(A(A::k51), false);
    value->notify(feeding, PluxOpPatcher::kChanged);
    EXPECT_EQ(value->getMenu()->countItems(), 12);
    EXPECT_EQ(value->getValue(), V::kStereoTag);

    // The patcher reports another feeding operator: the value follows it.
    auto* other = new PluxOpPatcher(String("Other"));
    other->setArrangement(A(A::kStereo), false);
    slot->feeding = other;
    value->notify(slot, PluxOpPatcher::kChanged);
    EXPECT_EQ(value->getSource(), other);
    EXPECT_EQ(value->getMenu()->countItems(), 4);
    EXPECT_EQ(value->getValue(), V::kDefaultTag);
    // A change of the previous feeding operator no longer counts.
    value->notify(feeding, PluxOpPatcher::kChanged);
    EXPECT_EQ(value->getMenu()->countItems(), 4);
    slot->feeding = feeding;
    value->notify(slot, PluxOpPatcher::kChanged);
    other->release();
}

TEST_F(ArrangementValueTest, AValueWithoutPatcherOffersTheDefaultAlone) {
    auto* lone = new V;
    EXPECT_EQ(lone->getValue(), -1);
    EXPECT_TRUE(lone->isTagMode());
    EXPECT_TRUE(lone->isTypeOf("UMenuValue"));
    EXPECT_TRUE(lone->isTypeOf("UIntValue"));
    lone->rebuildMenu();
    EXPECT_EQ(lone->getMenu()->countItems(), 3);
    lone->selectCurrent(false);
    EXPECT_EQ(lone->getValue(), -1);
    A chosen;
    EXPECT_EQ(lone->getChosenArrangement(chosen), -1);
    lone->release();
}

} // namespace
