// The value table of every engine channel and the number-based operations around it: titles,
// linking categories, parameter owners and the plain value of the fader.
//
// The table is one function-local static, built once under the language's thread-safe
// initialisation and never changed afterwards. Lookups are linear scans in row order; names are
// compared byte for byte. A channel class with values of its own keeps a table of its own and
// passes every number or name it does not hold to queryChannelValueTable.
#include "sequencer/audio/graph/channels/iprocesschannelowner.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/engine/levels/pluxfadercurve.h"
#include "sequencer/mixer/engine/levels/pluxmixervalues.h"
#include "sequencer/mixer/engine/levels/pluxvolumevalue.h"
#include "sequencer/mixer/processors/ichannelpanner.h"
#include "sequencer/model/project/imixerchannel.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalueproxy.h"

#include <cstring>

namespace {

// Called only from the table's static initialiser, so each titled row allocates one string in the
// whole run. A call made per query would allocate another string each time, with nothing here to
// free it.
FTranslatedString* makeTitle(const char* text) {
    // The translated strings live as long as the table: until the program ends.
    return new FTranslatedString{WideLiteralCache::instance()->wideString(text), nullptr};
}

// The routing value ids that channel linking treats as one category.
constexpr int32 kRoutingIds[] = {IProcessChannelOwner::kInputBusTag, IProcessChannelOwner::kOutputBusTag,
                                 PLUXChannel::kIdRoutingReserved};

} // namespace

