/*
 * Keeps the pool's user-defined columns in an owning array, each with a title, an ID and a type,
 * and saves them both to a binary archive and to an attribute tree. The ID ties a column to its
 * key, so it has to stay unique, and lastID remembers the highest one given out. Both stored forms
 * therefore carry lastID next to the columns. Copying a list copies its columns, so two lists
 * share none.
 */
#include "sequencer/model/media/puserattributes.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/streams/fstream.h"

#include <cstdio>

CMOBJECT_REGISTER(PUserAttribute, CmObject, 0)
CMOBJECT_REGISTER(PUserAttributes, CmObject, 0)

namespace {

// The column array: empty, growing by 10, owning its columns.
CmArray* makeUserAttributeArray() {
    auto* array = new CmArray(0, 10);
    // Because the array owns its entries, removing a column or releasing the array also gives up
    // the columns. Code that adds one hands over its reference.
    array->setOwnership(CmContainer::kOwning);
    return array;
}

} // namespace

// --- one column ---

PUserAttribute::PUserAttribute(const char16* title, int32 id, int32 type)
    : title(title ? title : u""), id(id), type(type) {}

PUserAttribute::PUserAttribute(const PUserAttribute& other)
    : CmObject(), title(other.title), id(other.id), type(other.type) {}

// Reads title, ID and type in the order in which save writes them. The values go into locals
// first, so a stream that ends early leaves the column as it was.
bool PUserAttribute::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    String readTitle;
    int32 readID = 0, readType = 0;
    if (!stream || !stream->readStringRecord(readTitle) || !stream->readInt32(readID) ||
        !stream->readInt32(readType)) {
        archive.setError(CmArchive::kStreamError, "PUserAttribute");
        return false;
    }
    title = readTitle;
    id = readID;
    type = readType;
    return true;
}

bool PUserAttribute::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    stream->writeStringRecord(title);
    stream->writeInt32(id);
    stream->writeInt32(type);
    // The single writes are not checked one by one; an error in one of them shows up in this
    // stream check.
    return archive.checkStream() == 0;
}

bool PUserAttribute::storeAttributes(FAttributes& attributes) {
    attributes.setString(kTitleKey, title.text16());
    attributes.setInt(kIDKey, id);
    attributes.setInt(kTypeKey, type);
    return true;
}

bool PUserAttribute::restoreAttributes(FAttributes& attributes) {
    int32 readID = 0, readType = 0;
    // ID and type are required, and without them the column stays unchanged. A missing title is
    // accepted, because the result of reading it is not tested.
    if (!attributes.getInt(kIDKey, readID) || !attributes.getInt(kTypeKey, readType)) return false;
    String readTitle;
    attributes.getString(kTitleKey, readTitle);
    title = readTitle;
    id = readID;
    type = readType;
    return true;
}

// --- the list ---

PUserAttributes::PUserAttributes() : attributes(makeUserAttributeArray()) {}

// lastID is copied as well, so the copy goes on numbering where the original stands.
PUserAttributes::PUserAttributes(const PUserAttributes& other)
    : CmObject(), attributes(makeUserAttributeArray()), lastID(other.lastID) {
    for (int32 i = 0, n = other.count(); i < n; ++i)
        if (PUserAttribute* column = other.at(i)) attributes->add(new PUserAttribute(*column));
}

PUserAttributes::~PUserAttributes() {
    attributes->release();
}

// Hands out a new list that the caller owns, so changing it does not touch the one held in the
// defaults. Null means that there is no pool, no group or no stored list.
PUserAttributes* PUserAttributes::fromDefaults() {
    FDefaultPool* pool = FDefaultPool::instance();
    FDefaults* group = pool ? pool->getDefaults(kDefaultsGroup, 0, true) : nullptr;
    // The class name passed here is what the static_cast below relies on.
    CmObject* held = group ? group->getObject(kDefaultsKey, "PUserAttributes") : nullptr;
    return held ? new PUserAttributes(*static_cast<PUserAttributes*>(held)) : nullptr;
}

int32 PUserAttributes::count() const {
    return attributes->count();
}

PUserAttribute* PUserAttributes::at(int32 index) const {
    // Out-of-range indexes give null, and getTitle, getKey and removeAt rely on this for their own
    // range check.
    if (index < 0 || index >= attributes->count()) return nullptr;
    return static_cast<PUserAttribute*>(attributes->at(index));
}

