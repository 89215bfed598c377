#include "sequencer/model/project/mtransfermatrix.h"

#include <algorithm>

MediaMapEntry::MediaMapEntry(CmObject* value, double position, int32 index)
    : position(position), index(index) {
    setMedium(value);
}

MediaMapEntry::~MediaMapEntry() {
    setMedium(nullptr);
}

void MediaMapEntry::setMedium(CmObject* value) {
    if (value == medium) return;
    if (value) value->addRef();
    if (medium) medium->release();
    medium = value;
}

MTransferMatrix::~MTransferMatrix() {
    for (MediaMapEntry* item : items) delete item;
}

bool MTransferMatrix::addItem(MediaMapEntry* item) {
    if (!item || indexOfItem(item) >= 0) return false;
    items.push_back(item);
    return true;
}

bool MTransferMatrix::insertItemAfter(MediaMapEntry* item, const MediaMapEntry* after) {
    if (!item || indexOfItem(item) >= 0) return false;
    int32 at = after ? indexOfItem(after) : -1;
    if (at < 0)
        items.push_back(item);
    else
        items.insert(items.begin() + at + 1, item);
    return true;
}

bool MTransferMatrix::removeItem(MediaMapEntry* item) {
    int32 at = indexOfItem(item);
    if (at < 0) return false;
    items.erase(items.begin() + at);
    delete item;
    return true;
}

MediaMapEntry* MTransferMatrix::getItem(int32 index) const {
    return index >= 0 && index < countItems() ? items[size_t(index)] : nullptr;
}

int32 MTransferMatrix::indexOfItem(const MediaMapEntry* item) const {
    if (!item) return -1;
    auto found = std::find(items.begin(), items.end(), item);
    return found == items.end() ? -1 : int32(found - items.begin());
}
