// Reading iXML: the document becomes a tree of `AIXmlAttributes`, then the field table sets the
// target's attributes from it.
#include "sequencer/audio/files/audiofileattributes.h"
#include "sequencer/audio/files/metadata/aixmlattributes.h"
#include "sequencer/audio/files/metadata/aixmlfieldtable.h"
#include "sequencer/audio/files/metadata/aixmlprocessor.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/codepage.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/textfunctions.h"
#include "sequencer/base/time/cmtime.h"
#include "sequencer/base/values/cmrational.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/foundation/xml/fxmlparser2.h"
#include "sequencer/foundation/xml/xmlhandler.h"
#include "sequencer/model/media/imediaattributes.h"
#include "sequencer/ui/window/core/uhostlist.h"

#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

using namespace AudioFileAttributes;

// While a document is read, this flag marks a value that one field has stored and another may
// still complete. apply lets a marked value be written again; the second half of a 64-bit number
// drops the mark in applyHalf, and finish clears it from the record date.
constexpr int32 kReadTransient = IMediaAttributes::kTransient;

// Builds the tree. Elements with children get a container for their children, leaves a text
// entry in their parent's container; the items that iXML repeats are collected in lists. The
// handler has no class name of its own.
class TreeHandler : public XmlHandler {
public:
    void startElement(IXmlParser* parser, const char8* name, const char8** attributes) override;
    void endElement(IXmlParser* parser, const char8* name) override;
    void characterData(IXmlParser* parser, const char8* text, int32 length) override;

    // Closes the elements still open after a parse error, keeping what they delivered.
    void closeOpenElements();
    bool isRefused() const { return refused; }
    // The root with a reference, or null.
    AIXmlAttributes* takeRoot();

private:
    // The last event seen: a start tag, text after a start tag, or an end tag. finishElement tells
    // leaves from it: an element with children is closed right after the end tag of its last child
    // and so finds kEnded, while a leaf finds one of the other two.
    enum State { kStarted, kText, kEnded };

    void refuse(IXmlParser* parser);
    void finishElement(IXmlParser* parser);
    AIXmlAttributes* container() const { return static_cast<AIXmlAttributes*>(top()); }
    // Whether container may take one more entry under name.
    bool hasRoomFor(const AIXmlAttributes& target, const char8* name) const;

    std::vector<std::string> names;
    std::string text;
    State state = kStarted;
    int32 elements = 0;
    bool refused = false;
};

// The parent's name decides as well: a TRACK inside TRACK_LIST is added to a list, while a TRACK
// elsewhere is stored as a plain child under its name.
bool isListItem(const std::string& item, const std::string& list) {
    return (item == "TRACK" && list == "TRACK_LIST") || (item == "SYNC_POINT" && list == "SYNC_POINT_LIST") ||
           (item == "ATTR" && list == "ATTR_LIST") || (item == "ITEM" && list == "ITEM_LIST");
}

bool isBlank(const char8* text, int32 length) {
    for (int32 i = 0; i < length; i++)
        if (text[i] != ' ' && text[i] != '\t' && text[i] != '\r' && text[i] != '\n') return false;
    return true;
}

void TreeHandler::refuse(IXmlParser* parser) {
    refused = true;
    if (parser) parser->stop();
}

bool TreeHandler::hasRoomFor(const AIXmlAttributes& target, const char8* name) const {
    return target.count() < AIXmlProcessor::kMaxEntries || target.find(name) != nullptr;
}

// For a root BWFXML with one child NOTE holding 1, the start of BWFXML pushes a first container
// and the start of NOTE a second. The end of NOTE stores "1" under NOTE in the second, and the end
// of BWFXML leaves that one on top for takeRoot. A sibling after NOTE finds kEnded, pushes nothing
// and so shares the container.
void TreeHandler::startElement(IXmlParser* parser, const char8* name, const char8**) {
    if (refused) return;
    // The depth is tested before the new name is added, so kMaxDepth elements can be open at once.
    // The count covers the whole document and does not fall when elements end. Breaking either
    // limit refuses the document whole instead of cutting it short.
    if (static_cast<int32>(names.size()) >= AIXmlProcessor::kMaxDepth ||
        ++elements > AIXmlProcessor::kMaxElements) {
        refuse(parser);
        return;
    }
    names.emplace_back(name);
    text.clear();
    // Text that came before the first child of an element is dropped with the rest of its mixed
    // content: the element holds children.
    if (state == kStarted || state == kText) {
        // The first child of the element started before: its container.
        auto* children = new (std::nothrow) AIXmlAttributes;
        if (!children || !push(children)) {
            if (children) children->release();
            refuse(parser);
            return;
        }
    }
    state = kStarted;
}

