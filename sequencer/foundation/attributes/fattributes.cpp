/*
 * Keeps named values in entry order and serves as the tree through which objects store and restore
 * their state. Setters go through `cellFor`, which finds or appends a cell; getters look the cell
 * up by name and convert what it holds. Lists, sub-trees and binary blocks are objects inside
 * cells, and each list carries its own read cursor, so reading a list changes state that later
 * reads depend on. Before archiving, `convertObjectsForArchive` swaps live objects for wrappers,
 * which the object getters turn back into objects. One entry container can be shared by several
 * trees, and then a change made through one shows in the others.
 */
#include "sequencer/foundation/attributes/fattributes.h"

#include "sequencer/base/containers/cmbuffer.h"
#include "sequencer/base/objects/cmdelegatingunknown.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/floattoint.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/archives/fxmlobject.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/attributes/fattrlist.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/streams/fmemorystream.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

CMOBJECT_REGISTER(FAttributes, CmObject, 0)
static MetaClass attributesAlias(&FAttributes::metaClass, "Attributes");

namespace {

// The cast picks one of the two bases through which the class reaches `FUnknown`; the same
// function serves the records of both interface ids.
FUnknown* newAttributeStore() {
    auto* tree = new FAttributes;
    return static_cast<IAttributeStore2*>(tree);
}

// Other modules ask the class factory for an attribute store by interface id.
MetaClass storeRecord("", &newAttributeStore, &IAttributeStore::iid, &CmObject::metaClass);
MetaClass store2Record("", &newAttributeStore, &IAttributeStore2::iid, &CmObject::metaClass);

// The class test comes before the cast, so a null object or one of another class gives null. `T`
// and `className` have to name the same class, as the compiler can't check the pair.
template <class T> T* objectAs(CmObject* object, const char8* className) {
    return object && object->isTypeOf(className) ? static_cast<T*>(object) : nullptr;
}

} // namespace

FAttributes* castToFAttributes(FObject* object) {
    return object && object->isTypeOf("FAttributes") ? static_cast<FAttributes*>(object) : nullptr;
}

// Makes an independent tree: cells are cloned in order into a container of its own, unlike
// `shareEntries`, which uses the same container twice. A source that never had entries leaves this
// tree without a container too.
FAttributes::FAttributes(const FAttributes& other) : CmObject(other), IAttributeStore2() {
    if (!other.entries) return;
    entries = new CmArray(0, -1);
    entries->ownership = CmContainer::kOwning;
    for (int32 i = 0; i < other.entries->count(); i++) {
        auto* cell = static_cast<FStringIDAttribute*>(other.entries->at(i));
        if (cell->hasMark(FAttributeValue::kNotCopied)) continue;
        CmObject* copy = cell->clone();
        // The container owns its cells, so a clone it accepts is its to release; one it refuses
        // has to be released here.
        if (copy && !entries->add(copy)) copy->release();
    }
}

FAttributes::~FAttributes() {
    if (entries) entries->release();
}