// Answers a request about one value from rows shared by all channels. The channel is passed in
// rather than stored in the table, so a single table serves every instance. The int64 result holds
// either a number or a pointer, depending on the request; the title methods below cast it back to
// char16 text.
int64 PLUXChannel::queryChannelValueTable(PLUXChannel& channel, int32 request, int32 tagOrIndex,
                                          const char8* name) {
    using C = PLUXChannel;
    // The member accessor of a value the channel holds.
#define CHANNEL_VALUE(member) [](PDeviceNode& node) -> UValue* { return static_cast<C&>(node).member; }
    // The accessors capture nothing and receive the node on each call, so they read the member as
    // it is at that moment. Their static_cast checks nothing: the node handed in must really be a
    // PLUXChannel. Titles need not be unique (monitorMode and monitor are both "Monitor"), so code
    // has to tell rows apart by id or name. The rows from ioChanged to compressorPreEq carry no
    // title.
    static const PParameterEntry entries[] = {
        {kTagWriteEnable, [](PDeviceNode& node) { return node.getWriteEnableValue(); },
         PDeviceParameterName::kWriteEnable, makeTitle("Write Enable"), nullptr, false, true},
        {kTagReadEnable, [](PDeviceNode& node) { return node.getReadEnableValue(); },
         PDeviceParameterName::kReadEnable, makeTitle("Read Enable"), nullptr, false, true},
        {kTagTitle, [](PDeviceNode& node) -> UValue* { return node.getTitleValue(); }, "name",
         makeTitle("Name"), nullptr, false, false},
        {C::kIdEditSetting, CHANNEL_VALUE(editSetting), "editSetting", makeTitle("Edit Setting"), nullptr,
         false, false},
        {C::kIdEditInsert, CHANNEL_VALUE(editInsert), "editInsert", makeTitle("Edit Inserts"), nullptr, false,
         false},
        {IMixerChannel::kSelectionTag,
         [](PDeviceNode& node) { return static_cast<C&>(node).getSelectedValue(); }, "selected",
         makeTitle("Selected"), nullptr, false, false},
        {kTagRemoted, [](PDeviceNode& node) { return static_cast<C&>(node).getRemotedValue(); }, "remoted",
         makeTitle("Remoted"), nullptr, false, false},
        {kTagVolume, CHANNEL_VALUE(volume), PDeviceParameterName::kVolume, makeTitle("Volume"), nullptr, true,
         true},
        {kTagMute, CHANNEL_VALUE(mute), PDeviceParameterName::kMute, makeTitle("Mute"), nullptr, true, true},
        {kTagSolo, CHANNEL_VALUE(solo), PMixerChannel::kSoloName, makeTitle("Solo"), nullptr, false, true},
        {C::kIdSoloDefeat, CHANNEL_VALUE(soloDefeat), "soloDefeat", makeTitle("Solo Defeat"), nullptr, false,
         false},
        {IProcessChannelOwner::kInputBusTag, CHANNEL_VALUE(inputBus), IProcessChannelOwner::kInputBusName,
         makeTitle("Input"), nullptr, false, true},
        {IProcessChannelOwner::kOutputBusTag, CHANNEL_VALUE(outputBus), IProcessChannelOwner::kOutputBusName,
         makeTitle("Output"), nullptr, false, true},
        {C::kIdBypassAll, CHANNEL_VALUE(bypassAll), "bypassAll", makeTitle("Pre Fader Listen"), nullptr,
         false, true},
        {C::kIdAutomationMeter, CHANNEL_VALUE(automationMeter), "automationMeter",
         makeTitle("Automation Meter"), nullptr, false, false},
        {C::kIdClip, CHANNEL_VALUE(clip), "clip", makeTitle("Clip"), nullptr, false, true},
        {C::kIdPeak, CHANNEL_VALUE(peak), "peak", makeTitle("Peak"), nullptr, false, false},
        {C::kIdVuSelect, CHANNEL_VALUE(vuSelect), "vuSelect", makeTitle("Meter Select"), nullptr, false,
         true},
        {C::kIdVuRange, CHANNEL_VALUE(vuRange), "vuRange", makeTitle("Meter Range"), nullptr, false, true},
        {C::kIdAllMeter, CHANNEL_VALUE(allMeter), "allMeter", makeTitle("Meter All"), nullptr, false, false},
        {C::kIdAllMeterMax, CHANNEL_VALUE(allMeterMax), "allMeterMax", makeTitle("Meter Max"), nullptr, false,
         false},
        {C::kIdMeter, CHANNEL_VALUE(meter), "meter", makeTitle("Meter"), nullptr, false, false},
        {C::kIdVuCount, CHANNEL_VALUE(vuCount), "vuCount", makeTitle("Meter Count"), nullptr, false, false},
        {IMixerChannel::kStreamCountTag, CHANNEL_VALUE(streamCount), "streamCount", makeTitle("Streams"),
         nullptr, false, false},
        {IMixerChannel::kRecordEnableTag, CHANNEL_VALUE(recordEnable), IMixerChannel::kRecordEnableName,
         makeTitle("Record Enable"), nullptr, false, true},
        {C::kIdMonitorMode, CHANNEL_VALUE(monitorMode), "monitorMode", makeTitle("Monitor"), nullptr, false,
         true},
        {IMixerChannel::kMonitorTag, CHANNEL_VALUE(monitor), IMixerChannel::kMonitorName,
         makeTitle("Monitor"), nullptr, false, true},
        {C::kIdIoChanged, CHANNEL_VALUE(ioChanged), "ioChanged", nullptr, nullptr, false, false},
        {C::kIdFreeze, CHANNEL_VALUE(freeze), "freeze", nullptr, nullptr, false, false},
        {C::kIdListen, CHANNEL_VALUE(listen), "listen", nullptr, nullptr, false, true},
        {C::kIdListenPos, CHANNEL_VALUE(listenPos), "listenPos", nullptr, nullptr, false, true},
        {C::kIdReset, CHANNEL_VALUE(resetSwitch), "reset", nullptr, nullptr, false, false},
        {C::kIdClick, CHANNEL_VALUE(click), "click", nullptr, nullptr, false, true},
        {C::kIdClickVolume, CHANNEL_VALUE(clickVolume), "clickVolume", nullptr, nullptr, false, true},
        {C::kIdClickPan, CHANNEL_VALUE(clickPan), "clickPan", nullptr, nullptr, false, true},
        {C::kIdCompressorPreEq, CHANNEL_VALUE(compressorPreEq), "compressorPreEq", nullptr, nullptr, false,
         true},
    };
#undef CHANNEL_VALUE
    // The row count comes from the array itself, so adding or removing a row needs no second edit.
    // The table refers to the rows, which is why both are static.
    static const PParameterTable table{entries, static_cast<int32>(sizeof(entries) / sizeof(entries[0]))};
    return queryParameterTable(table, channel, request, tagOrIndex, name);
}