void TreeHandler::characterData(IXmlParser*, const char8* data, int32 length) {
    // After an end tag the text belongs to an element that holds children: mixed content, which
    // iXML does not use, is not kept, so that it cannot turn that element into a leaf.
    if (refused || state == kEnded || length <= 0 || isBlank(data, length)) return;
    text.append(data, static_cast<size_t>(length));
    state = kText;
}

void TreeHandler::endElement(IXmlParser* parser, const char8*) {
    if (!refused) finishElement(parser);
}

void TreeHandler::finishElement(IXmlParser* parser) {
    if (names.empty()) return;
    const std::string name = names.back();
    names.pop_back();
    AIXmlAttributes* current = container();
    if (state != kEnded) {
        // A leaf: its text, if it had any.
        if (state == kText && !text.empty() && current) {
            if (!hasRoomFor(*current, name.c_str())) return refuse(parser);
            current->setText(name.c_str(), text.c_str());
        }
        text.clear();
        state = kEnded;
        return;
    }
    // The container of this element's children goes to the container of its parent.
    if (name == "BWFXML" || depth() < 2) return;
    // The container on top holds the children of the element just closed. It gets a reference
    // before pop so that it outlives its place on the stack. That reference goes on to addToList
    // or setChild, as no release follows them; the refusing branch hands it to nobody and gives it
    // back itself.
    auto* children = static_cast<AIXmlAttributes*>(top());
    children->addRef();
    pop();
    AIXmlAttributes* parent = container();
    // names has already lost the closed element, so its last entry is the parent. For a TRACK in
    // TRACK_LIST, the list named TRACK is built in the container of TRACK_LIST.
    const std::string outer = names.empty() ? std::string() : names.back();
    if (isListItem(name, outer)) {
        parent->addToList(name.c_str(), children);
    } else if (hasRoomFor(*parent, name.c_str())) {
        parent->setChild(name.c_str(), children);
    } else {
        children->release();
        refuse(parser);
    }
}

void TreeHandler::closeOpenElements() {
    // An unfinished text is not delivered.
    text.clear();
    // The interrupted leaf now looks like one without text, and finishElement closes it without an
    // entry. The loop then folds the remaining containers into their parents from the inside out,
    // as real end tags would have done, and ends early if a full container causes a refusal.
    if (state == kText) state = kStarted;
    while (!names.empty() && !refused) finishElement(nullptr);
}

AIXmlAttributes* TreeHandler::takeRoot() {
    // Once BWFXML has closed, the top of the stack is the container of its children, because
    // finishElement returns before popping for that name. The added reference lets the tree
    // outlive the handler.
    AIXmlAttributes* root = container();
    if (root) root->addRef();
    return root;
}

// Values stored in a set.
void setInt(IMediaAttributes& set, const char8* key, int64 value, int32 flags) {
    set.setAttribute(key, FTaggedValue(value), flags);
}

void setFloat(IMediaAttributes& set, const char8* key, double value, int32 flags) {
    set.setAttribute(key, FTaggedValue(value), flags);
}

// UTF-8 text as 16-bit text; text that is not UTF-8 is taken as the program's ANSI code page.
void setWideFromUtf8(IMediaAttributes& set, const char8* key, const char8* text, int32 flags) {
    std::u16string wide;
    if (utf8ToUtf16(text, wide)) {
        set.setAttribute(key, FTaggedValue(wide.c_str()), flags);
        return;
    }
    String narrow(text);
    set.setAttribute(key, FTaggedValue(narrow.text16()), flags);
}

// Takes over the caller's reference to object.
void setObject(IMediaAttributes& set, const char8* key, FUnknown* object, int32 flags) {
    set.setAttribute(key, FTaggedValue(object), flags);
}

