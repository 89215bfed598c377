// The channel's value table: its rows in order (id, name, title, marks), the marks and the
// controller a value gets when it is handed out, titles and short titles, lookups by name, the
// linking categories, parameter owners and the fader's plain value, and a channel class with a
// table of its own in front of it.
#include "sequencer/audio/graph/channels/iprocesschannelowner.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/engine/levels/pluxfadercurve.h"
#include "sequencer/mixer/engine/levels/pluxvolumevalue.h"
#include "sequencer/model/project/imixerchannel.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "tests/mixer/engine/channelwiringtesting.h"

#include <cstring>
#include <string>

namespace {

// Takes the string by value because toMultiByte converts it in place. A null text8 becomes an
// empty string, as a std::string must not be built from a null pointer.
std::string narrow(String text) {
    text.toMultiByte();
    return text.text8() ? std::string(text.text8()) : std::string();
}

// One expected row of the channel table. The id comes from the constants in the code and stored is
// the same number written out, so renumbering a constant makes the two differ and fails the test.
struct Row {
    const char* name; // the name stored settings and skins know the value by
    int32 id;
    int32 stored;      // the number stored files and remote maps know the value by
    const char* title; // what the title query shows
    bool automatable;
    bool linked;
};

// The table as the mixer windows, remote control and the settings writer know it.
const Row kRows[] = {
    {"writeEnable", kTagWriteEnable, 4013, "Write Enable", false, true},
    {"readEnable", kTagReadEnable, 4014, "Read Enable", false, true},
    {"name", kTagTitle, 1024, "Name", false, false},
    {"editSetting", PLUXChannel::kIdEditSetting, 4040, "Edit Setting", false, false},
    {"editInsert", PLUXChannel::kIdEditInsert, 4096, "Edit Inserts", false, false},
    {"selected", IMixerChannel::kSelectionTag, 4000, "Selected", false, false},
    {"remoted", PMixerChannel::kTagRemoted, 4047, "Remoted", false, false},
    {"volume", kTagVolume, 1025, "Volume", true, true},
    {"mute", kTagMute, 1027, "Mute", true, true},
    {"solo", PMixerChannel::kTagSolo, 1028, "Solo", false, true},
    {"soloDefeat", PLUXChannel::kIdSoloDefeat, 1033, "Solo Defeat", false, false},
    {"inputBus", IProcessChannelOwner::kInputBusTag, 4101, "Input", false, true},
    {"outputBus", IProcessChannelOwner::kOutputBusTag, 4102, "Output", false, true},
    {"bypassAll", PLUXChannel::kIdBypassAll, 4039, "Pre Fader Listen", false, true},
    {"automationMeter", PLUXChannel::kIdAutomationMeter, 4105, "Automation Meter", false, false},
    {"clip", PLUXChannel::kIdClip, 4011, "Clip", false, true},
    {"peak", PLUXChannel::kIdPeak, 4012, "Peak", false, false},
    {"vuSelect", PLUXChannel::kIdVuSelect, 4103, "Meter Select", false, true},
    {"vuRange", PLUXChannel::kIdVuRange, 4104, "Meter Range", false, true},
    {"allMeter", PLUXChannel::kIdAllMeter, 4009, "Meter All", false, false},
    {"allMeterMax", PLUXChannel::kIdAllMeterMax, 4010, "Meter Max", false, false},
    {"meter", PLUXChannel::kIdMeter, 4019, "Meter", false, false},
    {"vuCount", PLUXChannel::kIdVuCount, 4114, "Meter Count", false, false},
    {"streamCount", IMixerChannel::kStreamCountTag, 4003, "Streams", false, false},
    {"recordEnable", IMixerChannel::kRecordEnableTag, 4002, "Record Enable", false, true},
    {"monitorMode", PLUXChannel::kIdMonitorMode, 4048, "Monitor", false, true},
    {"monitor", IMixerChannel::kMonitorTag, 4001, "Monitor", false, true},
    {"ioChanged", PLUXChannel::kIdIoChanged, 4106, "ioChanged", false, false},
    {"freeze", PLUXChannel::kIdFreeze, 4113, "freeze", false, false},
    {"listen", PLUXChannel::kIdListen, 4111, "listen", false, true},
    {"listenPos", PLUXChannel::kIdListenPos, 4112, "listenPos", false, true},
    {"reset", PLUXChannel::kIdReset, 4115, "reset", false, false},
    {"click", PLUXChannel::kIdClick, 4116, "click", false, true},
    {"clickVolume", PLUXChannel::kIdClickVolume, 4117, "clickVolume", false, true},
    {"clickPan", PLUXChannel::kIdClickPan, 4118, "clickPan", false, true},
    {"compressorPreEq", PLUXChannel::kIdCompressorPreEq, 4120, "compressorPreEq", false, true},
};
// Taken from the array, so it follows kRows. It is compared with the channel's own count, which
// means a row added on one side only is noticed.
constexpr int32 kRowCount = int32(sizeof(kRows) / sizeof(kRows[0]));

// A channel made by name only (no value handed out by number yet).
class PlainChannel : public PLUXChannel {
public:
    PlainChannel() : PLUXChannel("Channel", nullptr, nullptr, 1) {}
    PlainChannel(const PlainChannel&) = delete;
};

// A channel class with one value of its own in front of the channel table.
class ExtraChannel : public PLUXChannel {
public:
    ExtraChannel() : PLUXChannel("Extra", nullptr, nullptr, 1) {}
    ExtraChannel(const ExtraChannel&) = delete;
    // Drops the reference that the member's initialiser created with new.
    ~ExtraChannel() override { extra->release(); }

