// Writing iXML: the target's attributes go into the document tree, mapped fields at their paths
// and everything else as typed items of the program's own section, and the tree is serialised.
#include "sequencer/audio/files/audiofileattributes.h"
#include "sequencer/audio/files/borrowedinterface.h"
#include "sequencer/audio/files/metadata/aixmlattributes.h"
#include "sequencer/audio/files/metadata/aixmlfieldtable.h"
#include "sequencer/audio/files/metadata/aixmlprocessor.h"
#include "sequencer/audio/files/metadata/aixmlwriter.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/time/cmtime.h"
#include "sequencer/base/values/cmrational.h"
#include "sequencer/base/values/floattoint.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/media/imediaattributes.h"
#include "sequencer/ui/window/core/uhostlist.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

using namespace AudioFileAttributes;

constexpr int32 kWriteTransient = IMediaAttributes::kTransient;
constexpr int32 kDeleted = IMediaAttributes::kDeleted;

std::string decimal(int64 value) {
    String text;
    text.printf("%I64d", value);
    return text.text8();
}

// The container that holds the last component of path, made along the way; null when one cannot
// be made.
AIXmlAttributes* containerFor(AIXmlAttributes& root, const char8* path, std::string& last) {
    // For OUTER/INNER this returns the container OUTER, made if missing, with INNER in last. The
    // entry INNER itself is left to the caller.
    AIXmlAttributes* container = &root;
    const char8* component = path;
    for (;;) {
        const char8* slash = std::strchr(component, '/');
        if (!slash) {
            last = component;
            return container;
        }
        const std::string name(component, static_cast<size_t>(slash - component));
        AIXmlAttributes* child = container->getChild(name.c_str());
        if (!child) {
            child = new (std::nothrow) AIXmlAttributes;
            if (!child || !container->setChild(name.c_str(), child)) return nullptr;
        }
        container = child;
        component = slash + 1;
    }
}

// Removes the entry at path and every container that this leaves empty.
void removePath(AIXmlAttributes& root, const char8* path) {
    // chain pairs each container on the path with the name looked up in it. For OUTER/INNER that
    // is root with OUTER, then OUTER's container with INNER. When INNER is gone and its container
    // is empty, OUTER is removed from root. The root itself stays, because the loop ends at index
    // 0.
    std::vector<std::pair<AIXmlAttributes*, std::string>> chain;
    AIXmlAttributes* container = &root;
    const char8* component = path;
    for (;;) {
        const char8* slash = std::strchr(component, '/');
        const std::string name =
            slash ? std::string(component, static_cast<size_t>(slash - component)) : std::string(component);
        chain.emplace_back(container, name);
        if (!slash) break;
        container = container->getChild(name.c_str());
        if (!container) return;
        component = slash + 1;
    }
    if (!chain.back().first->remove(chain.back().second.c_str())) return;
    // Goes from the inside out and tests a container before removing it from its parent; after
    // that the pointer may be dead and is not used again.
    for (size_t i = chain.size() - 1; i > 0 && chain[i].first->isEmpty(); i--)
        chain[i - 1].first->remove(chain[i - 1].second.c_str());
}

void storeText(AIXmlAttributes& root, const char8* path, const char8* text) {
    std::string last;
    if (AIXmlAttributes* container = containerFor(root, path, last)) container->setText(last.c_str(), text);
}

bool setXmlText(AIXmlAttributes& container, const char8* name, const FTaggedValue& value) {
    if (value.getKind() == FTaggedValue::kString8 && value.value.string8)
        return container.setText(name, value.value.string8);
    if (value.getKind() == FTaggedValue::kString16 && value.value.string16)
        return container.setText(name, value.value.string16);
    return false;
}

// Brings one tree up to date with one target. visit goes through a set and sends mapped attributes
// to writeField, which stores or removes the entry at the field's path, and others to typedItem
// for the program's own section. Entries of the tree that no visited attribute maps to stay as
// they were.
class DocumentBuilder {
public:
    DocumentBuilder(IMediaAttributes& target, AIXmlAttributes& tree) : target(target), tree(tree) {}

    bool build();

private:
    void visit(IMediaAttributes& set);
    void writeField(const AIXmlField& field, IMediaAttributes& set, const char8* key, int32 flags);
    // False when the value gives no element.
    bool writeValue(const AIXmlField& field, const FTaggedValue& value);
    bool writeTrackList(const AIXmlField& field, const FTaggedValue& value);
    // The typed item of one attribute, null when its value has no typed form.
    AIXmlAttributes* typedItem(const char8* key, const FTaggedValue& value, int32 flags, int32 depth);
    bool addListItems(AIXmlAttributes& item, IHostList& list, int32 depth);
    void addTypedItems(CmArray& items, IMediaAttributes& set, int32 depth);

