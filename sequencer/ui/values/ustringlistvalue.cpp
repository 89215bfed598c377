/*
 * Keeps a list of owned texts and an integer selection into it, with the range following the
 * list's length. Methods that add entries change the list first, then the range, and notify last,
 * so that dependents find both in step. A text given to the plug or to selectByText is turned into
 * an index and goes on through plugSetValueEdited, so it counts as an edit. The recent list
 * differs in append, which removes an equal entry, makes room and inserts at the front.
 */
#include "sequencer/ui/values/ustringlistvalue.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/streams/fstream.h"

CMOBJECT_REGISTER(UStringListValue, UIntDefValue, 0)
CMOBJECT_REGISTER(URecentStringListValue, UStringListValue, 0)

namespace {

// The cast is unchecked, so the list must hold nothing but CmString objects.
const String& entryTextOf(CmObject* entry) {
    return static_cast<CmString*>(entry)->getString();
}

bool sameEntryText(CmObject* entry, const char16* text) {
    return entryTextOf(entry).compare(ConstString(text ? text : u"")) == 0;
}

} // namespace

UStringListValue::UStringListValue(const char16** texts) : UIntDefValue(-1, -1, 0) {
    setKind(3);
    entries.setOwnership(CmContainer::kOwning);
    // While this constructor runs, the virtual append called from appendAll is this class's own,
    // not an override in a derived class.
    appendAll(texts);
}

// The interface part is not copied: its initialiser ties the new part to the new object.
UStringListValue::UStringListValue(const UStringListValue& other)
    : UIntDefValue(other), entries(other.entries) {}

tresult UStringListValue::queryInterface(const TUID& id, void** obj) {
    if (id == IValueStringList::iid) {
        // The part forwards its counting to this object, so the reference is taken here.
        addRef();
        *obj = static_cast<IValueStringList*>(&stringListPart);
        return kResultOk;
    }
    return UIntDefValue::queryInterface(id, obj);
}

void UStringListValue::followList() {
    if (entries.count() == 0) {
        setMin(-1);
        setMax(-1);
    } else {
        setMin(0);
        setMax(entries.count() - 1);
    }
}

void UStringListValue::appendEntry(const char16* text) {
    entries.append(new CmString(text ? text : u""));
    setMin(0);
    setMax(entries.count() - 1);
}

void UStringListValue::append(const char16* text) {
    appendEntry(text);
    notifyChanged(kChanged);
}

void UStringListValue::appendAll(const char16** texts) {
    if (!texts) return;
    for (; *texts; ++texts) append(*texts);
}

bool UStringListValue::setString(int32 index, const char16* text) {
    if (index < 0 || index >= entries.count()) return false;
    // An equal text still answers true but is neither replaced nor broadcast.
    if (!sameEntryText(entries.at(index), text)) {
        entries.replaceAt(index, new CmString(text ? text : u""));
        notifyChanged(kChanged);
    }
    return true;
}

const char16* UStringListValue::getString(int32 index) const {
    CmObject* entry = entries.at(index);
    return entry ? static_cast<CmString*>(entry)->getString().text16() : nullptr;
}

void UStringListValue::addSorted(const char16* text) {
    if (max == -1) {
        append(text);
        return;
    }
    auto* entry = new CmString(text ? text : u"");
    int32 position = entries.count();
    // The new text goes before the first greater one, so it lands behind its equals: b added to a,
    // b, c stops at c and goes in at position 2. The list must already be in order for this to
    // hold.
    for (int32 i = 0; i < entries.count(); i++) {
        if (entryTextOf(entries.at(i)).compare(entry->getString()) > 0) {
            position = i;
            break;
        }
    }
    entries.insertAt(position, entry);
    setMin(0);
    setMax(entries.count() - 1);
    notifyChanged(kChanged);
}

void UStringListValue::prependString(const char16* text) {
    // Read before the insertion, after which the count is above 0 in any case. Selection 2 of 3
    // entries becomes 3 of 4; an empty list has no selection to move.
    const bool hadEntries = entries.count() > 0;
    entries.prepend(new CmString(text ? text : u""));
    setMin(0);
    setMax(entries.count() - 1);
    // The same entry stays selected: the index moves with it, without limiting.
    if (hadEntries) value++;
    notifyChanged(kChanged);
}

bool UStringListValue::insertString(int32 index, const char16* text) {
    // A refused index changes nothing, not even the range of an empty list.
    if (index < 0 || index > entries.count()) return false;
    entries.insertAt(index, new CmString(text ? text : u""));
    setMin(0);
    setMax(entries.count() - 1);
    notifyChanged(kChanged);
    return true;
}

void UStringListValue::removeAll() {
    entries.removeAll();
    setMin(-1);
    setMax(-1);
    notifyChanged(kChanged);
}