PUserAttribute* PUserAttributes::findByID(int32 id) const {
    for (int32 i = 0, n = count(); i < n; ++i)
        if (PUserAttribute* column = at(i); column && column->getID() == id) return column;
    return nullptr;
}

const char16* PUserAttributes::getTitle(int32 index) const {
    PUserAttribute* column = at(index);
    return column ? column->getTitle().text16() : nullptr;
}

int32 PUserAttributes::getKey(int32 index, char8* out, int32 size) const {
    PUserAttribute* column = at(index);
    if (!column || !out || size <= 0) return kInvalidArgument;
    const int written = std::snprintf(out, size_t(size), kKeyFormat, column->getID());
    // snprintf returns the length without the closing zero, so a key of 12 characters needs a size
    // of 13. A cut-off key could match another column, so the buffer is emptied and the call
    // fails.
    if (written < 0 || written >= size) {
        out[0] = 0;
        return kInvalidArgument;
    }
    return 0;
}

int32 PUserAttributes::addAttribute(const char16* title, int32 type) {
    // A stored last ID may lie below a column's ID (an older or forged list): the new column
    // still gets an ID no column has, so no two columns share a key.
    int32 highest = lastID;
    // With lastID 3 and columns 2 and 7, highest ends at 7 and the new column gets ID 8.
    for (int32 i = 0, n = count(); i < n; ++i)
        if (at(i)->getID() > highest) highest = at(i)->getID();
    // The highest ID cannot be raised without overflow, so nothing is added and 0 reports the
    // failure.
    if (highest == INT32_MAX) return 0;
    lastID = highest + 1;
    attributes->add(new PUserAttribute(title, lastID, type));
    return lastID;
}

// lastID is not lowered. With lastID 3, removing column 3 and adding another gives ID 4, so the
// old key is not used again.
bool PUserAttributes::removeAt(int32 index) {
    if (!at(index)) return false;
    return attributes->removeAtIndex(index);
}

bool PUserAttributes::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    // The container reads its entries one by one, never by the stored count; only columns are
    // taken from it.
    auto* read = new CmArray(0, 10);
    // The result is kept and tested only after the copying, so columns read before an error still
    // end up in the list. The previous columns are gone in either case.
    const bool loaded = read->load(archive);
    attributes->removeAll();
    for (int32 i = 0, n = read->count(); i < n; ++i) {
        CmObject* entry = read->at(i);
        if (!entry || !entry->isTypeOf("PUserAttribute")) continue;
        // Copies go into the list, which makes it independent of the temporary array released
        // below.
        attributes->add(new PUserAttribute(*static_cast<PUserAttribute*>(entry)));
    }
    read->release();
    if (!loaded) return false;
    int32 readLast = 0;
    if (!stream->readInt32(readLast)) {
        archive.setError(CmArchive::kStreamError, "PUserAttributes");
        return false;
    }
    // Set only once it has been read in full, so a failed load keeps the earlier lastID.
    lastID = readLast;
    return archive.checkStream() == 0;
}

bool PUserAttributes::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    // The columns come first and lastID after them, the order load expects.
    if (!stream || !attributes->save(archive)) return false;
    stream->writeInt32(lastID);
    return archive.checkStream() == 0;
}

bool PUserAttributes::storeAttributes(FAttributes& target) {
    // The old sublist is removed first; otherwise storing twice into the same tree would list each
    // column twice.
    target.remove(kAttributesKey);
    for (int32 i = 0, n = count(); i < n; ++i) {
        auto* item = new FAttributes;
        at(i)->storeAttributes(*item);
        target.addToSubList(kAttributesKey, item);
    }
    target.remove(kLastIDKey);
    target.setInt(kLastIDKey, lastID);
    return true;
}

bool PUserAttributes::restoreAttributes(FAttributes& source) {
    attributes->removeAll();
    // The sublist is read through a position kept in the source, so it is set back to the start
    // before the loop.
    source.rewindList(kAttributesKey);
    while (FAttributes* item = source.getNextFromSubList(kAttributesKey)) {
        auto* column = new PUserAttribute;
        const bool restored = column->restoreAttributes(*item);
        item->release();
        if (!restored) {
            // This column is not in the array yet, so it has to be released here. Columns restored
            // before it stay in the list, and lastID keeps its value.
            column->release();
            return false;
        }
        attributes->add(column);
    }
    int32 readLast = 0;
    // A source without this key leaves lastID as it was. addAttribute still finds a free ID, since
    // it looks at the columns too.
    if (source.getInt(kLastIDKey, readLast)) lastID = readLast;
    return true;
}
