// The menus of the routing values: which categories each kind offers and in which form ("No Bus",
// separators that never end a menu, category submenus, a one-bus category retitled), the split of
// long lists into numbered submenus of 32, child busses indented or in a submenu of their own,
// the states of the entries (selection, feedback loops, the loop icon, busses that may not be
// routed, the channel's own input bus), and the input menu of an audio channel by its width.
#include "sequencer/mixer/engine/routing/pluxbusvalue.h"

#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/audio/graph/channels/iprocesschannelowner.h"
#include "sequencer/audio/graph/channels/pluxprocesschannel.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/graph/tree/pluxprocessunit.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/engine/routing/pluxbuscollection.h"
#include "sequencer/ui/skin/uibitmapelement.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "tests/mixer/engine/barechannel.h"
#include "tests/mixer/halyx/fakehalyxcomponent.h"
#include "tests/mixer/halyx/halyxtesting.h"
#include "tests/support/speakertypes.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

constexpr int32 kInputRecorder = PLUXBusValue::kBusInputRecorder;
constexpr int32 kGroup = PLUXBusValue::kBusGroup;
constexpr int32 kFx = PLUXBusValue::kBusFx;
constexpr int32 kOutputKind = PLUXBusValue::kBusOutput;
constexpr int32 kSideChain = PLUXBusValue::kBusSideChain;
constexpr int32 kChannelRecorder = PLUXBusValue::kBusChannelRecorder;

const ASpeakerArrangement kMono(ASpeakerArrangement::kMono);
const ASpeakerArrangement kMenuStereo(ASpeakerArrangement::kStereo);
const ASpeakerArrangement kFiveOne(ASpeakerArrangement::k51);

// The menu as lines, depth first: a separator is "---", a submenu "title/" followed by its
// entries indented by two spaces; an entry's title is followed by " *" when it is checked, " -"
// when it is disabled and " @" when it carries the loop icon.
void render(const UMenu& menu, const std::string& indent, Lines& lines) {
    for (int32 i = 0; i < menu.countItems(); i++) {
        UMenuItem* item = menu.getItem(i);
        if (item->isSeparator()) {
            lines.push_back(indent + "---");
            continue;
        }
        std::string line = indent + utf8(item->getTitle());
        if (UMenu* sub = UMenu::subMenuOf(item)) {
            lines.push_back(line + "/" + (item->isEnabled() ? "" : " -"));
            render(*sub, indent + "  ", lines);
            continue;
        }
        if (item->getFlags() & UMenuItem::kItemChecked) line += " *";
        if (!item->isEnabled()) line += " -";
        if (!item->getIcon().isEmpty()) line += " @";
        lines.push_back(line);
    }
}

Lines render(const UMenu& menu) {
    Lines lines;
    render(menu, "", lines);
    return lines;
}

// "Out 1" .. "Out n" with an optional indent.
Lines numbered(const std::string& prefix, int32 from, int32 to, const std::string& indent = "") {
    Lines lines;
    for (int32 i = from; i <= to; i++) lines.push_back(indent + prefix + std::to_string(i));
    return lines;
}