bool readInt(const char8* text, int64& value) {
    return text && scanInt64(text, value, false);
}

// A new set or list made through the class factory by interface id, null when none is made.
template <class Interface> Interface* createByClassId() {
    ClassFactory* factory = ClassFactory::instance();
    FUnknown* unknown = factory ? factory->createInstance(Interface::iid) : nullptr;
    if (!unknown) return nullptr;
    void* face = nullptr;
    const bool ok = unknown->queryInterface(Interface::iid, &face) == kResultOk && face;
    // queryInterface adds a reference of its own, so the one from createInstance is given back
    // whether or not the interface was found. The caller owns the reference that remains.
    unknown->release();
    return ok ? static_cast<Interface*>(face) : nullptr;
}

// The entry at a path of "/"-separated components: every component but the last names a child
// container.
FStringIDAttribute* lookUp(AIXmlAttributes& root, const char8* path) {
    // For OUTER/INNER the first round descends into the child OUTER and the second finds INNER
    // there. A path without a slash is looked up in root directly; a missing container on the way
    // gives null.
    AIXmlAttributes* container = &root;
    const char8* component = path;
    for (;;) {
        const char8* slash = std::strchr(component, '/');
        if (!slash) return container->find(component);
        container =
            container->getChild(std::string(component, static_cast<size_t>(slash - component)).c_str());
        if (!container) return nullptr;
        component = slash + 1;
    }
}

// Exactly three numbers separated by separator.
bool readThreeNumbers(const char8* text, char8 separator, int64 (&numbers)[3]) {
    // With '-' as separator, 2024-05-07 is cut into 2024, 05 and 07. Two pieces leave found at 2
    // and fail at the end. After a failure numbers may be partly filled, so a caller must not use
    // it.
    int32 found = 0;
    const char8* part = text;
    for (;;) {
        const char8* end = std::strchr(part, separator);
        const std::string piece =
            end ? std::string(part, static_cast<size_t>(end - part)) : std::string(part);
        // found is tested first: for a fourth piece numbers[3] would lie outside the array.
        if (found == 3 || !scanInt64(piece.c_str(), numbers[found], false)) return false;
        found++;
        if (!end) break;
        part = end + 1;
    }
    return found == 3;
}

// Applies one parsed tree to one target, which has to outlive the reader. applyField picks the
// conversion by the kind of the table row, the track and item-list code fills new sets of its own,
// and finish settles what takes more than one field to know.
class DocumentReader {
public:
    explicit DocumentReader(IMediaAttributes& target) : target(target) {}

    void apply(AIXmlAttributes& root);

private:
    void applyField(const AIXmlField& field, FStringIDAttribute& entry);
    void applyHalf(const AIXmlField& field, const char8* text);
    void applyDateOrTime(const AIXmlField& field, const char8* text);
    void applyTrackList(const AIXmlField& field, CmArray& tracks);
    void readTrack(AIXmlAttributes& track, int32 position, IMediaAttributes& channel);
    void applyTypedList(CmArray& items, IMediaAttributes& set, bool onTarget, int32 depth);
    void applyTypedItem(AIXmlAttributes& item, IMediaAttributes& set, bool onTarget, int32 depth);
    void finish();

    // The flags word of an attribute the target holds, false when it holds none.
    bool flagsOf(const char8* key, int32& flags) {
        return target.hasAttribute(key) && target.getAttributeFlags(key, flags) == kResultOk;
    }

    IMediaAttributes& target;
};

// Fields are applied in the table's order, not the document's, so the arrangement of the elements
// in the file does not matter here. finish has to follow the loop, because it combines values that
// different rows may have set.
void DocumentReader::apply(AIXmlAttributes& root) {
    int32 count = 0;
    const AIXmlField* fields = getIXmlFields(count);
    for (int32 i = 0; i < count; i++) {
        const AIXmlField& field = fields[i];
        FStringIDAttribute* entry = lookUp(root, field.path);
        if (!entry) continue;
        // iXML never overwrites a value, except one that this reading stored half-way.
        int32 flags = 0;
        // Rows without a key go straight to applyField. A value marked transient is let through
        // because a second row shares its key: the other half of a number, or the time that
        // belongs to a date.
        if (field.key && flagsOf(field.key, flags) && !(flags & kReadTransient)) continue;
        applyField(field, *entry);
    }
    finish();
}