tresult FAttributes::queryInterface(const TUID& id, void** obj) {
    if (id == IAttributeStore::iid || id == IAttributeStore2::iid) {
        addRef();
        *obj = static_cast<IAttributeStore2*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(id, obj);
}

// Other methods treat a null container as an empty tree, so it is made only on the first write or
// when entries are shared. Null comes back only when the allocation fails.
CmArray* FAttributes::makeEntries() {
    if (!entries) {
        // Doubling: trees read from archives can hold very many entries, and fixed steps would
        // copy the list quadratically often.
        entries = new (std::nothrow) CmArray(0, -1);
        if (entries) entries->ownership = CmContainer::kOwning;
    }
    return entries;
}

// Makes this tree use the source's container itself. The source gets a container first if it has
// none, so that entries added later to either tree are seen by both.
void FAttributes::shareEntries(FAttributes& source) {
    CmArray* list = source.makeEntries();
    if (list == entries || !list) return;
    // The new container is retained before the old one is released and before the pointer moves.
    // Sharing with oneself has already returned above.
    list->addRef();
    if (entries) entries->release();
    entries = list;
}

// Storing a tree into another copies no entries: the target drops its own container and works on
// this one from then on.
bool FAttributes::storeAttributes(FAttributes& target) {
    target.shareEntries(*this);
    return true;
}

// The reverse direction of `storeAttributes`: this tree gives up its entries and joins those of
// the source.
bool FAttributes::restoreAttributes(FAttributes& source) {
    shareEntries(source);
    return true;
}

// A linear search with exact, case-sensitive comparison. Names can occur more than once, and then
// the first cell in entry order wins. The cell is borrowed and lives only as long as its entry.
FStringIDAttribute* FAttributes::find(const char8* name) const {
    if (!entries || !name) return nullptr;
    int32 n = entries->count();
    CmObject* const* all = entries->getEntries();
    for (int32 i = 0; i < n; i++) {
        auto* cell = static_cast<FStringIDAttribute*>(all[i]);
        if (std::strcmp(cell->getName(), name) == 0) return cell;
    }
    return nullptr;
}

FStringIDAttribute* FAttributes::entryAt(int32 index) const {
    return entries ? static_cast<FStringIDAttribute*>(entries->at(index)) : nullptr;
}

// The common first step of the setters. An existing cell is reused with whatever it held and keeps
// its creation flags; `flags` reach only a new cell. Null means a null name or a failed
// allocation, and the setters report that as false.
FStringIDAttribute* FAttributes::cellFor(const char8* name, int32 flags) {
    if (!name) return nullptr;
    // With the append flag the search is skipped, so a second cell of the same name can arise.
    // Setting "a" to 1 and then appending "a" with 2 leaves two cells, and `getInt` still reads 1.
    if (!(flags & FAttributeValue::kCreateAppend))
        if (FStringIDAttribute* existing = find(name)) return existing;
    if (!makeEntries()) return nullptr;
    auto* cell = new (std::nothrow) FStringIDAttribute(name, flags, false);
    if (!cell) return nullptr;
    if (!entries->add(cell)) {
        cell->release();
        return nullptr;
    }
    return cell;
}

// Reads a cell that holds a `CmObject` directly and one that holds an interface through a cast.
// Wrappers are returned as they are; `getObject` is the one that resolves them. The result is
// borrowed.
CmObject* FAttributes::objectOf(const char8* name) const {
    FStringIDAttribute* cell = find(name);
    if (!cell) return nullptr;
    if (cell->isObject()) return cell->getObject();
    if (FUnknown* unknown = cell->getInterface()) return castToCmObject(unknown);
    return nullptr;
}

FAttrList* FAttributes::listOf(const char8* name) const {
    return objectAs<FAttrList>(objectOf(name), "FAttrList");
}

bool FAttributes::setInt(const char8* name, int64 value, int32 flags) {
    FStringIDAttribute* cell = cellFor(name, flags);
    if (cell) cell->setInt(value);
    return cell != nullptr;
}

bool FAttributes::setFloat(const char8* name, double value, int32 flags) {
    FStringIDAttribute* cell = cellFor(name, flags);
    if (cell) cell->setFloat(value);
    return cell != nullptr;
}

// Picks the setter by the width of the text, so the text is stored in the width it came in.
bool FAttributes::setString(const char8* name, const ConstString& text, bool copy, int32 flags) {
    if (text.isWide()) return setString(name, text.text16(), copy, flags);
    return setString8(name, text.text8(), copy, flags);
}

bool FAttributes::setString(const char8* name, const char16* text, bool copy, int32 flags) {
    // A null text removes the entry and still returns false, whereas `setObject` removes on null
    // and returns true.
    if (!text) {
        remove(name);
        return false;
    }
    FStringIDAttribute* cell = cellFor(name, flags);
    // The cell's parameter asks whether to refer to the text, the opposite of `copy`. Without a
    // copy the caller's buffer has to stay valid as long as the cell refers to it.
    if (cell) cell->setString16(text, !copy);
    return cell != nullptr;
}

bool FAttributes::setString8(const char8* name, const char8* text, bool copy, int32 flags) {
    if (!text) {
        remove(name);
        return false;
    }
    FStringIDAttribute* cell = cellFor(name, flags);
    if (cell) cell->setString8(text, !copy);
    return cell != nullptr;
}

// With `owned` the cell takes over the caller's reference, but only when the result is true; on
// false the caller still has it. Without `owned` the cell holds the object weakly.
bool FAttributes::setObject(const char8* name, CmObject* object, bool owned, int32 flags) {
    if (!object) {
        remove(name);
        return true;
    }
    FStringIDAttribute* cell = cellFor(name, flags);
    if (!cell) return false;
    cell->setObject(object, owned ? FAttributeValue::kOwned : 0);
    return true;
}

// Null leaves an entry of that name in place, where `setObject` would remove it.
bool FAttributes::setObjectIfNotNull(const char8* name, CmObject* object, bool owned, int32 flags) {
    if (!object) return true;
    return setObject(name, object, owned, flags);
}

// With `copy` the bytes go into a buffer of their own. Without it the block only refers to `data`,
// which has to stay valid until it is no longer read or `convertObjectsForArchive` has copied it.
bool FAttributes::setBinary(const char8* name, const void* data, uint32 size, bool copy, int32 flags) {
    CmObject* block = copy ? static_cast<CmObject*>(new CmBuffer(data, size))
                           : static_cast<CmObject*>(new FAttrBuffer(data, size));
    if (!setObject(name, block, true, flags)) {
        block->release();
        return false;
    }
    return true;
}

// The object writes itself into a fresh tree, which then becomes the entry. The entry is set last,
// so an object that refuses to store itself leaves the old entry untouched.
bool FAttributes::storeObject(const char8* name, CmObject* object) {
    if (!object) return false;
    auto* tree = new FAttributes;
    if (!object->storeAttributes(*tree)) {
        tree->release();
        return false;
    }
    return setObject(name, tree, true);
}

namespace {

// The entry's list of type T, or a new empty one that replaces the entry's value.
template <class T>
T* listForAppend(FAttributes& tree, FStringIDAttribute* cell, const char8* className, T* fresh) {
    (void)tree;
    CmObject* held = cell->isObject() ? cell->getObject() : nullptr;
    // Only the exact class counts, not a derived one. Any other value in the cell, such as a plain
    // integer, is replaced by `fresh`; when the held list is used, `fresh` isn't needed and is
    // deleted here.
    if (held && held->isTypeOf(className, false)) {
        delete fresh;
        return static_cast<T*>(held);
    }
    cell->setObject(fresh, FAttributeValue::kOwned);
    return fresh;
}

} // namespace

// Appends to the list under the name and starts one if there is none. A cell that held something
// else loses it.
bool FAttributes::addToIntList(const char8* name, int64 value) {
    FStringIDAttribute* cell = cellFor(name, 0);
    if (!cell) return false;
    listForAppend(*this, cell, "FIntList", new FIntList)->items.push_back(value);
    return true;
}

bool FAttributes::addToFloatList(const char8* name, double value) {
    FStringIDAttribute* cell = cellFor(name, 0);
    if (!cell) return false;
    listForAppend(*this, cell, "FFloatList", new FFloatList)->items.push_back(value);
    return true;
}

bool FAttributes::addToStringList(const char8* name, const char16* text, bool copy) {
    if (!text || !name) return false;
    auto* existing = objectAs<FStringList>(find(name) ? find(name)->getObject() : nullptr, "FStringList");
    // A list holds either copies or references, never both, because one `owned` mark speaks for
    // all its strings. The test comes before `cellFor`, so a refused call doesn't leave a new
    // empty cell behind.
    if (existing && existing->owned != copy) return false;
    FStringIDAttribute* cell = cellFor(name, 0);
    if (!cell) return false;
    auto* fresh = new FStringList;
    fresh->owned = copy;
    return listForAppend(*this, cell, "FStringList", fresh)->add(text, copy, false);
}

bool FAttributes::addToStringList(const char8* name, const char8* text) {
    if (!text || !name) return false;
    auto* existing = objectAs<FStringList>(find(name) ? find(name)->getObject() : nullptr, "FStringList");
    // The widened text below lives only until this method returns, so it has to be copied, and a
    // list that merely refers to its strings can't take it.
    if (existing && !existing->owned) return false;
    FStringIDAttribute* cell = cellFor(name, 0);
    if (!cell) return false;
    auto* fresh = new FStringList;
    fresh->owned = true;
    String wide(text);
    return listForAppend(*this, cell, "FStringList", fresh)->add(wide.text16(), true, true);
}

// On success a list with `owned` takes over the caller's reference; on false the reference stays
// with the caller, who has to release it.
bool FAttributes::addToObjectList(const char8* name, CmObject* object, bool owned) {
    if (!name) return false;
    auto* existing = objectAs<FObjectList>(find(name) ? find(name)->getObject() : nullptr, "FObjectList");
    // A sub-list also passes the test for an object list, so it is ruled out by its exact class.
    // It counts as no list here and is replaced by a new one.
    if (existing && existing->isTypeOf("FSubList", false)) existing = nullptr;
    // Ownership is a property of the whole container, so owned and unowned objects can't share a
    // list.
    if (existing && (existing->items->ownership == CmContainer::kOwning) != owned) return false;
    if (!object) return false;
    FStringIDAttribute* cell = cellFor(name, 0);
    if (!cell) return false;
    FObjectList* list = existing;
    if (!list) {
        list = new FObjectList(owned ? CmContainer::kOwning : CmContainer::kNotOwning);
        cell->setObject(list, FAttributeValue::kOwned);
    }
    return list->items->add(object);
}

// The list takes over the caller's reference to the tree when this succeeds;
// `storeObjectToSubList` and `queue` release the tree themselves when it doesn't.
bool FAttributes::addToSubList(const char8* name, FAttributes* tree) {
    if (!tree || !name) return false;
    FStringIDAttribute* cell = cellFor(name, 0);
    if (!cell) return false;
    return listForAppend(*this, cell, "FSubList", new FSubList)->items->add(tree);
}

bool FAttributes::storeObjectToSubList(const char8* name, CmObject* object, bool convert) {
    if (!object) return false;
    auto* tree = new FAttributes;
    // The tree is converted before it joins the list, with a table of its own, so an object found
    // in two trees of the list is wrapped once in each.
    if (!object->storeAttributes(*tree) || (convert && !tree->convertObjectsForArchive())) {
        tree->release();
        return false;
    }
    if (!addToSubList(name, tree)) {
        tree->release();
        return false;
    }
    return true;
}

namespace {

// The number a cell holds, as int64 or double: integer and float cells convert (a float into an
// integer through floatToInt64), a string cell is scanned and leaves out alone when it holds no
// number.
template <class Number> bool numberInCell(FStringIDAttribute* cell, Number& out) {
    if (!cell) return false;
    if (cell->isInteger()) {
        out = Number(cell->getIntRaw());
        return true;
    }
    if (cell->isFloat()) {
        // The choice is made at compile time: an integer target goes through `floatToInt64`, a
        // double takes the value unchanged.
        if constexpr (std::is_integral_v<Number>)
            out = floatToInt64(cell->getFloatRaw());
        else
            out = cell->getFloatRaw();
        return true;
    }
    if (cell->isString()) {
        Number value = 0;
        bool found;
        if constexpr (std::is_integral_v<Number>)
            found = cell->textView().scanInt64(value, 0, true);
        else
            found = cell->textView().scanFloat(value, 0, true);
        if (found) out = value;
        return found;
    }
    return false;
}

// The narrower overloads read the wide value and cast it; out is left alone when there is none.
template <class Wide, class Narrow, class Read> bool readNarrowed(Narrow& out, Read read) {
    Wide value = 0;
    if (!read(value)) return false;
    // A plain cast without a range check: a stored 300 read as `uint8` gives 44, and the call
    // still returns true.
    out = static_cast<Narrow>(value);
    return true;
}

} // namespace

bool FAttributes::getInt(const char8* name, int64& out) const {
    return numberInCell(find(name), out);
}

#define FATTRIBUTES_GET_INT(Type)                                                                            \
    bool FAttributes::getInt(const char8* name, Type& out) const {                                           \
        return readNarrowed<int64>(out, [&](int64& value) { return getInt(name, value); });                  \
    }
FATTRIBUTES_GET_INT(int32)
FATTRIBUTES_GET_INT(uint32)
FATTRIBUTES_GET_INT(int16)
FATTRIBUTES_GET_INT(uint16)
FATTRIBUTES_GET_INT(int8)
FATTRIBUTES_GET_INT(uint8)
#undef FATTRIBUTES_GET_INT

bool FAttributes::getBool(const char8* name, bool& out) const {
    int64 value = 0;
    if (!getInt(name, value)) return false;
    // Only numbers above zero are true, so a stored -1 reads as false.
    out = value > 0;
    return true;
}

// Gives 0 for a missing name and for a value that isn't a number; `getInt` tells these from a
// stored 0.
int64 FAttributes::getIntValue(const char8* name) const {
    int64 value = 0;
    return getInt(name, value) ? value : 0;
}

bool FAttributes::getFloat(const char8* name, double& out) const {
    return numberInCell(find(name), out);
}

bool FAttributes::getFloat(const char8* name, float& out) const {
    return readNarrowed<double>(out, [&](double& value) { return getFloat(name, value); });
}

double FAttributes::getFloatValue(const char8* name) const {
    double value = 0;
    return getFloat(name, value) ? value : 0;
}

// Accepts string cells only, so a number isn't turned into text, and `out` is left alone on false.
bool FAttributes::getString(const char8* name, String& out) const {
    FStringIDAttribute* cell = find(name);
    if (!cell || !cell->isString()) return false;
    out.assign(cell->textView());
    return true;
}

// The pointer belongs to the cell, so it must not be freed or kept beyond the next change or
// removal of the entry.
const char16* FAttributes::getString(const char8* name) {
    FStringIDAttribute* cell = find(name);
    return cell ? cell->getString16() : nullptr;
}

const char8* FAttributes::getString8(const char8* name) {
    FStringIDAttribute* cell = find(name);
    return cell ? cell->getString8() : nullptr;
}

namespace {

// The object a wrapper stands for, made on demand and type-tested before it is restored.
CmObject* resolveObject(CmObject* object, const char8* className) {
    // An instance makes its object itself; a reference first leads to its instance, and one
    // without an instance gives null. Any other object is used as it is. `className` is passed
    // along so that the instance knows which class is wanted.
    if (!object) return nullptr;
    if (object->isTypeOf("FXmlInstance"))
        object = static_cast<FXmlInstance*>(object)->makeObject(className);
    else if (object->isTypeOf("FXmlReference")) {
        FXmlInstance* instance = static_cast<FXmlReference*>(object)->getInstance();
        object = instance ? instance->makeObject(className) : nullptr;
    }
    if (!object || (className && !object->isTypeOf(className, true))) return nullptr;
    // A container or association still restoring that got itself back (directly or through
    // other holders) would keep itself alive for ever.
    if (FXmlInstance::wouldHoldItself(object)) return nullptr;
    // The added reference belongs to the caller, for an object stored directly as well as for one
    // made from a wrapper.
    object->addRef();
    return object;
}

// The index under a list's read cursor, moving the cursor past it; at the end of the list the
// cursor goes back to the first item and there is none.
bool advanceListCursor(FAttrList& list, int32& index) {
    // With two items and the cursor at 0, the calls give 0, then 1, then false with the cursor
    // back at 0, so the call after that starts the list again. An empty list gives false at once.
    if (list.cursor < 0 || list.cursor >= list.count()) {
        list.cursor = 0;
        return false;
    }
    index = list.cursor++;
    return true;
}

} // namespace

// Unlike `getAttributes`, this returns a reference the caller has to release.
CmObject* FAttributes::getObject(const char8* name, const char8* className) {
    return resolveObject(objectOf(name), className);
}

// The tree is borrowed from its entry, so callers that keep it have to retain it.
FAttributes* FAttributes::getAttributes(const char8* name) const {
    return castToFAttributes(objectOf(name));
}

// For an entry that holds a wrapper, this gives the stored tree without making the object.
FAttributes* FAttributes::getObjectAttributes(const char8* name) const {
    auto* wrapper = objectAs<FXmlObject>(objectOf(name), "FXmlObject");
    return wrapper ? wrapper->getAttributes() : nullptr;
}

// The target restores from the tree in the entry itself, not from a copy. False means no tree
// under that name, no target, or a target that refused.
bool FAttributes::restoreObject(const char8* name, CmObject* target) {
    FAttributes* tree = getAttributes(name);
    return tree && target && target->restoreAttributes(*tree);
}

// The cursor is kept in the list, not in the caller, so two readers of the same name advance each
// other. Call `rewindList` first to be sure of starting at the front.
bool FAttributes::getNextFromIntList(const char8* name, int64& out) {
    auto* list = objectAs<FIntList>(listOf(name), "FIntList");
    if (!list) return false;
    int32 index = 0;
    if (!advanceListCursor(*list, index)) return false;
    out = list->items[size_t(index)];
    return true;
}

bool FAttributes::getNextFromIntList(const char8* name, int32& out) {
    return readNarrowed<int64>(out, [&](int64& value) { return getNextFromIntList(name, value); });
}

bool FAttributes::getNextFromIntList(const char8* name, int16& out) {
    return readNarrowed<int64>(out, [&](int64& value) { return getNextFromIntList(name, value); });
}

bool FAttributes::getNextFromFloatList(const char8* name, double& out) {
    auto* list = objectAs<FFloatList>(listOf(name), "FFloatList");
    if (!list) return false;
    int32 index = 0;
    if (!advanceListCursor(*list, index)) return false;
    out = list->items[size_t(index)];
    return true;
}

bool FAttributes::getNextFromStringList(const char8* name, String& out) {
    auto* list = objectAs<FStringList>(listOf(name), "FStringList");
    if (!list) return false;
    int32 index = 0;
    if (!advanceListCursor(*list, index)) return false;
    out.assign(list->items[size_t(index)]);
    return true;
}

// Null isn't a sure sign of the end: an item that can't be resolved or has the wrong class also
// gives null, but the cursor has already moved past it. `getListCount` gives the number of items
// for a loop that must reach them all.
CmObject* FAttributes::getNextFromObjectList(const char8* name, const char8* className) {
    auto* list = objectAs<FObjectList>(listOf(name), "FObjectList");
    if (!list) return nullptr;
    int32 index = 0;
    if (!advanceListCursor(*list, index)) return nullptr;
    return resolveObject(list->items->at(index), className);
}

// The tree comes with a reference for the caller, in contrast to `getAttributes`.
FAttributes* FAttributes::getNextFromSubList(const char8* name) {
    auto* list = objectAs<FSubList>(listOf(name), "FSubList");
    if (!list) return nullptr;
    int32 index = 0;
    if (!advanceListCursor(*list, index)) return nullptr;
    FAttributes* tree = list->treeAt(index);
    if (tree) tree->addRef();
    return tree;
}

bool FAttributes::restoreNextFromSubList(const char8* name, CmObject* target) {
    FAttributes* tree = getNextFromSubList(name);
    if (!tree) return false;
    // The item is used up even if there is no target or the target refuses, since the cursor moved
    // when the tree was fetched.
    bool done = target && target->restoreAttributes(*tree);
    tree->release();
    return done;
}

// Finds the first wrapper of the class, or the first wrapper at all when `className` is null. The
// search starts at the front whatever the cursor says, so repeating the call gives the same tree,
// which is borrowed.
FAttributes* FAttributes::getInstanceAttributes(const char8* name, const char8* className) {
    auto* list = objectAs<FObjectList>(listOf(name), "FObjectList");
    if (!list) return nullptr;
    for (int32 i = 0; i < list->count(); i++) {
        auto* wrapper = objectAs<FXmlObject>(list->items->at(i), "FXmlObject");
        if (wrapper && (!className || wrapper->isClass(className))) {
            // The cursor is left behind the match: after a hit at index 2, the next
            // `getNextFromObjectList` reads index 3.
            list->cursor = i + 1;
            return wrapper->getAttributes();
        }
    }
    list->cursor = 0;
    return nullptr;
}

// A missing name, an entry that isn't a list and an empty list all give 0.
int32 FAttributes::getListCount(const char8* name) const {
    FAttrList* list = listOf(name);
    return list ? list->count() : 0;
}

bool FAttributes::rewindList(const char8* name) {
    FAttrList* list = listOf(name);
    if (!list) return false;
    list->cursor = 0;
    return true;
}

// Resets the cursors of the whole tree, going down into direct sub-trees and the trees of
// sub-lists, so that a tree read once can be read again from the start. Wrappers in object lists
// are not entered.
void FAttributes::rewindLists() {
    for (int32 i = 0; i < countAttributes(); i++) {
        FStringIDAttribute* cell = entryAt(i);
        CmObject* object = cell->getObject();
        if (!object) continue;
        if (auto* list = objectAs<FAttrList>(object, "FAttrList")) {
            list->cursor = 0;
            if (auto* trees = objectAs<FSubList>(object, "FSubList"))
                for (int32 t = 0; t < trees->count(); t++)
                    if (FAttributes* tree = trees->treeAt(t)) tree->rewindLists();
        } else if (FAttributes* tree = castToFAttributes(object)) {
            tree->rewindLists();
        }
    }
}

bool FAttributes::getBinary(const char8* name, void* dest, uint32 size) const {
    const void* data = nullptr;
    uint32 available = 0;
    // Nothing is copied when the block is shorter than asked for. A longer one gives its first
    // `size` bytes, so 4 bytes can be read from a block of 8.
    if (!dest || !binaryContentOf(objectOf(name), data, available) || available < size) return false;
    if (size) std::memcpy(dest, data, size);
    return true;
}

const void* FAttributes::getBinaryData(const char8* name) const {
    const void* data = nullptr;
    uint32 size = 0;
    return binaryContentOf(objectOf(name), data, size) ? data : nullptr;
}

// 0 stands both for an empty block and for an entry that is missing or not binary.
uint32 FAttributes::getBinarySize(const char8* name) {
    const void* data = nullptr;
    uint32 size = 0;
    return binaryContentOf(objectOf(name), data, size) ? size : 0;
}

bool FAttributes::contains(const char8* name) const {
    return find(name) != nullptr;
}

// Removes only the first cell of the name; a later one added with the append flag then becomes the
// one that `find` returns.
bool FAttributes::remove(const char8* name) {
    if (!entries || !name) return false;
    for (int32 i = 0; i < entries->count(); i++)
        if (std::strcmp(entryAt(i)->getName(), name) == 0) return entries->removeAtIndex(i);
    return false;
}

// The caller's reference is used up in every case: the container takes it, or the entry is
// released here.
bool FAttributes::addEntry(FStringIDAttribute* entry) {
    if (!entry) return false;
    const char8* name = entry->getName();
    CmArray* list = name ? makeEntries() : nullptr;
    if (!list) {
        entry->release();
        return false;
    }
    // The old cell goes first and the new one is appended, so replacing an entry moves it to the
    // end of the order.
    remove(name);
    if (!list->add(entry)) {
        entry->release();
        return false;
    }
    return true;
}

// Empties the container but keeps it, so trees that share it become empty as well.
bool FAttributes::removeAll() {
    if (entries) entries->removeAll();
    return true;
}

int32 FAttributes::countAttributes() {
    return entries ? entries->count() : 0;
}

const char8* FAttributes::getAttributeID(int32 index) {
    FStringIDAttribute* cell = entryAt(index);
    return cell ? cell->getName() : nullptr;
}

namespace {

// A number or string cell's value; out is left alone for an object or empty cell.
bool plainValueOf(FStringIDAttribute& cell, FTaggedValue& out) {
    if (cell.isInteger()) {
        out = FTaggedValue(cell.getIntRaw());
    } else if (cell.isFloat()) {
        out = FTaggedValue(cell.getFloatRaw());
    } else if (cell.isString()) {
        if (cell.isWide())
            out = FTaggedValue(cell.getString16());
        else
            out = FTaggedValue(cell.getString8());
    } else {
        return false;
    }
    return true;
}

// Accepts a tree and a wrapper that has one, so the path search can pass through both alike. The
// result is borrowed.
FAttributes* subTreeOf(CmObject* object) {
    if (FAttributes* tree = castToFAttributes(object)) return tree;
    if (auto* wrapper = objectAs<FXmlObject>(object, "FXmlObject")) return wrapper->getAttributes();
    return nullptr;
}

// The depth-first walk of findAttributes and findValue.
struct PathSearch {
    // The path's first step (before the first '|') and what follows it.
    explicit PathSearch(const char8* path) {
        // Only the first bar divides the path: "A|B" gives the head "A" and the rest "B". Without
        // a bar the rest is the whole path, so a match on the head changes nothing about what is
        // looked for.
        const char8* bar = std::strchr(path, '|');
        head.assign(path, bar ? int32(bar - path) : -1);
        rest.assign(bar ? bar + 1 : path);
    }

    String head;
    String rest;
    // Decides what the walk looks for: null for a sub-tree, set for a number or string that is
    // written here.
    FTaggedValue* value = nullptr;

    // `current` is the name wanted at this level. `found` is shared by all levels, because a value
    // search returns null even after a hit and needs another way to stop the loops above it.
    FAttributes* search(FAttributes& tree, const char8* current, bool& found) {
        for (int32 i = 0; i < tree.countAttributes() && !found; i++) {
            FStringIDAttribute* cell = tree.entryAt(i);
            const char8* name = cell->getName();
            if (!cell->isObject()) {
                if (value && std::strcmp(name, current) == 0) {
                    fill(*cell);
                    found = true;
                }
                continue;
            }
            CmObject* object = cell->getObject();
            FAttributes* sub = subTreeOf(object);
            // The match is tested before going down, so an outer tree wins over one of the same
            // name inside it.
            if (!value && sub && std::strcmp(name, current) == 0) {
                found = true;
                return sub;
            }
            // For "A|B" the walk starts out looking for an entry called "A|B". On reaching "A" it
            // looks for "B" instead, and takes that name along into the sub-tree.
            if (std::strcmp(name, head.text8()) == 0) current = rest.text8();
            // Sub-trees are entered whether or not their own name matched, so a path of one step
            // finds its name at any depth.
            if (sub) {
                if (FAttributes* result = search(*sub, current, found)) return result;
            } else if (auto* trees = objectAs<FSubList>(object, "FSubList")) {
                for (int32 t = 0; t < trees->count() && !found; t++) {
                    FAttributes* each = trees->treeAt(t);
                    if (!each) continue;
                    each->addRef();
                    FAttributes* result = search(*each, current, found);
                    each->release();
                    if (result) return result;
                }
                // The walk leaves the lists it has gone through with their cursors at the front,
                // so a reader that was halfway through one starts over.
                trees->cursor = 0;
            } else if (auto* list = objectAs<FObjectList>(object, "FObjectList")) {
                for (int32 t = 0; t < list->count() && !found; t++) {
                    FAttributes* each = subTreeOf(objectAs<FXmlObject>(list->items->at(t), "FXmlObject"));
                    // The first item without a tree ends the walk of this list.
                    if (!each) break;
                    if (FAttributes* result = search(*each, current, found)) return result;
                }
                list->cursor = 0;
            }
        }
        return nullptr;
    }

    void fill(FStringIDAttribute& cell) { plainValueOf(cell, *value); }
};

} // namespace

// The result is borrowed from the entry or list that holds it; null means a null path or no match.
FAttributes* FAttributes::findAttributes(const char8* path) {
    if (!path) return nullptr;
    PathSearch search(path);
    bool found = false;
    return search.search(*this, path, found);
}

// Only cells without an object can match here; object cells just lead further down. If nothing
// matches, `out` keeps its value.
bool FAttributes::findValue(const char8* path, FTaggedValue& out) {
    if (!path) return false;
    PathSearch search(path);
    search.value = &out;
    bool found = false;
    search.search(*this, path, found);
    return found;
}

// Walks a tree for convertObjectsForArchive with one table of the wrappers made so far, keyed by
// the address of the object each stands for.
class FAttributesConverter {
public:
    // Cells are changed in place as the walk goes, so the cells before a refusal stay converted
    // when the result is false.
    bool convert(FAttributes& tree) {
        for (int32 i = 0; i < tree.countAttributes(); i++) {
            FStringIDAttribute* cell = tree.entryAt(i);
            // Setting the text again with `false` for the reference makes the cell hold a copy, so
            // the tree no longer depends on the buffer of whoever stored it.
            if (cell->isString() && (cell->getFlags() & FAttributeValue::kShared)) {
                if (cell->isWide())
                    cell->setString16(cell->getString16(), false);
                else
                    cell->setString8(cell->getString8(), false);
                continue;
            }
            if (!cell->isObject()) continue;
            CmObject* object = cell->getObject();
            if (!object) continue;
            if (object->isTypeOf("FAttrList")) {
                if (static_cast<FAttrList*>(object)->count() < 1) continue;
                if (object->isTypeOf("FSubList")) {
                    auto* trees = static_cast<FSubList*>(object);
                    for (int32 t = 0; t < trees->count(); t++)
                        if (FAttributes* each = trees->treeAt(t)) convert(*each);
                } else if (object->isTypeOf("FObjectList")) {
                    auto* list = static_cast<FObjectList*>(object);
                    // The wrappers are gathered in a separate list that enters the cell only once
                    // all items are done. If an object refuses, that list is released and the cell
                    // keeps the old one.
                    auto* converted = new FObjectList(CmContainer::kOwning);
                    for (int32 t = 0; t < list->count(); t++) {
                        CmObject* item = list->items->at(t);
                        CmObject* wrapper = item;
                        // An item that is already a wrapper is kept, but the new list owns its
                        // items, so it needs a reference of its own.
                        if (item->isTypeOf("FXmlObject"))
                            item->addRef();
                        else
                            wrapper = convertOne(item);
                        if (!wrapper) {
                            converted->release();
                            return false;
                        }
                        converted->items->add(wrapper);
                    }
                    cell->setObject(converted, FAttributeValue::kOwned);
                } else if (object->isTypeOf("FStringList")) {
                    static_cast<FStringList*>(object)->makeOwned();
                }
            } else if (object->isTypeOf("FAttrBuffer")) {
                auto* buffer = static_cast<FAttrBuffer*>(object);
                // The block only refers to the caller's bytes, so they are copied into a stream.
                auto* copy = new FMemoryStream;
                copy->writeRaw(buffer->data, buffer->size);
                // Writing leaves the position at the end; the reader has to start at the first
                // byte.
                copy->rewind();
                cell->setObject(copy, FAttributeValue::kOwned);
            } else if (object->isTypeOf("CmBuffer") || object->isTypeOf("FMemoryStream")) {
                cell->makeShared();
            } else if (FAttributes* sub = castToFAttributes(object)) {
                if (!convert(*sub)) return false;
            } else if (object->isTypeOf("FXmlObject")) {
                // Already in the form an archive needs, so converting a tree twice doesn't wrap
                // its wrappers again.
                continue;
            } else {
                CmObject* wrapper = convertOne(object);
                if (!wrapper) return false;
                cell->setObject(wrapper, FAttributeValue::kOwned);
            }
        }
        return true;
    }

private:
    // A new wrapper with one reference, or null when the object refuses to store itself.
    CmObject* convertOne(CmObject* object) {
        // The first meeting with an object gives an instance with its stored tree, each later one
        // a reference to that instance. An object held under "a" and "b" is thus stored once,
        // under "a", and "b" only points to it.
        auto known = instances.find(object);
        if (known != instances.end()) {
            // A path back to an object whose tree is still being converted lies inside that
            // tree: held strongly, the instance would hold itself and never be freed.
            auto* reference = new FXmlReference(known->second);
            if (converting.count(object)) reference->makeWeak();
            return reference;
        }
        auto* tree = new FAttributes;
        // The object fills the tree with live objects; they are wrapped further down, when the
        // tree itself is converted.
        if (!object->storeAttributes(*tree)) {
            tree->release();
            return nullptr;
        }
        const MetaClass* meta = object->getMetaClass();
        const char8* className = meta ? meta->getClassName() : object->getClassName();
        // The instance takes over the tree, which is why only the instance is released on failure
        // below. The object's address goes along as a number, matching the key of the table.
        auto* instance = new FXmlInstance(uint64(reinterpret_cast<uintptr_t>(object)), className, tree);
        // Registered before its own tree is converted, so a path back to the object becomes a
        // reference.
        instances[object] = instance;
        converting.insert(object);
        // Suppose X stores Y and Y stores X. Converting X's tree makes an instance for Y, and in
        // Y's tree X is already in the table and still being converted, so it becomes a weak
        // reference and the recursion ends.
        bool done = convert(*tree);
        converting.erase(object);
        if (!done) {
            // The table holds no reference of its own, so the entry has to go before the instance
            // is released, or a later lookup would find a dead pointer.
            instances.erase(object);
            instance->release();
            return nullptr;
        }
        return instance;
    }

    // Plain pointers without references: the instances are owned by the cells and lists they are
    // placed in, and the table is valid only during one walk.
    std::unordered_map<const CmObject*, FXmlInstance*> instances;
    // The objects whose trees are being converted, outermost first.
    std::unordered_set<const CmObject*> converting;
};

// The table lasts for one call, so references only ever lead to instances made in the same
// conversion.
bool FAttributes::convertObjectsForArchive() {
    FAttributesConverter converter;
    return converter.convert(*this);
}

// Translates a tagged value into the matching setter, with 0 for success and 1 for failure. Texts
// are copied. A null text removes the entry and reports 1, while a null object reports 1 and
// changes nothing.
tresult FAttributes::set(const char8* id, const FTaggedValue& value) {
    auto& mutableValue = const_cast<FTaggedValue&>(value);
    switch (value.getKind()) {
    case FTaggedValue::kInteger:
        return setInt(id, value.value.intValue) ? 0 : 1;
    case FTaggedValue::kFloat:
        return setFloat(id, value.value.floatValue) ? 0 : 1;
    case FTaggedValue::kString8:
        return setString8(id, value.value.string8, true) ? 0 : 1;
    case FTaggedValue::kString16:
        return setString(id, value.value.string16, true) ? 0 : 1;
    case FTaggedValue::kObject: {
        FUnknown* unknown = value.value.object;
        if (!unknown) return 1;
        if (CmObject* object = castToCmObject(unknown)) {
            bool owned = value.isOwned();
            // The cell takes over the reference the value owned, so the mark is cleared although
            // the value is const; otherwise the same reference would be released twice.
            if (owned) mutableValue.type = int16(mutableValue.type & ~FTaggedValue::kOwned);
            return setObject(id, object, owned) ? 0 : 1;
        }
        // An object from outside the class system can't sit in a cell as it is, so a wrapper that
        // the cell owns stands in for it.
        return setObject(id, new CmDelegatingUnknown(unknown), true) ? 0 : 1;
    }
    default:
        return 1;
    }
}

// Appends to the list under the id, where `set` replaces the value. The kind of the value picks
// the kind of list, so a value of another kind than the list there starts a new list or is
// refused.
tresult FAttributes::queue(const char8* id, const FTaggedValue& value) {
    auto& mutableValue = const_cast<FTaggedValue&>(value);
    switch (value.getKind()) {
    case FTaggedValue::kInteger:
        return addToIntList(id, value.value.intValue) ? 0 : 1;
    case FTaggedValue::kFloat:
        return addToFloatList(id, value.value.floatValue) ? 0 : 1;
    case FTaggedValue::kString8:
        return addToStringList(id, value.value.string8) ? 0 : 1;
    case FTaggedValue::kString16:
        return addToStringList(id, value.value.string16, true) ? 0 : 1;
    case FTaggedValue::kObject: {
        CmObject* object = castToCmObject(value.value.object);
        if (!object) return 1;
        bool owned = value.isOwned();
        mutableValue.type = int16(mutableValue.type & ~FTaggedValue::kOwned);
        // The list always owns its items. A value that owned its reference gives it up, and for
        // one that didn't a reference is added, so from here on there is exactly one to hand over
        // or to release on failure.
        if (!owned) object->addRef();
        bool done = castToFAttributes(object) ? addToSubList(id, static_cast<FAttributes*>(object))
                                              : addToObjectList(id, object, true);
        if (!done) object->release();
        return done ? 0 : 1;
    }
    default:
        return 1;
    }
}

tresult FAttributes::setBinaryData(const char8* id, const void* data, uint32 size, bool copy) {
    setBinary(id, data, size, copy);
    return 0;
}

// A missing id leaves `out` as it was; for an id that exists, `out` is cleared first, even if
// nothing can be returned.
tresult FAttributes::get(const char8* id, FTaggedValue& out) {
    FStringIDAttribute* cell = find(id);
    if (!cell) return 1;
    out.clear();
    if (plainValueOf(*cell, out)) return 0;
    if (!cell->isObject()) return 1;
    CmObject* object = cell->getObject();
    if (object && object->isTypeOf("FXmlObject")) object = static_cast<FXmlObject*>(object)->getObject();
    if (!object) return 1;
    // The object is lent without the owned mark: no reference is added, so it is good only while
    // something else keeps it alive.
    out.type = FTaggedValue::kObject;
    out.value.object = object;
    return 0;
}

// Reads the next item of whichever list the id holds. At the end it returns 1 and the list starts
// again with the next call, as with the typed getters.
tresult FAttributes::unqueue(const char8* id, FTaggedValue& out) {
    FAttrList* list = listOf(id);
    if (!list) return 1;
    out.clear();
    if (list->isTypeOf("FIntList")) {
        int64 value = 0;
        if (!getNextFromIntList(id, value)) return 1;
        out = FTaggedValue(value);
    } else if (list->isTypeOf("FFloatList")) {
        double value = 0;
        if (!getNextFromFloatList(id, value)) return 1;
        out = FTaggedValue(value);
    } else if (list->isTypeOf("FSubList")) {
        // Sub-lists are tested before object lists, because they would pass that test as well. The
        // reference from the getter goes to the receiver, and the owned mark says so.
        FAttributes* tree = getNextFromSubList(id);
        if (!tree) return 1;
        out.type = FTaggedValue::kObject | FTaggedValue::kOwned;
        out.value.object = static_cast<FObject*>(tree);
    } else if (list->isTypeOf("FStringList")) {
        auto* strings = static_cast<FStringList*>(list);
        int32 index = 0;
        if (!advanceListCursor(*strings, index)) return 1;
        out = FTaggedValue(strings->at(index));
    } else if (list->isTypeOf("FObjectList")) {
        CmObject* object = getNextFromObjectList(id);
        if (!object) return 1;
        if (object->isTypeOf("CmString")) {
            String& text = static_cast<CmString*>(object)->getString();
            // The width is read before the buffer leaves the string, since it decides which kind
            // the result gets.
            bool wide = text.isWide();
            void* buffer = text.pass();
            object->release();
            // A string without a buffer yields a zeroed single character of its width, so the
            // receiver gets an empty text it can free instead of a null pointer.
            if (!buffer) buffer = std::calloc(1, wide ? sizeof(char16) : 1);
            out.type =
                int16((wide ? FTaggedValue::kString16 : FTaggedValue::kString8) | FTaggedValue::kOwned);
            if (wide)
                out.value.string16 = static_cast<const char16*>(buffer);
            else
                out.value.string8 = static_cast<const char8*>(buffer);
        } else {
            // `getNextFromObjectList` added a reference, which passes to the receiver together
            // with the owned mark.
            out.type = FTaggedValue::kObject | FTaggedValue::kOwned;
            out.value.object = static_cast<FObject*>(object);
        }
    } else {
        return 1;
    }
    return 0;
}
