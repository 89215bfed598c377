#include "sequencer/foundation/attributes/fattrlist.h"

#include "sequencer/base/containers/cmbuffer.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/streams/fmemorystream.h"

#include <cstring>

namespace {

char16* copyAttrText(const char16* text) {
    size_t n = 0;
    while (text[n]) n++;
    auto* copy = new char16[n + 1];
    std::memcpy(copy, text, (n + 1) * sizeof(char16));
    return copy;
}

} // namespace

FStringList::FStringList(const FStringList& other) : FAttrList(other), owned(true) {
    cursor = 0;
    items.reserve(other.items.size());
    for (char16* item : other.items) items.push_back(copyAttrText(item));
}

FStringList::~FStringList() {
    if (owned)
        for (char16* item : items) delete[] item;
}

bool FStringList::add(const char16* text, bool copy, bool takeOwnership) {
    if (!text) return false;
    items.push_back(copy ? copyAttrText(text) : const_cast<char16*>(text));
    if (takeOwnership) owned = true;
    return true;
}

void FStringList::makeOwned() {
    if (owned) return;
    for (char16*& item : items) item = copyAttrText(item);
    owned = true;
}

FObjectList::FObjectList(int16 ownership) : items(new CmArray(0, 10)) {
    items->ownership = ownership;
}

FObjectList::FObjectList(const FObjectList& other) : FAttrList(other), items(new CmArray(*other.items)) {}

FObjectList::~FObjectList() {
    items->release();
}

int32 FObjectList::count() const {
    return items->count();
}

FAttributes* FSubList::treeAt(int32 index) const {
    return castToFAttributes(items->at(index));
}

bool binaryContentOf(CmObject* object, const void*& data, uint32& size) {
    if (!object) return false;
    if (object->isTypeOf("CmBuffer")) {
        data = static_cast<CmBuffer*>(object)->getMemory();
        size = static_cast<CmBuffer*>(object)->getSize();
    } else if (object->isTypeOf("FAttrBuffer")) {
        data = static_cast<FAttrBuffer*>(object)->data;
        size = static_cast<FAttrBuffer*>(object)->size;
    } else if (object->isTypeOf("FMemoryStream")) {
        data = static_cast<FMemoryStream*>(object)->getData();
        size = uint32(static_cast<FMemoryStream*>(object)->getSize());
    } else {
        return false;
    }
    return true;
}