    // Asks this class's one-row table first and the channel table second. The argument tagOrIndex
    // is a position for kParamTagAt and an id for requests such as kParamName, so only the latter
    // can sensibly be passed on to another table.
    int64 getParameterInfo(int32 request, int32 tagOrIndex, const char8* name) override {
        // Shared by all instances: the row names the member through a template argument and holds
        // no value, and the instance is supplied as *this with each query.
        static const PParameterEntry entries[] = {
            {9001, &parameterMember<ExtraChannel, &ExtraChannel::extra>, "extra", nullptr, nullptr, true,
             false},
        };
        // The 1 is the number of rows in entries and has to grow with them.
        static const PParameterTable table{entries, 1};
        // Counting and enumerating answer this class's rows only.
        if (request == kParamCount || request == kParamTagAt)
            return queryParameterTable(table, *this, request, tagOrIndex, name);
        // An answer of 0 is taken as "no row here" and the request moves on to the channel table.
        // A true 0 from the own row moves on as well, for example the linked mark of 9001, so ids
        // used here must not also occur in the channel table.
        if (const int64 answer = queryParameterTable(table, *this, request, tagOrIndex, name)) return answer;
        return queryChannelValueTable(*this, request, tagOrIndex, name);
    }

    UValue* extra = new UValue;
};

using ChannelValuesTest = WiringTest;

} // namespace

// Walks kRows by position, so the order of the rows is tested along with their contents. Inserting
// or moving a row in the channel table shifts every later position and has to be repeated in
// kRows.
TEST_F(ChannelValuesTest, theTableRowsInOrderWithTheirNamesTitlesAndMarks) {
    PlainChannel channel;
    EXPECT_EQ(channel.getParameterInfo(kParamCount, 0, nullptr), kRowCount);
    for (int32 i = 0; i < kRowCount; ++i) {
        const Row& row = kRows[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.id, row.stored) << "a stored tag keeps its number";
        EXPECT_EQ(channel.getParameterInfo(kParamTagAt, i, nullptr), row.id) << "the enumeration order";
        // All answers travel as int64; for kParamName the number is really a pointer to the name
        // and has to be cast back.
        const auto* name =
            reinterpret_cast<const char8*>(channel.getParameterInfo(kParamName, row.id, nullptr));
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name, row.name);
        String title;
        EXPECT_TRUE(channel.getValueTitle(row.id, title));
        // The title is for display and need not resemble the name: "bypassAll" shows "Pre Fader
        // Listen". It is not unique either, as "monitorMode" and "monitor" both show "Monitor".
        EXPECT_EQ(narrow(title), row.title);
        String shortTitle;
        // Without a short title the query still succeeds and delivers the full title.
        EXPECT_TRUE(channel.getValueShortTitle(row.id, shortTitle));
        EXPECT_EQ(narrow(shortTitle), row.title) << "no row has a short title of its own";
        EXPECT_EQ(channel.getParameterInfo(kParamAutomatable, row.id, nullptr), row.automatable ? 1 : 0);
        EXPECT_EQ(channel.getParameterInfo(kParamOptionB, row.id, nullptr), row.linked ? 1 : 0);
    }
    // Valid positions run from 0 to kRowCount - 1. With 36 rows, position 35 gives compressorPreEq
    // and 36 gives -1. The end is marked by -1, whereas an unknown id or name is answered with 0.
    EXPECT_EQ(channel.getParameterInfo(kParamTagAt, kRowCount, nullptr), -1);
    EXPECT_EQ(channel.getParameterInfo(kParamTagAt, -1, nullptr), -1);
}