void DocumentReader::applyField(const AIXmlField& field, FStringIDAttribute& entry) {
    const char8* text = entry.isString() && !entry.isWide() ? entry.getString8() : nullptr;
    switch (field.kind) {
    case AIXmlFieldKind::kText:
        if (text) setWideFromUtf8(target, field.key, text, field.attributeFlags);
        break;
    case AIXmlFieldKind::kInteger:
    case AIXmlFieldKind::kTrackCount: {
        int64 value = 0;
        if (readInt(text, value)) setInt(target, field.key, value, field.attributeFlags);
        break;
    }
    case AIXmlFieldKind::kIntegerLow32:
    case AIXmlFieldKind::kIntegerHigh32:
        applyHalf(field, text);
        break;
    // Both parts are needed: 30000/1001 gives about 29.97, while a text without a slash or with a
    // zero denominator sets nothing. Dividing as integers would give 29.
    case AIXmlFieldKind::kFrameRate: {
        int64 numerator = 0, denominator = 0;
        const char8* slash = text ? std::strchr(text, '/') : nullptr;
        if (slash && readInt(text, numerator) && readInt(slash + 1, denominator) && denominator != 0)
            setFloat(target, field.key, static_cast<double>(numerator) / static_cast<double>(denominator),
                     field.attributeFlags);
        break;
    }
    case AIXmlFieldKind::kDate:
    case AIXmlFieldKind::kTime:
        applyDateOrTime(field, text);
        break;
    case AIXmlFieldKind::kTrackList:
        if (CmArray* tracks = AIXmlAttributes::listOf(&entry)) applyTrackList(field, *tracks);
        break;
    case AIXmlFieldKind::kTypedList:
        if (CmArray* items = AIXmlAttributes::listOf(&entry)) applyTypedList(*items, target, true, 0);
        break;
    case AIXmlFieldKind::kLoudness: {
        // Kept, so that the values a file carries in iXML survive as they do in "bext".
        double value = 0;
        if (text && scanFloat(text, value, false) && std::isfinite(value))
            setFloat(target, field.key, value, field.attributeFlags);
        break;
    }
    }
}

// Puts one 32-bit half into the 64-bit value and leaves the other half alone. Low half 5 with
// nothing present stores 5, marked; high half 1 then finds that 5, makes 4294967301 of it and
// stores the result without the mark.
void DocumentReader::applyHalf(const AIXmlField& field, const char8* text) {
    int64 read = 0;
    if (!readInt(text, read)) return;
    int64 present = 0;
    int32 flags = 0;
    const bool had = flagsOf(field.key, flags);
    if (had) getIntAttribute(target, field.key, present);
    const auto bits = static_cast<uint64>(present);
    // The mask drops the sign extension: a half given as -1 becomes 0xFFFFFFFF and cannot spill
    // into the other half.
    const auto half = static_cast<uint64>(read) & 0xFFFFFFFFu;
    const uint64 value = field.kind == AIXmlFieldKind::kIntegerLow32 ? (bits & 0xFFFFFFFF00000000u) | half
                                                                     : (half << 32) | (bits & 0xFFFFFFFFu);
    // The first half is marked so that the second can still be applied.
    setInt(target, field.key, static_cast<int64>(value), field.attributeFlags | (had ? 0 : kReadTransient));
}

// Date and time share one attribute in seconds, so the one applied second keeps the part already
// there. The date 2024-05-07 alone stores midnight; 10:30:00 after it moves the value to 10:30 on
// that day. Text that does not give three numbers in range changes nothing.
void DocumentReader::applyDateOrTime(const AIXmlField& field, const char8* text) {
    int64 numbers[3] = {0, 0, 0};
    const bool isDate = field.kind == AIXmlFieldKind::kDate;
    if (!text || !readThreeNumbers(text, isDate ? '-' : ':', numbers)) return;
    int64 present = 0;
    const bool had = getIntAttribute(target, field.key, present);
    const CmTime existing = recordTimeOf(present);
    CmTime result;
    if (isDate) {
        const int64 year = numbers[0], month = numbers[1], day = numbers[2];
        // The ranges are tested on the 64-bit numbers because the casts below would cut 4294967297
        // down to 1. isValid then judges the three parts together.
        if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return;
        if (!CmDate::isValid(static_cast<uint32>(day), static_cast<uint32>(month), static_cast<uint32>(year)))
            return;
        const CmDate date{static_cast<uint32>(day), static_cast<uint32>(month), static_cast<uint32>(year)};
        result = had ? CmTime(date, existing) : CmTime(date, 0, 0, 0);
    } else {
        const int64 hour = numbers[0], minute = numbers[1], second = numbers[2];
        if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return;
        result = had ? CmTime(existing.date(), int32(hour), int32(minute), int32(second))
                     : CmTime(int32(hour), int32(minute), int32(second));
    }
    setInt(target, field.key, static_cast<int64>(result.getSeconds()), field.attributeFlags | kReadTransient);
}