Lines concat(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The setup a built channel is made from: no racks, EQ or taps.
const ChannelSetup kPlainSetup{};

// A channel of a kind; built, it has a process channel (and so feedback loops), else only values.
class RoutedChannel : public BareChannel {
public:
    RoutedChannel(int32 kind, bool built) : BareChannel(kind, "Channel", 1, built ? &kPlainSetup : nullptr) {}
};

// The owner of a process channel that a bus recorder records: only its kind matters.
class KindOwner : public IProcessChannelOwner {
public:
    explicit KindOwner(int32 kind) : kind(kind) {}
    String getChannelName() const override { return String("Channel"); }
    int32 getChannelKind() const override { return kind; }
    IChannelAutomation& getAutomation() override { return automation; }
    std::string getDevicePath() const override { return "/Mixer/Channel"; }
    int32 kind;
    IChannelAutomation automation;
};

// A unit whose first source is a given unit.
class FedUnit : public PluxProcessUnit {
public:
    explicit FedUnit(PluxProcessUnit* source) : source(source) {}
    int32 countInputUnits() override { return source ? 1 : 0; }
    PluxProcessUnit* getInputUnit(int32 index) override { return index == 0 ? source : nullptr; }
    PluxProcessUnit* source;
};

class BusMenuTest : public halyxtest::DeviceLayerTest {
protected:
    void SetUp() override {
        DeviceLayerTest::SetUp();
        makeFakeManager({halyxtest::FakeDriver::named("FakeA", u"Fake A")});
        mixer = new PLUXMixerDevice;
    }
    void TearDown() override {
        if (UIWizard* wizard = UIWizard::current()) wizard->setDescription(nullptr);
        for (PLUXBusValue* value : values) value->release();
        for (PluxOpBus* bus : registered) mixer->getBusCollection().removeBus(bus);
        for (auto it = held.rbegin(); it != held.rend(); ++it) (*it)->release();
        for (KindOwner* owner : owners) delete owner;
        if (PluxProcessRoot* root = PluxProcessRoot::instance()) root->applyPendingResumes();
        DeviceLayerTest::TearDown();
    }

    // A bus registered with the mixer (and, when given, below a unit); the collection keeps it.
    PluxOpBus* bus(const std::string& name, int32 type, const ASpeakerArrangement& arrangement = kMono,
                   PluxProcessNode* unit = nullptr) {
        auto* made = new PluxOpBus(String(name.c_str()), type);
        made->setArrangements(arrangement, arrangement);
        if (unit) unit->addChild(made);
        mixer->getBusCollection().addBus(made);
        registered.push_back(made);
        made->release();
        return made;
    }
    // n mono busses "<prefix>1" .. "<prefix>n".
    std::vector<PluxOpBus*> busses(const std::string& prefix, int32 type, int32 n) {
        std::vector<PluxOpBus*> made;
        for (int32 i = 1; i <= n; i++) made.push_back(bus(prefix + std::to_string(i), type));
        return made;
    }
    // A child bus on the speakers of arrangement (a single speaker of the parent: its index).
    static PluxOpBus* child(PluxOpBus* parent, const char* name, const ASpeakerArrangement& arrangement) {
        PluxOpBus* made = parent->createChildBus(String(name), arrangement);
        EXPECT_NE(made, nullptr) << name;
        return made;
    }
    static PluxOpBus* child(PluxOpBus* parent, const char* name, const ASpeakerArrangement& of,
                            int32 speaker) {
        return child(parent, name, arrangementOfTypes({of.getSpeakerTypeAt(speaker)}));
    }
    // A stereo bus with the mono children "L" and "R".
    PluxOpBus* stereoWithChildren(const std::string& name, int32 type) {
        PluxOpBus* made = bus(name, type, kMenuStereo);
        child(made, "L", kMenuStereo, 0);
        child(made, "R", kMenuStereo, 1);
        return made;
    }
    // A bus-recorder bus recording a channel of the kind.
    PluxOpBus* channelRecorder(const std::string& name, int32 channelKind,
                               const ASpeakerArrangement& arrangement) {
        owners.push_back(new KindOwner(channelKind));
        PluxProcessChannelSetup setup;
        setup.owner = owners.back();
        auto* recorded = keep(new PluxProcessChannel(setup));
        auto* unit = keep(new FedUnit(recorded));
        return bus(name, kChannelRecorder, arrangement, unit);
    }
    RoutedChannel* channel(int32 kind, bool built = false) { return keep(new RoutedChannel(kind, built)); }
    // An audio channel taking its input with width channels.
    RoutedChannel* audioChannel(int32 width, bool built = false) {
        RoutedChannel* made = channel(PLUXChannel::kKindAudio, built);
        auto* track = new PluxOpBus(String("Track"));
        const ASpeakerArrangement arrangement = width == 1 ? kMono : width == 2 ? kMenuStereo : kFiveOne;
        track->setArrangements(arrangement, arrangement);
        made->setSourceOperator(track);
        EXPECT_EQ(made->getSourceOperator(), track);
        return made;
    }
    // A routing value of the kind on the channel, selecting selection.
    PLUXBusValue* value(int32 kind, PLUXChannel* owner = nullptr, int32 selection = 0) {
        auto* made = new PLUXBusValue;
        values.push_back(made);
        made->setKind(kind, owner);
        made->setValue(selection);
        return made;
    }
    Lines menuOf(PLUXBusValue* routing, int32 filter = -1, bool grouped = true) {
        auto* menu = new UMenu;
        EXPECT_TRUE(routing->fillMenu(menu, filter, grouped));
        Lines lines = render(*menu);
        menu->release();
        return lines;
    }
    // A skin description that has the loop icon.
    void installSkinWithLoopIcon() {
        auto* description = new UIDescription;
        description->getResources().addChild(new UIBitmapElement(u"bmConnectionLoopIcon", u"loop.png"));
        UIWizard::instance()->setDescription(description);
        description->release();
    }

    template <typename T> T* keep(T* object) {
        held.push_back(object);
        return object;
    }

    std::vector<PLUXBusValue*> values;
    std::vector<PluxOpBus*> registered;
    std::vector<CmObject*> held;
    std::vector<KindOwner*> owners;
};

//------------------------------------------------------------------------------------------------
// Categories by kind

// Every kind over the same sets of busses: which categories it offers, where each goes, and that
// no menu ends with a separator.
TEST_F(BusMenuTest, offersTheCategoriesOfItsKind) {
    struct Case {
        const char* what;
        int32 kind;
        int32 ownerKind; // 0: no channel
        int32 outputs, groups, fx, sideChains;
        int32 filter;
        bool grouped;
        Lines menu;
    };
    const Case cases[] = {
        {"an output with nothing to offer is \"No Bus\" alone", 10004, 1, 0, 0, 0, 0, -1, true, {"No Bus *"}},
        {"a send with FX busses only keeps no separator after them",
         10003,
         1,
         0,
         0,
         2,
         0,
         -1,
         true,
         {"No Bus *", "---", "FX1", "FX2"}},
        {"a send without a channel", 10003, 0, 0, 0, 2, 0, -1, true, {"No Bus *", "---", "FX1", "FX2"}},
        {"a one-bus category is retitled instead of a submenu",
         10004,
         1,
         0,
         1,
         0,
         0,
         -1,
         true,
         {"No Bus *", "---", "Groups - Group1"}},
        {"outputs inline, groups in a submenu, one side-chain retitled",
         10007,
         2,
         2,
         2,
         1,
         1,
         -1,
         true,
         {"No Bus *", "---", "Out1", "Out2", "---", "Groups/", "  Group1", "  Group2", "Side-chains - SC1"}},
        {"an instrument output is a channel output",
         10005,
         3,
         1,
         0,
         0,
         2,
         -1,
         true,
         {"No Bus *", "---", "Out1", "---", "Side-chains/", "  SC1", "  SC2"}},
        {"an audio channel's send: FX inline, then groups and outputs",
         10003,
         1,
         2,
         1,
         1,
         0,
         -1,
         true,
         {"No Bus *", "---", "FX1", "---", "Groups - Group1", "Outputs/", "  Out1", "  Out2"}},
        {"an FX channel's send offers the outputs only",
         10003,
         6,
         2,
         1,
         1,
         0,
         -1,
         true,
         {"No Bus *", "---", "Out1", "Out2"}},
        {"an output channel's send likewise, and side-chains",
         10003,
         8,
         1,
         1,
         1,
         1,
         -1,
         true,
         {"No Bus *", "---", "Out1", "---", "Side-chains - SC1"}},
        {"an FX channel's output: outputs, no \"No Bus\", no separators",
         10008,
         6,
         2,
         1,
         1,
         1,
         -1,
         true,
         {"Out1", "Out2"}},
        {"not grouped, every category straight into the menu",
         10004,
         1,
         1,
         2,
         0,
         1,
         -1,
         false,
         {"No Bus *", "---", "Out1", "---", "Group1", "Group2", "SC1"}},
        {"the group category alone",
         10004,
         1,
         2,
         2,
         0,
         1,
         kGroup,
         false,
         {"No Bus *", "---", "Group1", "Group2"}},
        {"the output category alone",
         10004,
         1,
         2,
         2,
         0,
         1,
         kOutputKind,
         false,
         {"No Bus *", "---", "Out1", "Out2"}},
        {"the FX category of a send alone", 10003, 1, 2, 2, 1, 1, kFx, false, {"No Bus *", "---", "FX1"}},
        {"a category with no busses", 10004, 1, 2, 0, 0, 0, kGroup, false, {"No Bus *"}},
        {"kinds that route nothing offer nothing", 10000, 7, 1, 1, 1, 1, -1, true, {}},
        {"nor do group inputs", 14, 2, 1, 1, 1, 1, -1, true, {}},
    };
    for (const Case& c : cases) {
        busses("Out", kOutputKind, c.outputs);
        busses("Group", kGroup, c.groups);
        busses("FX", kFx, c.fx);
        busses("SC", kSideChain, c.sideChains);
        PLUXChannel* owner = c.ownerKind ? channel(c.ownerKind) : nullptr;
        EXPECT_EQ(menuOf(value(c.kind, owner), c.filter, c.grouped), c.menu) << c.what;
        for (PluxOpBus* made : registered) mixer->getBusCollection().removeBus(made);
        registered.clear();
    }
}

//------------------------------------------------------------------------------------------------
// Long lists

// Grouped, the first 32 entries stay in the menu and every further block of up to 32 goes into a
// submenu named after its first and last entry; a single entry left over goes straight in.
// Not grouped, every entry goes straight in.
TEST_F(BusMenuTest, splitsLongCategoriesIntoNumberedBlocks) {
    const struct {
        int32 outputs;
        bool grouped;
        Lines menu;
    } cases[] = {
        {32, true, concat({{"No Bus *", "---"}, numbered("Out", 1, 32)})},
        {33, true, concat({{"No Bus *", "---"}, numbered("Out", 1, 33)})},
        {40, true,
         concat({{"No Bus *", "---"},
                 numbered("Out", 1, 32),
                 {"Outputs from 33 to 40/"},
                 numbered("Out", 33, 40, "  ")})},
        {65, true,
         concat({{"No Bus *", "---"},
                 numbered("Out", 1, 32),
                 {"Outputs from 33 to 64/"},
                 numbered("Out", 33, 64, "  "),
                 {"Out65"}})},
        {66, true,
         concat({{"No Bus *", "---"},
                 numbered("Out", 1, 32),
                 {"Outputs from 33 to 64/"},
                 numbered("Out", 33, 64, "  "),
                 {"Outputs from 65 to 66/", "  Out65", "  Out66"}})},
        {40, false, concat({{"No Bus *", "---"}, numbered("Out", 1, 40)})},
    };
    for (const auto& c : cases) {
        busses("Out", kOutputKind, c.outputs);
        EXPECT_EQ(menuOf(value(10004, channel(PLUXChannel::kKindAudio)), -1, c.grouped), c.menu)
            << c.outputs << (c.grouped ? " grouped" : " not grouped");
        for (PluxOpBus* made : registered) mixer->getBusCollection().removeBus(made);
        registered.clear();
    }
}

// In a category submenu the blocks are split the same way, titled with the category.
TEST_F(BusMenuTest, splitsInsideACategorySubmenu) {
    busses("Group", kGroup, 34);
    const Lines expected = concat({{"No Bus *", "---", "Groups/"},
                                   numbered("Group", 1, 32, "  "),
                                   {"  Groups from 33 to 34/", "    Group33", "    Group34"}});
    EXPECT_EQ(menuOf(value(10004, channel(PLUXChannel::kKindAudio))), expected);
}

//------------------------------------------------------------------------------------------------
// Child busses

// A stereo bus with two mono children among mono busses: inline, the children follow it indented
// by five spaces between separators; once the category would get long (40 busses), they go into a
// submenu " " right after it. A multi-channel bus first or last has no separator on that side.
// The channel's own input bus is not listed, but its children still count towards the length.
TEST_F(BusMenuTest, listsChildBussesInlineOrInTheirOwnSubmenu) {
    const struct {
        const char* what;
        int32 count;
        int32 stereoAt; // from 0
        int32 ownAt;    // the channel's own input bus; -1: none
        bool ownStereo; // the own input bus is a stereo bus with children, else mono
        Lines head;     // the first lines of the menu
    } cases[] = {
        {"in the middle of 10, inline", 10, 4, -1, false,
         concat({{"No Bus *", "---"},
                 numbered("Out", 1, 4),
                 {"---", "Stereo", "     L", "     R", "---", "Out6"}})},
        {"first of 10, no separator before it",
         10,
         0,
         -1,
         false,
         {"No Bus *", "---", "Stereo", "     L", "     R", "---", "Out2"}},
        {"in the middle of 40, in a submenu", 40, 4, -1, false,
         concat({{"No Bus *", "---"},
                 numbered("Out", 1, 4),
                 {"---", "Stereo", " /", "  L", "  R", "---", "Out6"}})},
        // The 27 listed busses with the stereo bus's children and separators stay short; the own
        // input bus's children and separators are counted as well and make the list long.
        {"28 with the own input bus's children, in a submenu", 28, 10, 5, true,
         concat({{"No Bus *", "---"},
                 numbered("Out", 1, 5),
                 numbered("Out", 7, 10),
                 {"---", "Stereo", " /", "  L", "  R", "---", "Out12"}})},
        {"28 with a mono own input bus, inline", 28, 10, 5, false,
         concat({{"No Bus *", "---"},
                 numbered("Out", 1, 5),
                 numbered("Out", 7, 10),
                 {"---", "Stereo", "     L", "     R", "---", "Out12"}})},
    };
    for (const auto& c : cases) {
        PluxOpBus* own = nullptr;
        for (int32 i = 0; i < c.count; i++) {
            if (i == c.stereoAt)
                stereoWithChildren("Stereo", kOutputKind);
            else if (i == c.ownAt)
                own = c.ownStereo ? stereoWithChildren("Own", kOutputKind) : bus("Own", kOutputKind);
            else
                bus("Out" + std::to_string(i + 1), kOutputKind);
        }
        RoutedChannel* owner = channel(PLUXChannel::kKindAudio);
        owner->setInputBusOperator(own);
        const Lines menu = menuOf(value(10004, owner));
        ASSERT_GE(menu.size(), c.head.size()) << c.what;
        EXPECT_EQ(Lines(menu.begin(), menu.begin() + std::ptrdiff_t(c.head.size())), c.head) << c.what;
        owner->setInputBusOperator(nullptr);
        for (PluxOpBus* made : registered) mixer->getBusCollection().removeBus(made);
        registered.clear();
    }

    // Last of 10: no separator after the children, so the menu ends with them.
    busses("Out", kOutputKind, 9);
    stereoWithChildren("Stereo", kOutputKind);
    const Lines expected =
        concat({{"No Bus *", "---"}, numbered("Out", 1, 9), {"---", "Stereo", "     L", "     R"}});
    EXPECT_EQ(menuOf(value(10004, channel(PLUXChannel::kKindAudio))), expected);
}

// Separators and the children's submenu are not counted in a block's numbers, and an entry that
// ends the first block takes its children's submenu and the separator after it along.
TEST_F(BusMenuTest, blockNumbersCountBussesOnly) {
    busses("Out", kOutputKind, 30);
    stereoWithChildren("Stereo", kOutputKind);
    for (int32 i = 32; i <= 40; i++) bus("Out" + std::to_string(i), kOutputKind);
    // 30 entries, a separator, then the stereo bus as the 32nd item: it ends the first block with
    // its " " submenu and the separator after it; Out32 .. Out40 are the 32nd to 40th busses.
    const Lines expected = concat({{"No Bus *", "---"},
                                   numbered("Out", 1, 30),
                                   {"---", "Stereo", " /", "  L", "  R", "---"},
                                   {"Outputs from 32 to 40/"},
                                   numbered("Out", 32, 40, "  ")});
    EXPECT_EQ(menuOf(value(10004, channel(PLUXChannel::kKindAudio))), expected);
}

//------------------------------------------------------------------------------------------------
// Entry states

// The selection is checked ("No Bus" when nothing or an unknown bus is selected); the channel's
// own input bus is never listed; a bus that may not be routed is listed only when it is the
// selection, and then disabled; a looping bus is disabled, with the loop icon when the skin has
// one. The children of a disabled bus are disabled too.
TEST_F(BusMenuTest, marksTheSelectionLoopsAndBussesThatMayNotBeRouted) {
    RoutedChannel* group = channel(PLUXChannel::kKindGroup, true);
    ASSERT_NE(group->getProcessChannel(), nullptr);
    PluxOpBus* a = bus("A", kOutputKind);
    // Fed by the channel's own unit: routing the channel's output there closes a loop.
    PluxOpBus* looping = bus("Loop", kOutputKind, kMenuStereo, group->getProcessChannel());
    child(looping, "L", kMenuStereo, 0);
    child(looping, "R", kMenuStereo, 1);
    PluxOpBus* locked = bus("Locked", kOutputKind);
    locked->setBusFlag(locked->getBusFlag() & ~PLUXBusCollection::kRoutableFlag);
    PluxOpBus* own = bus("Own", kOutputKind);
    group->setInputBusOperator(own);

    const struct {
        const char* what;
        int32 selection;
        bool skin;
        Lines menu;
    } cases[] = {
        {"nothing selected", 0, false, {"No Bus *", "---", "A", "---", "Loop -", "     L -", "     R -"}},
        {"a bus selected",
         a->getBusId(),
         false,
         {"No Bus", "---", "A *", "---", "Loop -", "     L -", "     R -"}},
        {"an unknown bus selected",
         987654,
         false,
         {"No Bus *", "---", "A", "---", "Loop -", "     L -", "     R -"}},
        {"the locked bus selected",
         locked->getBusId(),
         false,
         {"No Bus", "---", "A", "---", "Loop -", "     L -", "     R -", "---", "Locked * -"}},
        {"with a skin that has the loop icon",
         0,
         true,
         {"No Bus *", "---", "A", "---", "Loop - @", "     L -", "     R -"}},
    };
    for (const auto& c : cases) {
        if (c.skin) installSkinWithLoopIcon();
        EXPECT_EQ(menuOf(value(10007, group, c.selection)), c.menu) << c.what;
    }
    group->setInputBusOperator(nullptr);
}

// Input busses are disabled when they loop but never carry the icon, and their routable flag is
// not asked.
TEST_F(BusMenuTest, inputEntriesAreDisabledOnlyByLoops) {
    installSkinWithLoopIcon();
    RoutedChannel* audio = audioChannel(1, true);
    ASSERT_NE(audio->getProcessChannel(), nullptr);
    PluxOpBus* plain = bus("In", kInputRecorder);
    plain->setBusFlag(0);
    // A unit that this channel feeds: taking input from its busses would hear the channel again.
    auto* fed = keep(new FedUnit(audio->getProcessChannel()));
    bus("Loop In", kInputRecorder, kMono, fed);
    stereoWithChildren("Loop Stereo", kInputRecorder);
    fed->addChild(registered.back());
    EXPECT_EQ(menuOf(value(10001, audio)),
              (Lines{"No Bus *", "---", "In", "Loop In -", "Loop Stereo/ -", "  L -", "  R -"}));
}

//------------------------------------------------------------------------------------------------
// The input menu

// The input busses an audio channel of each width can take: busses of its width, mono busses for
// a stereo channel, and else the children of its width (a submenu named after the bus); then the
// busses that record group, FX and output channels of a fitting width.
TEST_F(BusMenuTest, theInputMenuOffersWhatFitsTheChannelsWidth) {
    bus("Mono In", kInputRecorder, kMono);
    stereoWithChildren("Stereo In", kInputRecorder);
    PluxOpBus* surround = bus("Surround In", kInputRecorder, kFiveOne);
    child(surround, "Front", kMenuStereo);
    child(surround, "C", kFiveOne, 2);
    channelRecorder("Group Rec", PLUXChannel::kKindGroup, kMenuStereo);
    channelRecorder("Mono Group Rec", PLUXChannel::kKindGroup, kMono);
    channelRecorder("Out Rec 1", PLUXChannel::kKindOutput, kMenuStereo);
    channelRecorder("Out Rec 2", PLUXChannel::kKindOutput, kMenuStereo);
    channelRecorder("Surround Rec", PLUXChannel::kKindOutput, kFiveOne);
    // Neither the audio channel kind nor an unknown source counts as a channel output.
    channelRecorder("Audio Rec", PLUXChannel::kKindAudio, kMenuStereo);

    const struct {
        int32 width;
        bool grouped;
        Lines menu;
    } cases[] = {
        {1,
         true,
         {"No Bus *", "---", "Mono In", "Stereo In/", "  L", "  R", "Surround In/", "  C", "---",
          "Groups - Mono Group Rec"}},
        {2,
         true,
         {"No Bus *", "---", "Mono In", "Stereo In", "Surround In/", "  Front", "---", "Groups/",
          "  Group Rec", "  Mono Group Rec", "Outputs/", "  Out Rec 1", "  Out Rec 2"}},
        {2,
         false,
         {"No Bus *", "---", "Mono In", "Stereo In", "Surround In/", "  Front", "Group Rec", "Mono Group Rec",
          "Out Rec 1", "Out Rec 2"}},
        {6, true, {"No Bus *", "---", "Surround In", "---", "Outputs - Surround Rec"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(menuOf(value(10001, audioChannel(c.width)), -1, c.grouped), c.menu)
            << c.width << (c.grouped ? " grouped" : " not grouped");
    }
}

// Only an audio channel with a track operator has an input menu.
TEST_F(BusMenuTest, noInputMenuWithoutAnAudioChannelsTrack) {
    bus("In", kInputRecorder, kMono);
    const struct {
        const char* what;
        PLUXChannel* owner;
    } cases[] = {
        {"no channel", nullptr},
        {"an audio channel without a track", channel(PLUXChannel::kKindAudio)},
        {"a group channel", channel(PLUXChannel::kKindGroup)},
    };
    for (const auto& c : cases) {
        PLUXBusValue* routing = value(10001, c.owner);
        auto* menu = new UMenu;
        EXPECT_EQ(routing->fillInputMenu(menu, true), 0) << c.what;
        EXPECT_EQ(menu->countItems(), 0) << c.what;
        menu->release();
    }
}

//------------------------------------------------------------------------------------------------
// Building blocks

// A category submenu: empty it adds nothing, with one entry that entry comes up retitled, with
// more it is added as it is.
TEST_F(BusMenuTest, attachesCategories) {
    const struct {
        int32 entries;
        Lines menu;
    } cases[] = {
        {0, {}},
        {1, {"FX - A"}},
        {2, {"FX/", "  A", "  B"}},
    };
    for (const auto& c : cases) {
        auto* menu = new UMenu;
        auto* category = new UMenu(String("FX"));
        for (int32 i = 0; i < c.entries; i++) category->addItem(String(i == 0 ? "A" : "B"), i + 1, nullptr);
        EXPECT_EQ(PLUXBusValue::attachCategory(menu, category), c.entries > 0 ? 1 : 0) << c.entries;
        EXPECT_EQ(render(*menu), c.menu) << c.entries;
        menu->release();
    }
}

// Not grouped, a list is moved in without a trailing separator (a separator alone stays); without
// a menu the items are released and nothing is placed.
TEST_F(BusMenuTest, distributesBuiltLists) {
    const struct {
        std::vector<const char*> titles;
        Lines menu;
    } cases[] = {
        {{"A", "~-~", "B", "~-~"}, {"A", "---", "B"}},
        {{"~-~"}, {"---"}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        std::vector<UMenuItem*> list;
        for (const char* title : c.titles) list.push_back(new UCommandMenuItem(String(title), 1));
        auto* menu = new UMenu;
        EXPECT_EQ(PLUXBusValue::distributeEntries(menu, list, nullptr, false), int32(c.titles.size()));
        EXPECT_TRUE(list.empty());
        EXPECT_EQ(render(*menu), c.menu);
        menu->release();
    }
    std::vector<UMenuItem*> list = {new UCommandMenuItem(String("A"), 1)};
    UMenuItem* item = list.front();
    item->addRef();
    EXPECT_EQ(PLUXBusValue::distributeEntries(nullptr, list, nullptr, true), 0);
    EXPECT_EQ(item->getRefCount(), 1) << "the list's reference is released";
    item->release();
}

// Grouped blocks without a category title.
TEST_F(BusMenuTest, blocksWithoutACategoryTitle) {
    std::vector<UMenuItem*> list;
    for (int32 i = 1; i <= 34; i++)
        list.push_back(new UCommandMenuItem(String(("E" + std::to_string(i)).c_str()), i));
    auto* menu = new UMenu;
    EXPECT_EQ(PLUXBusValue::distributeEntries(menu, list, nullptr, true), 34);
    EXPECT_EQ(render(*menu), concat({numbered("E", 1, 32), {"From 33 to 34/", "  E33", "  E34"}}));
    menu->release();
}

// The value's pop-up is the grouped menu of all categories, and its range follows the tags.
TEST_F(BusMenuTest, thePopupFillsTheValuesOwnMenu) {
    std::vector<PluxOpBus*> outs = busses("Out", kOutputKind, 2);
    PLUXBusValue* routing = value(10004, channel(PLUXChannel::kKindAudio), outs[1]->getBusId());
    routing->beforePopup();
    ASSERT_NE(routing->getMenu(), nullptr);
    EXPECT_EQ(render(*routing->getMenu()), (Lines{"No Bus", "---", "Out1", "Out2 *"}));
    EXPECT_EQ(routing->getMin(), 0);
    EXPECT_EQ(routing->getMax(), outs[1]->getBusId());
    // A second pop-up starts from an empty menu.
    routing->beforePopup();
    EXPECT_EQ(routing->getMenu()->countItems(), 4);
}

// The collection marks the busses it registers for routing as routable and leaves the device
// busses' flag (their exclusive ports) alone.
TEST_F(BusMenuTest, registeredRoutingBussesAreRoutable) {
    const struct {
        int32 type;
        int32 flag;
    } cases[] = {
        {10, 0},  {11, 0},          {11, 2},          {kInputRecorder, 1}, {kGroup, 1},
        {kFx, 1}, {kOutputKind, 1}, {kOutputKind, 3}, {kSideChain, 1},     {kChannelRecorder, 1},
    };
    for (const auto& c : cases) {
        auto* made = new PluxOpBus(String("Bus"), c.type);
        made->setBusFlag(c.flag & ~PLUXBusCollection::kRoutableFlag);
        mixer->getBusCollection().addBus(made);
        registered.push_back(made);
        made->release();
        EXPECT_EQ(made->getBusFlag(), c.flag) << c.type;
        EXPECT_EQ(PLUXBusValue::isRoutable(made), (c.flag & 1) != 0) << c.type;
    }
    EXPECT_FALSE(PLUXBusValue::isRoutable(nullptr));
}

} // namespace