TEST_F(ChannelValuesTest, aValueHandedOutByNameGetsItsRowsMarksAndTheChannelAsController) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // A new channel for each row, so the request by name is the first one to hand out the
        // value. With a shared channel, an earlier request could already have set the controller
        // or the marks.
        PlainChannel channel;
        auto* value = reinterpret_cast<UValue*>(channel.getParameterInfo(kParamValueByName, 0, row.name));
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value, reinterpret_cast<UValue*>(channel.getParameterInfo(kParamValue, row.id, nullptr)))
            << "by name and by id the same value";
        // A proxy keeps the marks on the value it stands for.
        if (row.automatable) {
            EXPECT_TRUE(value->plugGetOption(IValuePlug::kOptionBracketedEdits));
        }
        // Checked in both directions, unlike the automatable mark above, which is only checked
        // where the row sets it; its clear state is covered by soloDefeat and solo below.
        EXPECT_EQ(value->plugGetOption(IValuePlug::kOptionFlag4000), row.linked);
        EXPECT_EQ(value->getController(), static_cast<CmObject*>(&channel));
    }
    // The marks are given, not assumed: a value that is neither automatable nor linked keeps
    // both clear.
    PlainChannel channel;
    UValue* soloDefeat = channel.findValue("soloDefeat");
    ASSERT_NE(soloDefeat, nullptr);
    EXPECT_FALSE(soloDefeat->hasFlag(UValue::kBracketedEdits));
    EXPECT_FALSE(soloDefeat->hasFlag(UValue::kFlag4000));
    // Solo is linked but not automatable, so only the bracketed-edits flag has to be clear here.
    UValue* solo = channel.findValue("solo");
    ASSERT_NE(solo, nullptr);
    EXPECT_FALSE(solo->hasFlag(UValue::kBracketedEdits));
}

TEST_F(ChannelValuesTest, lookupsAndTitlesOfIdsAndNamesWithoutARow) {
    PlainChannel channel;
    // "Volume" is the title of the row and "volume" its name; only the name finds the value.
    EXPECT_EQ(channel.getParameterInfo(kParamValueByName, 0, "Volume"), 0) << "names are case-sensitive";
    EXPECT_EQ(channel.findValue("volume"), channel.getValueById(kTagVolume));
    // This id has no row and therefore neither value nor name, yet it does belong to the "routing"
    // linking category, as linkingCategories shows.
    EXPECT_EQ(channel.getParameterInfo(kParamValue, PLUXChannel::kIdRoutingReserved, nullptr), 0);
    EXPECT_EQ(channel.getParameterInfo(kParamName, PLUXChannel::kIdRoutingReserved, nullptr), 0);

    // Filled beforehand so that an overwrite would show. Both title queries return true for an id
    // without a row and leave the text alone, so a caller cannot tell from the result whether a
    // title was found.
    String text("kept");
    EXPECT_TRUE(channel.getValueTitle(PLUXChannel::kIdRoutingReserved, text));
    EXPECT_EQ(narrow(text), "kept");
    EXPECT_TRUE(channel.getValueShortTitle(PLUXChannel::kIdRoutingReserved, text));
    EXPECT_EQ(narrow(text), "kept");
}

TEST_F(ChannelValuesTest, valueByIdRebindsTheValueToTheChannel) {
    PlainChannel channel;
    PlainChannel other;
    UValue* mute = channel.getValueById(kTagMute);
    ASSERT_NE(mute, nullptr);
    // Binds the value to a different channel under tag 7. The next getValueById must undo both
    // parts: the controller is this channel again and the tag is kTagMute, 1027, not 7.
    mute->setController(&other, 7, false);
    EXPECT_EQ(channel.getValueById(kTagMute), mute);
    EXPECT_EQ(mute->getController(), static_cast<CmObject*>(&channel)) << "whatever controller it had";
    EXPECT_EQ(mute->getTag(), kTagMute);
    // The device node's own values by number.
    EXPECT_EQ(channel.getValueById(kTagTitle), static_cast<UValue*>(channel.getTitleValue()));
    EXPECT_EQ(channel.getValueById(kTagWriteEnable), channel.getWriteEnableValue());
    EXPECT_EQ(channel.getValueById(kTagReadEnable), channel.getReadEnableValue());
    EXPECT_EQ(channel.getValueById(IMixerChannel::kSelectionTag), channel.getSelectedValue());
    // An id that neither the node nor the table knows gives null, so callers have to check the
    // result.
    EXPECT_EQ(channel.getValueById(12345), nullptr);
}

