#include "sequencer/ui/values/columns/ucolumnlist.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/ui/values/columns/ucolumn.h"

CMOBJECT_REGISTER(UColumnList, CmObject, 1)

namespace {
constexpr int32 kChangeBits = UColumnList::kSortChanged | UColumnList::kDirectionChanged |
                              UColumnList::kVisibilityChanged | UColumnList::kWidthChanged;
} // namespace

UColumnList::UColumnList(int32 flags) : flags(flags) {}

UColumnList::UColumnList(const UColumnList& other)
    : CmObject(other), flags(other.flags), sortingColumn(other.sortingColumn) {
    columns.reserve(other.columns.size());
    for (const UColumn* column : other.columns) columns.push_back(new UColumn(*column));
}

UColumnList::~UColumnList() {
    removeAllColumns();
}

void UColumnList::removeAllColumns() {
    for (UColumn* column : columns) column->release();
    columns.clear();
}

UColumn* UColumnList::addColumn(int32 width, const char16* title, int32 minWidth, int32 addFlags,
                                const char16* tooltip) {
    if (width <= 0) return nullptr;
    const bool translate = (addFlags & kUntranslated) == 0 && (flags & kTranslateTitles) != 0;
    auto* column = new UColumn(width, title, minWidth, translate, tooltip);
    column->setNumber(countColumns());
    column->setFlag(UColumn::kMovable, (flags & kMoveColumns) && !(addFlags & kNotMovable));
    column->setFlag(UColumn::kSortable, (flags & kSortColumns) && !(addFlags & kNotSortable));
    column->setFlag(UColumn::kHideable, (flags & kHideColumns) && !(addFlags & kNotHideable));
    column->setFlag(UColumn::kFixedWidth, (addFlags & kFixedWidth) != 0);
    columns.push_back(column);
    return column;
}

int32 UColumnList::getVisibleColumnCount() const {
    int32 visible = 0;
    for (const UColumn* column : columns)
        if (column->isVisible()) ++visible;
    return visible;
}

UColumn* UColumnList::getColumn(int32 index) const {
    return index >= 0 && index < countColumns() ? columns[static_cast<size_t>(index)] : nullptr;
}

UColumn* UColumnList::findColumn(int32 id) const {
    for (UColumn* column : columns)
        if (column->getNumber() == id) return column;
    return nullptr;
}

int32 UColumnList::getVisibleIndexOf(int32 id) const {
    int32 visible = 0;
    for (const UColumn* column : columns) {
        if (!column->isVisible()) continue;
        if (column->getNumber() == id) return visible;
        ++visible;
    }
    return -1;
}

bool UColumnList::removeColumn(int32 visibleIndex) {
    if (visibleIndex < 0 || visibleIndex >= countColumns()) return false;
    int32 visible = 0;
    auto found = columns.end();
    for (auto it = columns.begin(); it != columns.end(); ++it) {
        if (!(*it)->isVisible()) continue;
        if (visible++ == visibleIndex) {
            found = it;
            break;
        }
    }
    if (found == columns.end()) return false;
    UColumn* removed = *found;
    const int32 id = removed->getNumber();
    for (UColumn* column : columns)
        if (column->getNumber() > id) column->setNumber(column->getNumber() - 1);
    columns.erase(found);
    removed->release();
    // A sorting column behind the removed one moves down with its id; the removed one itself
    // hands the sorting on.
    if (sortingColumn > id) {
        --sortingColumn;
        flags |= kSortChanged;
    } else if (sortingColumn == id) {
        resetSortingColumn(false);
    }
    notifyChanged(kChangedMessage);
    return true;
}

bool UColumnList::setColumnVisible(int32 id, bool visible) {
    UColumn* column = findColumn(id);
    if (!column) return false;
    if (!(column->getFlags() & UColumn::kHideable)) visible = true;
    if (column->isVisible() == visible) return false;
    column->setFlag(UColumn::kVisible, visible);
    if (!visible && id == sortingColumn) resetSortingColumn(false);
    flags |= kVisibilityChanged;
    notifyChanged(kChangedMessage);
    return true;
}

void UColumnList::resetSortingColumn(bool notify) {
    int32 first = -1;
    for (const UColumn* column : columns) {
        if (column->isVisible() && (column->getFlags() & UColumn::kSortable)) {
            first = column->getNumber();
            break;
        }
    }
    if (first == sortingColumn) return;
    sortingColumn = first;
    flags |= kSortChanged;
    if (notify) notifyChanged(kChangedMessage);
}

void UColumnList::columnsChanged() {
    notifyChanged(kChangedMessage);
}

void UColumnList::onChangeDelivered(int32 message) {
    flags &= ~kChangeBits;
    CmObject::onChangeDelivered(message);
}

int32 UColumnList::getTotalWidth() const {
    return getColumnLeft(countColumns());
}

int32 UColumnList::getColumnLeft(int32 index) const {
    int64 left = 0;
    for (int32 i = 0; i < index && i < countColumns(); ++i)
        left += columns[static_cast<size_t>(i)]->getWidth();
    return left > INT32_MAX ? INT32_MAX : static_cast<int32>(left);
}

int32 UColumnList::findColumnAt(int32 x) const {
    if (x < 0) return -1;
    int64 right = 0;
    for (int32 i = 0; i < countColumns(); ++i) {
        right += columns[static_cast<size_t>(i)]->getWidth();
        if (x < right) return i;
    }
    return -1;
}

bool UColumnList::storeAttributes(FAttributes& attributes) {
    for (UColumn* column : columns) attributes.addToObjectList(kColumnsKey, column, false);
    attributes.setInt(kFlagsKey, flags & 0xFFFF);
    attributes.setInt(kSortingColumnKey, sortingColumn);
    return true;
}

bool UColumnList::restoreAttributes(FAttributes& attributes) {
    removeAllColumns();
    const int32 stored = attributes.getListCount(kColumnsKey);
    attributes.rewindList(kColumnsKey);
    for (int32 i = 0; i < stored; ++i) {
        CmObject* object = attributes.getNextFromObjectList(kColumnsKey);
        if (!object) continue;
        if (object->isTypeOf("UColumn"))
            columns.push_back(static_cast<UColumn*>(object));
        else
            object->release();
    }
    int32 value = 0;
    if (attributes.getInt(kFlagsKey, value)) flags = value & 0xFFFF;
    attributes.getInt(kSortingColumnKey, sortingColumn);
    return true;
}

bool UColumnList::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    // The columns go out in the container form; the list keeps its own references.
    CmLinkedList held;
    held.setOwnership(CmContainer::kSharing);
    for (UColumn* column : columns) held.add(column);
    held.save(archive);
    stream->writeUInt16(uint16(flags));
    stream->writeInt16(int16(sortingColumn));
    return archive.checkStream() == 0;
}

bool UColumnList::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    const int32 version = archive.getVersion();
    CmLinkedList read;
    bool done = read.load(archive);
    removeAllColumns();
    for (int32 i = 0; i < read.count(); ++i) {
        CmObject* object = read.at(i);
        if (!object || !object->isTypeOf("UColumn")) continue;
        object->addRef();
        columns.push_back(static_cast<UColumn*>(object));
    }
    if (done) {
        if (version == 0) {
            int32 stored = 0;
            done = stream->readInt32(stored);
            if (done) flags = stored & 0xFFFF;
        } else {
            uint16 stored = 0;
            int16 sorting = 0;
            done = stream->readUInt16(stored) && stream->readInt16(sorting);
            if (done) {
                flags = stored;
                sortingColumn = sorting;
            }
        }
    }
    flags |= kTranslateTitles;
    return done && archive.checkStream() == 0;
}