    IMediaAttributes& target;
    AIXmlAttributes& tree;
    // Points to the ATTR list inside the tree, which keeps it alive. build sets it before the
    // first visit, which adds to it without a test.
    CmArray* typedItems = nullptr;
};

bool DocumentBuilder::build() {
    // The program's own section is written anew.
    auto* section = new (std::nothrow) AIXmlAttributes;
    auto* attributeList = new (std::nothrow) AIXmlAttributes;
    if (!section || !attributeList) {
        if (section) section->release();
        if (attributeList) attributeList->release();
        return false;
    }
    // The list is made first and the containers are then linked from the inside out: the ATTR_LIST
    // into the section, the section into the tree. From there on the tree holds them, and no
    // release follows here.
    typedItems = attributeList->setEmptyList("ATTR");
    if (!typedItems || !section->setChild("ATTR_LIST", attributeList) || !tree.setChild("TOLVANE", section))
        return false;

    visit(target);
    // The time reference in samples, which the file keeps only in seconds.
    double origin = 0, rate = 0;
    if (getFloatAttribute(target, kAudioOriginTime, origin) &&
        getFloatAttribute(target, kAudioSampleRate, rate)) {
        ClassFactory* factory = ClassFactory::instance();
        FUnknown* made = factory ? factory->createInstance(IMediaAttributes::iid) : nullptr;
        IMediaAttributes* extra = made ? interfaceOf<IMediaAttributes>(made) : nullptr;
        if (extra) {
            // Rounds to the nearest sample. A product that comes out as 95999.9999 gives 96000,
            // where plain truncation would lose a sample. The result goes through visit in a set
            // of its own, so that target does not gain a temporary attribute.
            const int64 samples = floatToInt64(std::floor(origin * rate + 0.5));
            extra->setAttribute(kTempAttrOriginTimeSamples, FTaggedValue(samples), 0);
            visit(*extra);
        }
        if (made) made->release();
    }
    return true;
}

void DocumentBuilder::visit(IMediaAttributes& set) {
    int32 count = 0;
    const AIXmlField* fields = getIXmlFields(count);
    for (int32 i = 0; i < set.countAttributes(); i++) {
        int32 flags = 0;
        const char8* id = set.getAttributeAt(i, flags, nullptr);
        if (!id || (flags & kWriteTransient)) continue;
        const std::string key(id);
        bool mapped = false;
        for (int32 row = 0; row < count; row++) {
            const AIXmlField& field = fields[row];
            if (!field.key || key != field.key) continue;
            // Set before the value is looked at: a mapped attribute whose value cannot be written
            // loses its element and does not turn up as a typed item instead.
            mapped = true;
            writeField(field, set, key.c_str(), flags);
            // Only keys that several rows share look further.
            if (!sharesKeyWithOtherRows(field.kind)) break;
        }
        // A deleted attribute needs no removal here, unlike in writeField, because the typed
        // section starts out empty in build and the item is simply not added.
        if (mapped || isExcludedFromTypedList(key.c_str()) || (flags & kDeleted)) continue;
        FTaggedValue value;
        if (!set.getAttributeAt(i, flags, &value)) continue;
        if (AIXmlAttributes* item = typedItem(key.c_str(), value, flags, 0)) typedItems->add(item);
    }
}

void DocumentBuilder::writeField(const AIXmlField& field, IMediaAttributes& set, const char8* key,
                                 int32 flags) {
    if (flags & kDeleted) {
        removePath(tree, field.path);
        return;
    }
    FTaggedValue value;
    // The tree may still hold an older text at this path. When the attribute cannot be read or its
    // value does not suit the field, that text is removed, so that it does not contradict the
    // target.
    if (set.getAttribute(key, value) != kResultOk || !writeValue(field, value)) removePath(tree, field.path);
}