TEST_F(ChannelValuesTest, linkingCategories) {
    PlainChannel channel;
    struct Case {
        int32 id;
        const char* category; // null: none
    };
    // The category is independent of the linked mark: solo and vuSelect are linked in kRows but
    // have no category. Listen is grouped with mute, not with routing.
    const Case cases[] = {
        {IProcessChannelOwner::kInputBusTag, "routing"},
        {IProcessChannelOwner::kOutputBusTag, "routing"},
        {PLUXChannel::kIdRoutingReserved, "routing"},
        {PLUXChannel::kIdListen, "mute"},
        {kTagMute, "mute"},
        {kTagPan, "pan"},
        {kTagPanAlt, "pan"},
        {kTagWriteEnable, "automation"},
        {kTagReadEnable, "automation"},
        {PMixerChannel::kTagSolo, nullptr},
        {PLUXChannel::kIdVuSelect, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const char8* category = channel.getParameterIdName(c.id);
        if (!c.category)
            EXPECT_EQ(category, nullptr);
        else
            EXPECT_STREQ(category, c.category);
    }
    // The reverse question must agree with getParameterIdName: true for an id of that category,
    // false for listen, whose category is "mute".
    EXPECT_TRUE(channel.hasParameterIdName("routing", PLUXChannel::kIdRoutingReserved));
    EXPECT_FALSE(channel.hasParameterIdName("routing", PLUXChannel::kIdListen));
}

TEST_F(ChannelValuesTest, parameterOwnersAndTheFadersPlainValue) {
    WiredChannel channel(PLUXChannel::kKindAudio, PLUXBusValue::kKindNothing, PLUXBusValue::kKindNothing);
    struct Case {
        int32 id;
        bool resolved;
    };
    // The two ids that resolve are the automatable rows of kRows; solo and vuSelect are not
    // automatable and are refused.
    const Case cases[] = {{kTagVolume, true},
                          {kTagMute, true},
                          {PMixerChannel::kTagSolo, false},
                          {PLUXChannel::kIdVuSelect, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Starts with values no correct answer has, so a call that returns true without filling in
        // the id and the owner is caught.
        int32 ownerId = -5;
        PDeviceNode* owner = nullptr;
        EXPECT_EQ(channel.resolveParameter(c.id, ownerId, owner), c.resolved);
        if (c.resolved) {
            EXPECT_EQ(ownerId, c.id);
            EXPECT_EQ(owner, &channel);
        }
    }

    // The law is read from the channel's own volume value, so the expected gains hold for
    // whichever law the channel uses.
    const int32 law = channel.getVolumeValue()->getLaw();
    for (double position : {0.0, 0.25, 0.75, 1.0}) {
        SCOPED_TRACE(position);
        EXPECT_DOUBLE_EQ(channel.normalizedToPlain(kTagVolume, position),
                         PLUXFaderCurve::positionToGain(position, law));
        // Only the volume goes through the fader curve; a mute position of 0.25 comes back as
        // 0.25.
        EXPECT_DOUBLE_EQ(channel.normalizedToPlain(kTagMute, position), position) << "other ids unchanged";
        // The way back goes through the inverse of the curve, so it is compared with a tolerance
        // and not for exact equality.
        EXPECT_NEAR(channel.plainToNormalized(kTagVolume, channel.normalizedToPlain(kTagVolume, position)),
                    position, 1e-6);
    }
    EXPECT_GT(channel.normalizedToPlain(kTagVolume, 1.0), channel.normalizedToPlain(kTagVolume, 0.5))
        << "a gain, not a position";
}

// Shows the two halves of ExtraChannel::getParameterInfo: counting and enumerating stop at the
// class's own row, while lookups by id or name continue into the channel table.
TEST_F(ChannelValuesTest, aClassTableInFrontOfTheChannelTable) {
    ExtraChannel channel;
    EXPECT_EQ(channel.countParameters(), 1) << "the class's own rows only";
    EXPECT_EQ(channel.getParameterInfo(kParamTagAt, 0, nullptr), 9001);
    // Enumeration ends after the one own row; position 1 does not go on to writeEnable, the
    // channel table's first row.
    EXPECT_EQ(channel.getParameterInfo(kParamTagAt, 1, nullptr), -1);
    EXPECT_EQ(channel.findValue("extra"), channel.extra);
    // Depends on the findValue call just before: handing the value out is what gives it the mark
    // its row asks for.
    EXPECT_TRUE(channel.extra->hasFlag(UValue::kBracketedEdits));
    // Numbers and names the class does not hold go to the channel table.
    EXPECT_EQ(channel.getValueById(kTagVolume), static_cast<UValue*>(channel.getVolumeValue()));
    EXPECT_EQ(channel.findValue("solo"), channel.getSoloValue());
    String title;
    channel.getValueTitle(PLUXChannel::kIdBypassAll, title);
    EXPECT_EQ(narrow(title), "Pre Fader Listen");
}
