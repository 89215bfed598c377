// `FAttributes::storeAdditionalAttributes` and `restoreAdditionalAttributes`: the attribute list
// member of another class (by id or by name) as one nested tree entry, and back. The stored tree
// borrows texts and objects from the list, so its owner writes it out before the list changes.

#include "sequencer/foundation/attributes/fattributes.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/archives/fxmlobject.h"
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/containers/cmarray.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr const char8* kIntIdPrefix = "IntID:";

// Four printable characters, least significant byte first, when every byte is one; else the
// "IntID:%u" form, which also keeps ids with zero bytes apart.
void keyOfId(int32 id, char8 (&key)[24]) {
    auto bits = static_cast<uint32>(id);
    bool readable = true;
    for (int32 i = 0; i < 4; i++) {
        uint32 byte = (bits >> (8 * i)) & 0xFF;
        if (byte == 0 || byte >= 128) readable = false;
        key[i] = char8(byte);
    }
    if (readable)
        key[4] = 0;
    else
        std::snprintf(key, sizeof key, "IntID:%u", bits);
}

// The id a stored key stands for; false for a key that names none. A key shorter than four
// characters (never written by the store) takes 0 for the missing bytes.
bool idOfKey(const char8* key, int32& id) {
    if (!key || !key[0]) return false;
    if (std::strstr(key, kIntIdPrefix)) {
        uint64 number = 0;
        if (!ConstString(key).scanUInt64(number, 0, true)) return false;
        id = static_cast<int32>(static_cast<uint32>(number));
        return true;
    }
    uint32 bits = 0;
    for (int32 i = 0; i < 4 && key[i]; i++) bits |= uint32(uint8(key[i])) << (8 * i);
    id = static_cast<int32>(bits);
    return true;
}

bool isStoredCell(const FAttributeValue* cell) {
    return !cell->hasMark(FAttributeValue::kNotStored) && !(cell->getFlags() & FAttributeValue::kPointer);
}

// The object of a stored cell with one reference for the caller: a wrapper read from an archive
// is replaced by its object, made on first request.
CmObject* retainedObjectOf(const FAttributeValue* cell) {
    CmObject* object = cell->getObject();
    if (object && object->isTypeOf("FXmlObject")) object = static_cast<FXmlObject*>(object)->getObject();
    if (object) object->addRef();
    return object;
}

// Puts one cell's value into the new tree under key, borrowing texts and objects.
void storeCell(FAttributes& tree, const char8* key, FAttributeValue* cell, bool keepWidth) {
    constexpr int32 kAppend = FAttributeValue::kCreateAppend;
    switch (cell->getKind()) {
    case FAttributeValue::kInteger:
        tree.setInt(key, cell->getInt(), kAppend);
        break;
    case FAttributeValue::kObject:
        tree.setObject(key, cell->getObject(), false, kAppend);
        break;
    case FAttributeValue::kFloat:
        tree.setFloat(key, cell->getFloat(), kAppend);
        break;
    case FAttributeValue::kString:
        if (keepWidth && !cell->isWide()) {
            if (const char8* text = cell->getString8()) tree.setString8(key, text, false, kAppend);
        } else if (const char16* text = cell->getString16()) {
            tree.setString(key, text, false, kAppend);
        }
        break;
    default:
        break;
    }
}

} // namespace

bool FAttributes::storeAdditionalAttributes(CmOrderedArray* const* list, const char8* name, bool byName) {
    if (!list || !*list || !name) return true;
    const char8* cellClass = byName ? "FStringIDAttribute" : "FIntIDAttribute";
    FAttributes* tree = nullptr;
    for (int32 i = 0; i < (*list)->count(); i++) {
        auto* cell = static_cast<FAttributeValue*>((*list)->at(i));
        // A list of the other shape would be misread; its cells are passed over.
        if (!cell || !isStoredCell(cell) || !cell->isTypeOf(cellClass)) continue;
        if (!tree) {
            tree = new (std::nothrow) FAttributes;
            if (!tree) return true;
        }
        if (byName) {
            storeCell(*tree, static_cast<FStringIDAttribute*>(cell)->getName(), cell, true);
        } else {
            char8 key[24];
            keyOfId(static_cast<FIntIDAttribute*>(cell)->getId(), key);
            storeCell(*tree, key, cell, false);
        }
    }
    if (tree && !setObject(name, tree, true, 0)) tree->release();
    return true;
}

bool FAttributes::restoreAdditionalAttributes(CmOrderedArray** list, const char8* name, bool onlyMissing,
                                              bool byName) {
    FAttributes* tree = getAttributes(name);
    if (!tree || !list) return false;
    // Into an empty list every entry is new: appending skips the lookup for each.
    int32 flags = (!*list || (*list)->count() == 0) && !onlyMissing ? FAttributeValue::kCreateAppend : 0;

    for (int32 i = 0; i < tree->countAttributes(); i++) {
        FStringIDAttribute* cell = tree->entryAt(i);
        const char8* key = cell->getName();
        int32 id = 0;
        if (byName) {
            if (!key || !key[0]) continue;
            if (onlyMissing && findAttributeValue(*list, key)) continue;
        } else {
            if (!idOfKey(key, id)) continue;
            if (onlyMissing && findAttributeById(*list, id)) continue;
        }

        switch (cell->getKind()) {
        case FAttributeValue::kInteger:
            if (byName)
                setAttributeValueInt(list, key, cell->getInt(), flags);
            else
                setAttributeIntById(list, id, cell->getInt(), flags);
            break;
        case FAttributeValue::kObject: {
            CmObject* object = retainedObjectOf(cell);
            if (!object) break;
            // A cell that already holds this object keeps it as it is and would not take the
            // new reference.
            FAttributeValue* current = byName ? static_cast<FAttributeValue*>(findAttributeValue(*list, key))
                                              : findAttributeById(*list, id);
            if (!(flags & FAttributeValue::kCreateAppend) && current && current->getObject() == object) {
                object->release();
                break;
            }
            bool set = byName ? setAttributeValueObject(list, key, object, 1, flags)
                              : setAttributeObjectById(list, id, object, 1, flags);
            if (!set) object->release();
            break;
        }
        case FAttributeValue::kFloat:
            if (byName)
                setAttributeValueFloat(list, key, cell->getFloat(), flags);
            else
                setAttributeFloatById(list, id, cell->getFloat(), flags);
            break;
        case FAttributeValue::kString:
            if (cell->isWide()) {
                const char16* text = cell->getString16();
                if (byName)
                    setAttributeValueString(list, key, text, false, flags);
                else
                    setAttributeStringById(list, id, text, false, flags);
            } else {
                const char8* text = cell->getString8();
                if (byName)
                    setAttributeValueString8(list, key, text, false, flags);
                else
                    setAttributeStringById(list, id, text, false, flags);
            }
            break;
        default:
            break;
        }
    }
    return true;
}