bool DocumentBuilder::writeValue(const AIXmlField& field, const FTaggedValue& value) {
    const bool isInteger = value.getKind() == FTaggedValue::kInteger;
    const bool isFloat = value.getKind() == FTaggedValue::kFloat;
    const int64 integer = isInteger ? value.value.intValue : 0;
    String text;
    switch (field.kind) {
    case AIXmlFieldKind::kText: {
        std::string last;
        AIXmlAttributes* container = containerFor(tree, field.path, last);
        return container && setXmlText(*container, last.c_str(), value);
    }
    case AIXmlFieldKind::kInteger:
        if (!isInteger) return false;
        text.assign(decimal(integer).c_str());
        break;
    case AIXmlFieldKind::kIntegerLow32:
        if (!isInteger) return false;
        // The counterpart of applyHalf. 4294967301 gives 5 here and 1 as the high half. For -1 the
        // low half is 4294967295 and the high half -1, which the reader joins to -1 again.
        text.assign(decimal(static_cast<int64>(static_cast<uint64>(integer) & 0xFFFFFFFFu)).c_str());
        break;
    case AIXmlFieldKind::kIntegerHigh32:
        if (!isInteger) return false;
        text.assign(decimal(integer >> 32).c_str());
        break;
    case AIXmlFieldKind::kFrameRate:
        if (!isFloat || !formatFrameRate(value.value.floatValue, text)) return false;
        break;
    case AIXmlFieldKind::kDate: {
        // The date and the time rows take their parts from the same number of seconds, so both
        // need an integer value.
        if (!isInteger) return false;
        const CmDate date = recordTimeOf(integer).date();
        text.printf("%d-%02d-%02d", int32(date.year()), int32(date.month()), int32(date.day()));
        break;
    }
    case AIXmlFieldKind::kTime: {
        if (!isInteger) return false;
        const CmTime time = recordTimeOf(integer);
        text.printf("%02d:%02d:%02d", time.hour(), time.minute(), time.second());
        break;
    }
    case AIXmlFieldKind::kTrackCount: {
        // Only beside a track list that describes every channel.
        IHostList* list = nullptr;
        FTaggedValue channelList;
        if (target.getAttribute(kAudioChannelList, channelList) == kResultOk)
            list = interfaceOf<IHostList>(channelList);
        // The channel count is the field's own value; the list is looked up in target. Without a
        // list of just that length the count gets no element.
        if (!isInteger || !list || list->count() != integer) return false;
        text.assign(decimal(integer).c_str());
        break;
    }
    case AIXmlFieldKind::kLoudness: {
        if (!isFloat || !std::isfinite(value.value.floatValue)) return false;
        // In hundredths as the "bext" chunk holds them; values beyond its 16-bit field are held
        // at its ends instead of wrapping to the other sign.
        const int64 scaled = floatToInt64(std::round(value.value.floatValue * 100.0));
        // -23.004 becomes -2300 and is written as -23.00. 400.0 would be 40000, is held at 32767
        // and is written as 327.67; the bare cast would have made it negative.
        const auto hundredths = static_cast<int16>(std::clamp<int64>(scaled, INT16_MIN, INT16_MAX));
        text.printf("%.2f", hundredths / 100.0);
        break;
    }
    case AIXmlFieldKind::kTrackList:
        return writeTrackList(field, value);
    case AIXmlFieldKind::kTypedList:
        return false;
    }
    storeText(tree, field.path, text.text8());
    return true;
}

bool DocumentBuilder::writeTrackList(const AIXmlField& field, const FTaggedValue& value) {
    // The same condition that applyTrackList sets when reading, except that here a missing channel
    // count also rules the list out. It is tested before setEmptyList discards the tracks the tree
    // had.
    IHostList* list = interfaceOf<IHostList>(value);
    int64 channels = 0;
    if (!list || !getIntAttribute(target, kAudioChannels, channels) || list->count() != channels)
        return false;
    std::string last;
    AIXmlAttributes* container = containerFor(tree, field.path, last);
    if (!container || !container->setEmptyList(last.c_str())) return false;
    const int32 count = list->count();
    for (int32 k = 1; k <= count; k++) {
        IMediaAttributes* channel = interfaceOf<IMediaAttributes>(list->at(k - 1));
        if (!channel) continue;
        auto* track = new (std::nothrow) AIXmlAttributes;
        if (!track) return false;
        int64 number = 0;
        if (getIntAttribute(*channel, kChannelType, number))
            if (const char8* function = findTrackFunctionText(static_cast<int32>(number)))
                track->setText("FUNCTION", function);
        if (count > 1) track->setText("INTERLEAVE_INDEX", decimal(k).c_str());
        // The channel's own track number comes first, then its place in the list counted from 1. A
        // single channel without a number gets neither index.
        if (getIntAttribute(*channel, AIXmlKeys::kChannelTrackNumber, number))
            track->setText("CHANNEL_INDEX", decimal(number).c_str());
        else if (count > 1)
            track->setText("CHANNEL_INDEX", decimal(k).c_str());
        FTaggedValue name;
        if (channel->getAttribute(AIXmlKeys::kChannelTrackName, name) == kResultOk)
            setXmlText(*track, "NAME", name);
        container->addToList(last.c_str(), track);
    }
    return true;
}