// The single entry to the table for this class: both title methods ask through it rather than
// calling queryChannelValueTable, so the answer of a subclass that overrides it reaches them too.
int64 PLUXChannel::getParameterInfo(int32 request, int32 tagOrIndex, const char8* name) {
    return queryChannelValueTable(*this, request, tagOrIndex, name);
}

// The base lookup is called with its class name on purpose. getParameterValue of this class leads
// back here, so an unqualified call would recurse without end.
UValue* PLUXChannel::getValueById(int32 id) {
    // The device node's lookup (the name value, the automation switches, then the table); the
    // value found reports to this channel under the id, whatever controller it had before.
    UValue* value = PMixerChannel::getParameterValue(id);
    // The lookup therefore has a side effect: even a caller that only wants to read the value
    // makes this channel its controller. An id without a value skips this and yields null, which
    // callers must expect.
    if (value) value->setController(this, id, false);
    return value;
}

// Sends lookups by tag through getValueById, so a value fetched this way gets its controller set
// as well.
UValue* PLUXChannel::getParameterValue(int32 tag) {
    return getValueById(tag);
}

// The result is true whether or not a title was found, so it can't serve as a test for one.
// Without a title, text keeps what the caller put in it.
bool PLUXChannel::getValueTitle(int32 id, String& text) {
    if (const auto* found = reinterpret_cast<const char16*>(getParameterInfo(kParamTitle, id, nullptr)))
        text.assign(found);
    return true;
}

// Prefers the label and falls back on the full title. If a value has neither, text stays as it was
// and the result is still true, because getValueTitle decides it.
bool PLUXChannel::getValueShortTitle(int32 id, String& text) {
    if (const auto* found = reinterpret_cast<const char16*>(getParameterInfo(kParamLabel, id, nullptr))) {
        text.assign(found);
        return true;
    }
    return getValueTitle(id, text);
}

// Gives the category under which linking groups a value. Input bus and output bus both answer
// "routing", so they count as one category. The special cases must come before the base call,
// which would otherwise answer for these ids.
const char8* PLUXChannel::getParameterIdName(int32 tag) {
    for (int32 id : kRoutingIds)
        if (tag == id) return "routing";
    // Listen shares the category of mute, so linking treats the two alike.
    if (tag == kIdListen) return PDeviceParameterName::kMute;
    return PMixerChannel::getParameterIdName(tag);
}

// Finds the node that owns a parameter and the id it has there. When the result is false, this
// method has set neither output itself, so callers should read them only after true.
bool PLUXChannel::resolveParameter(int32 id, int32& ownerId, PDeviceNode*& owner) {
    // The panner's device is asked first, so an id it claims goes to it, even volume or mute. A
    // channel without a panner goes straight to its own two parameters.
    if (panner && panner->getDevice()->resolveParameter(id, ownerId, owner)) return true;
    // These are also the only two table rows with the first of the two flags set. Other values of
    // the channel, solo for example, end in false unless the panner claims them.
    if (id == kTagVolume || id == kTagMute) {
        ownerId = id;
        owner = this;
        return true;
    }
    return false;
}

// Turns a fader position into a gain; values other than the volume pass through unchanged. The law
// is read from the volume value on every call, so a changed law takes effect at once, and the
// volume value must exist by then.
double PLUXChannel::normalizedToPlain(int32 tag, double normalized) {
    if (tag != kTagVolume) return normalized;
    return PLUXFaderCurve::positionToGain(normalized, volume->getLaw());
}

// The way back, from gain to fader position. It has to use the same law as normalizedToPlain, or a
// value converted there and back would land on a different position.
double PLUXChannel::toNormalizedValue(int32 id, double value) {
    if (id != kTagVolume) return value;
    return PLUXFaderCurve::gainToPosition(value, volume->getLaw(), true);
}