bool UStringListValue::removeAt(int32 index) {
    if (!entries.removeAtIndex(index)) return false;
    setMax(entries.count() - 1);
    return true;
}

int32 UStringListValue::indexOf(const char16* text) const {
    int32 index = 0;
    for (const CmLink* link = entries.getHead(); link; link = link->next, index++)
        if (sameEntryText(link->object, text)) return index;
    return -1;
}

void UStringListValue::selectByText(const char16* text) {
    for (int32 i = min; i <= max && i >= 0 && i < entries.count(); i++) {
        if (!sameEntryText(entries.at(i), text)) continue;
        // Unlike plugSetText, a text that is already selected reports no edit.
        if (i != value) plugSetValueEdited(i);
        return;
    }
}

void UStringListValue::copyEntriesTo(CmContainer& container) const {
    container.addAll(entries);
}

void UStringListValue::toString(String& out) {
    if (textFromConverter(out)) return;
    // In an empty list value and min are both -1, which asks for position 0; at finds nothing
    // there and the text becomes empty.
    CmObject* entry = entries.at(value - min);
    if (entry)
        out.assign(entryTextOf(entry));
    else
        out.assign(u"");
}

void UStringListValue::plugSetText(const char16* text) {
    if (textToConverter(text)) return;
    if (entries.count() == 0) return;
    for (int32 i = min; i <= max && i >= 0 && i < entries.count(); i++) {
        if (!sameEntryText(entries.at(i), text)) continue;
        plugSetValueEdited(i);
        return;
    }
}

bool UStringListValue::storeAttributes(FAttributes& attributes) {
    UIntDefValue::storeAttributes(attributes);
    for (const CmLink* link = entries.getHead(); link; link = link->next)
        attributes.addToStringList("Strings", entryTextOf(link->object).text16(), true);
    return true;
}

bool UStringListValue::restoreAttributes(FAttributes& attributes) {
    UIntDefValue::restoreAttributes(attributes);
    entries.removeAll();
    // Entries go straight into the list: append would notify for each one, and its override in the
    // recent list would reverse the order and could drop entries.
    String text;
    while (attributes.getNextFromStringList("Strings", text)) entries.append(new CmString(text.text16()));
    // The range follows the list as after any change of it; the selection is limited to it.
    followList();
    notifyChanged(kChanged);
    return true;
}

bool UStringListValue::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    // The selected index is not part of the record.
    stream->writeInt32(entries.count());
    for (const CmLink* link = entries.getHead(); link; link = link->next)
        if (!link->object->save(archive)) return false;
    return archive.checkStream() == 0;
}

bool UStringListValue::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    int32 stored = 0;
    if (!stream || !stream->readInt32(stored) || stored < 0) return false;
    // One entry at a time into a list of its own: the stored count is never an allocation size,
    // and a short read leaves the value and its list as they were.
    CmLinkedList read;
    read.setOwnership(CmContainer::kOwning);
    for (int32 i = 0; i < stored; i++) {
        auto* entry = new CmString;
        if (!entry->load(archive)) {
            // Not yet in the list, so it is released by hand; the entries read so far go with the
            // owning list.
            entry->release();
            return false;
        }
        read.append(entry);
    }
    while (CmObject* entry = read.removeFirst()) entries.append(entry);
    followList();
    valueEdited();
    notifyChanged(kChanged);
    return archive.checkStream() == 0;
}

URecentStringListValue::URecentStringListValue(int32 maxRecent) : maxRecent(maxRecent) {}

void URecentStringListValue::append(const char16* text) {
    const int32 existing = indexOf(text);
    // With a limit of 3, adding a to c, b, a first removes the old a and then gives a, c, b;
    // adding d to that drops b and gives d, a, c.
    if (existing >= 0) removeAt(existing);
    // Never more than max(maxRecent, 1) entries, also after a restore that raised none of them.
    const int32 limit = maxRecent > 1 ? maxRecent : 1;
    while (entries.count() >= limit) removeAt(entries.count() - 1);
    insertString(0, text);
}

// A negative n empties the list; the test for a count above 0 then ends the loop.
void URecentStringListValue::setMaxRecent(int32 n) {
    while (entries.count() > 0 && entries.count() > n) removeAt(entries.count() - 1);
    maxRecent = n;
}

bool URecentStringListValue::storeAttributes(FAttributes& attributes) {
    UStringListValue::storeAttributes(attributes);
    attributes.setInt("Max Recent", maxRecent);
    return true;
}

bool URecentStringListValue::restoreAttributes(FAttributes& attributes) {
    UStringListValue::restoreAttributes(attributes);
    // The restored entries are not cut to this number here; the next append does that.
    attributes.getInt("Max Recent", maxRecent);
    return true;
}