// The caller gets the new item with its reference. The item is filled step by step, and written
// records whether the value could be expressed; if not, the half-filled item is released and null
// returned.
AIXmlAttributes* DocumentBuilder::typedItem(const char8* key, const FTaggedValue& value, int32 flags,
                                            int32 depth) {
    auto* item = new (std::nothrow) AIXmlAttributes;
    if (!item) return nullptr;
    item->setText("NAME", key);
    // Left out when 0, which is what applyTypedItem assumes when FLAGS is missing.
    if (flags != 0) item->setText("FLAGS", decimal(flags).c_str());
    bool written = true;
    switch (value.getKind()) {
    case FTaggedValue::kInteger:
        item->setText("TYPE", "int");
        item->setText("VALUE", decimal(value.value.intValue).c_str());
        break;
    case FTaggedValue::kFloat: {
        String text;
        text.printFloat(value.value.floatValue);
        item->setText("TYPE", "float");
        item->setText("VALUE", text.text8());
        break;
    }
    case FTaggedValue::kString8:
    case FTaggedValue::kString16:
        item->setText("TYPE", "string");
        written = setXmlText(*item, "VALUE", value);
        break;
    case FTaggedValue::kObject: {
        CmObject* object = castToCmObject(value.value.object);
        IHostList* list = interfaceOf<IHostList>(value);
        if (list) {
            // An empty list gives no item at all. The depth is tested before addListItems runs, so
            // lists that contain each other cannot recurse without end.
            written = list->count() > 0 && depth < AIXmlProcessor::kMaxListDepth &&
                      addListItems(*item, *list, depth);
        } else if (object && object->isTypeOf("CmRational")) {
            auto* rational = static_cast<CmRational*>(object);
            item->setText("TYPE", "rational");
            item->setText("NUMERATOR", decimal(rational->getNumerator()).c_str());
            item->setText("DENOMINATOR", decimal(rational->getDenominator()).c_str());
        } else {
            written = false;
        }
        break;
    }
    default:
        written = false;
        break;
    }
    if (written) return item;
    item->release();
    return nullptr;
}

// Builds the layout that applyTypedItem reads back: ITEM_LIST holds one ITEM per list entry, and
// that ITEM is itself of type list, with the attributes of the entry as typed items in its
// ATTR_LIST. On failure the caller releases item, and with it whatever was already linked in.
bool DocumentBuilder::addListItems(AIXmlAttributes& item, IHostList& list, int32 depth) {
    item.setText("TYPE", "list");
    auto* entries = new (std::nothrow) AIXmlAttributes;
    if (!entries || !item.setChild("ITEM_LIST", entries)) return false;
    CmArray* members = entries->setEmptyList("ITEM");
    if (!members) return false;
    for (int32 i = 0; i < list.count(); i++) {
        auto* member = new (std::nothrow) AIXmlAttributes;
        auto* attributes = new (std::nothrow) AIXmlAttributes;
        if (!member || !attributes || !members->add(member)) {
            if (member) member->release();
            if (attributes) attributes->release();
            return false;
        }
        String name;
        name.printf("item%d", i);
        member->setText("TYPE", "list");
        // The name only numbers the entry, as item0, item1 and so on, but it has to be there:
        // applyTypedItem drops an item without NAME.
        member->setText("NAME", name.text8());
        CmArray* nested = attributes->setEmptyList("ATTR");
        if (!member->setChild("ATTR_LIST", attributes) || !nested) return false;
        // An entry that is no attribute set keeps its place in the list as an ITEM without
        // attributes.
        if (IMediaAttributes* set = interfaceOf<IMediaAttributes>(list.at(i)))
            addTypedItems(*nested, *set, depth + 1);
    }
    return true;
}

// Closes the circle typedItem, addListItems, addTypedItems. depth grows by 1 per list on the way
// round, and the test in typedItem ends it. Values without a typed form are passed over.
void DocumentBuilder::addTypedItems(CmArray& items, IMediaAttributes& set, int32 depth) {
    for (int32 i = 0; i < set.countAttributes(); i++) {
        int32 flags = 0;
        FTaggedValue value;
        const char8* id = set.getAttributeAt(i, flags, &value);
        if (!id) continue;
        if (AIXmlAttributes* item = typedItem(id, value, flags, depth)) items.add(item);
    }
}

} // namespace

// Changes the caller's tree in place. False means that there is no target or that the typed
// section could not be set up.
bool AIXmlProcessor::updateDocument(AIXmlAttributes& tree) {
    if (!target) return false;
    return DocumentBuilder(*target, tree).build();
}

FMemoryStream* AIXmlProcessor::serialise(const AIXmlAttributes& tree) {
    auto* stream = new (std::nothrow) FMemoryStream;
    if (!stream) return nullptr;
    AIXmlWriter writer(stream);
    if (!writer.writeDocument(tree) || !stream->isOk()) {
        // The writer holds a reference of its own on the stream. Detaching it first makes the
        // release below drop the last one; on success it leaves the caller as sole owner.
        writer.setOutput(nullptr);
        stream->release();
        return nullptr;
    }
    writer.setOutput(nullptr);
    // Writing has left the position at the end; the caller is to read from the start.
    stream->rewind();
    return stream;
}