void DocumentReader::applyTrackList(const AIXmlField& field, CmArray& tracks) {
    const int32 count = tracks.count();
    int64 channels = 0;
    // A list that disagrees with the file's channel count is dropped whole.
    if (getIntAttribute(target, kAudioChannels, channels) && channels != count) return;
    IHostList* list = createByClassId<IHostList>();
    if (!list) return;
    for (int32 k = 0; k < count; k++) {
        CmObject* track = tracks.at(k);
        IMediaAttributes* channel = createByClassId<IMediaAttributes>();
        if (!channel) continue;
        // An item that is not a container still yields a channel, only without attributes, so that
        // the channels after it keep their places. Positions count from 1.
        if (track && track->isTypeOf("AIXmlAttributes"))
            readTrack(*static_cast<AIXmlAttributes*>(track), k + 1, *channel);
        list->add(channel);
        channel->release();
    }
    setObject(target, field.key, list, field.attributeFlags);
}

void DocumentReader::readTrack(AIXmlAttributes& track, int32 position, IMediaAttributes& channel) {
    int64 number = 0;
    if (readInt(track.getText8("CHANNEL_INDEX"), number))
        setInt(channel, AIXmlKeys::kChannelTrackNumber, number, 0);
    if (const char8* name = track.getText8("NAME"))
        setWideFromUtf8(channel, AIXmlKeys::kChannelTrackName, name, 0);
    // A function the table does not know gives -3 on the third track, and -1 on the first or
    // beyond the 32nd.
    if (const char8* function = track.getText8("FUNCTION")) {
        int32 code = 0;
        // Unknown functions number the speaker by its place.
        if (!findTrackFunctionCode(function, code)) code = position >= 2 && position <= 32 ? -position : -1;
        setInt(channel, kChannelType, code, 0);
    }
}

void DocumentReader::applyTypedList(CmArray& items, IMediaAttributes& set, bool onTarget, int32 depth) {
    for (int32 i = 0; i < items.count(); i++) {
        CmObject* item = items.at(i);
        if (item && item->isTypeOf("AIXmlAttributes"))
            applyTypedItem(*static_cast<AIXmlAttributes*>(item), set, onTarget, depth);
    }
}

// The filter by key follows onTarget: it also covers items of a nested ATTR_LIST, which end up in
// the same set. Entries of an ITEM_LIST go into new sets and are not filtered. A type that is none
// of the five sets nothing, and a missing or unreadable FLAGS counts as 0.
void DocumentReader::applyTypedItem(AIXmlAttributes& item, IMediaAttributes& set, bool onTarget,
                                    int32 depth) {
    const char8* type = item.getText8("TYPE");
    const char8* key = item.getText8("NAME");
    if (!type || !key) return;
    // An outside file never decides how its own samples are read.
    if (onTarget && !mayTypedListSet(key)) return;
    int64 flags = 0;
    if (!readInt(item.getText8("FLAGS"), flags)) flags = 0;
    const auto flagWord = static_cast<int32>(flags);
    const char8* value = item.getText8("VALUE");
    if (std::strcmp(type, "int") == 0) {
        int64 number = 0;
        if (readInt(value, number)) setInt(set, key, number, flagWord);
    } else if (std::strcmp(type, "float") == 0) {
        double number = 0;
        if (value && scanFloat(value, number, false)) setFloat(set, key, number, flagWord);
    } else if (std::strcmp(type, "string") == 0) {
        if (value) setWideFromUtf8(set, key, value, flagWord);
    } else if (std::strcmp(type, "rational") == 0) {
        int64 numerator = 0, denominator = 0;
        if (readInt(item.getText8("NUMERATOR"), numerator) &&
            readInt(item.getText8("DENOMINATOR"), denominator) && denominator != 0) {
            auto* rational = new (std::nothrow) CmRational(numerator, denominator);
            if (rational) setObject(set, key, static_cast<FObject*>(rational), flagWord);
        }
    } else if (std::strcmp(type, "list") == 0) {
        // Lists within lists recurse through this method, directly or by way of applyTypedList,
        // with depth raised by 1 each time. This test bounds the recursion whatever the file
        // holds.
        if (depth >= AIXmlProcessor::kMaxListDepth) return;
        if (AIXmlAttributes* attributes = item.getChild("ATTR_LIST")) {
            // A nested set is flattened into the same set.
            if (CmArray* nested = attributes->getList("ATTR"))
                applyTypedList(*nested, set, onTarget, depth + 1);
        } else if (AIXmlAttributes* entries = item.getChild("ITEM_LIST")) {
            IHostList* list = createByClassId<IHostList>();
            if (!list) return;
            if (CmArray* members = entries->getList("ITEM")) {
                for (int32 i = 0; i < members->count(); i++) {
                    CmObject* member = members->at(i);
                    IMediaAttributes* entry = createByClassId<IMediaAttributes>();
                    if (!entry) continue;
                    if (member && member->isTypeOf("AIXmlAttributes"))
                        applyTypedItem(*static_cast<AIXmlAttributes*>(member), *entry, false, depth + 1);
                    list->add(entry);
                    entry->release();
                }
            }
            setObject(set, key, list, flagWord);
        }
    }
}

// The sample position can become seconds only when the sample rate is known: 96000 samples at
// 48000 give 2.0. Without a positive, finite rate the temporary attribute stays as it is; the same
// test rules out a division by zero.
void DocumentReader::finish() {
    int64 samples = 0;
    double rate = 0;
    if (target.hasAttribute(kTempAttrOriginTimeSamples) &&
        getIntAttribute(target, kTempAttrOriginTimeSamples, samples) &&
        getFloatAttribute(target, kAudioSampleRate, rate) && rate > 0 && std::isfinite(rate)) {
        target.removeAttribute(kTempAttrOriginTimeSamples);
        setFloat(target, kAudioOriginTime, static_cast<double>(samples) / rate, kFlagsFormat);
    }
    int32 flags = 0;
    // DocumentBuilder skips transient attributes, so a record date that kept the mark would be
    // missing from a document written later. The other flags stay.
    if (flagsOf(kAudioRecordDate, flags) && (flags & kReadTransient))
        target.setAttributeFlags(kAudioRecordDate, flags & ~kReadTransient);
}

} // namespace

// refused tells the kinds of null apart: true when a limit on size, depth, elements or entries was
// broken, false for missing data, lack of memory or a document without elements. A syntax error is
// no refusal: what was read before it is returned. The caller owns the reference to the result.
AIXmlAttributes* AIXmlProcessor::parseDocument(const void* data, int32 length, bool& refused) {
    refused = false;
    if (!data || length <= 0 || length > kMaxDocumentSize) {
        refused = length > kMaxDocumentSize;
        return nullptr;
    }
    auto* handler = new (std::nothrow) TreeHandler;
    if (!handler) return nullptr;
    auto* parser = new (std::nothrow) FXmlParser2(handler);
    if (!parser) {
        handler->release();
        return nullptr;
    }
    FMemoryStream input(const_cast<void*>(data), length);
    const bool parsed = parser->parse(&input);
    if (!parsed && !handler->isRefused()) handler->closeOpenElements();
    // The root has to be taken before the handler is released, since the handler's stack holds the
    // containers.
    AIXmlAttributes* root = handler->isRefused() ? nullptr : handler->takeRoot();
    refused = handler->isRefused();
    parser->release();
    handler->release();
    return root;
}

bool AIXmlProcessor::applyDocument(AIXmlAttributes& root) {
    if (!target) return false;
    DocumentReader(*target).apply(root);
    return true;
}
