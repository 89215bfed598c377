/*
 * Builds, copies, stores and reads back a single list column, and derives the shown title from its
 * name. The constructor with arguments, `setName`, and both reading methods end in `updateTitle`,
 * which looks at the verbatim flag, so flags and name have to be in place before it runs. The
 * attribute tree is owned by the column and replaced as a whole on reading, while the cell bitmap
 * is a counted reference that neither stored form contains.
 */
#include "sequencer/ui/values/columns/ucolumn.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/ui/localization/ftranslator.h"

#include <algorithm>

CMOBJECT_REGISTER(UColumn, CmObject, 2)

namespace {
// What a stored column without the entries reads as.
constexpr int32 kStoredDefaultWidth = 100;
constexpr int32 kStoredDefaultMinWidth = 50;

// Bounds widths that come from a file: 12000 becomes 10000 and -5 becomes 0. The setters do not go
// through here.
int32 storedWidth(int32 width) {
    return std::clamp(width, 0, UColumn::kMaxWidth);
}
} // namespace

UColumn::UColumn() : attributes(new FAttributes) {}

UColumn::UColumn(int32 width, const char16* name, int32 minWidth, bool translate, const char16* tooltip)
    : attributes(new FAttributes), width(width), minWidth(minWidth == -1 ? width : minWidth),
      name(name ? name : u""), tooltip(tooltip ? tooltip : u""),
      flags(translate ? kMovable | kVisible : kMovable | kVisible | kVerbatimTitle) {
    updateTitle();
}

// The bitmap is left out of the initializer list, so it starts as null and `setCellBitmap` takes a
// reference of the copy's own.
UColumn::UColumn(const UColumn& other)
    : CmObject(other), attributes(new FAttributes(*other.attributes)), width(other.width),
      minWidth(other.minWidth), name(other.name), title(other.title), tooltip(other.tooltip),
      number(other.number), flags(other.flags) {
    setCellBitmap(other.cellBitmap);
}

UColumn::~UColumn() {
    setCellBitmap(nullptr);
    attributes->release();
}

void UColumn::setCellBitmap(CmObject* bitmap) {
    if (bitmap == cellBitmap) return;
    // The new reference is taken before the old one is dropped, in case the old bitmap was what
    // kept the new one alive.
    if (bitmap) bitmap->addRef();
    if (cellBitmap) cellBitmap->release();
    cellBitmap = bitmap;
}

void UColumn::setName(const char16* text) {
    name.assign(text ? text : u"");
    updateTitle();
}

// Changing `kVerbatimTitle` through the flag setters does not come here; the title follows at the
// next `setName` or read.
void UColumn::updateTitle() {
    if ((flags & kVerbatimTitle) || name.isEmpty()) {
        title.assign(name);
        return;
    }
    const char16* translated = FTranslator::instance()->translate(name.text16());
    // A translation that comes back empty would leave the header blank: show the key instead.
    title.assign(translated && translated[0] ? translated : name.text16());
}

bool UColumn::storeAttributes(FAttributes& tree) {
    tree.setInt(kWidthKey, width);
    tree.setInt(kMinWidthKey, minWidth);
    tree.setInt(kNumberKey, number);
    tree.setInt(kFlagsKey, flags);
    tree.setString(kNameKey, name);
    tree.setString(kTipKey, tooltip);
    // The tree gets a copy, so later edits to the column's attributes do not reach what was
    // stored.
    if (attributes->countAttributes() > 0) tree.setObject(kAttributesKey, new FAttributes(*attributes), true);
    return true;
}

bool UColumn::restoreAttributes(FAttributes& tree) {
    if (!tree.getInt(kWidthKey, width)) width = kStoredDefaultWidth;
    if (!tree.getInt(kMinWidthKey, minWidth)) minWidth = kStoredDefaultMinWidth;
    width = storedWidth(width);
    minWidth = storedWidth(minWidth);
    tree.getInt(kNumberKey, number);
    tree.getInt(kFlagsKey, flags);
    String text;
    name.assign(tree.getString(kNameKey, text) ? text : String());
    // Cleared so that the name just read cannot pass into the tooltip.
    text = String();
    tooltip.assign(tree.getString(kTipKey, text) ? text : String());
    FAttributes* stored = tree.getAttributes(kAttributesKey);
    attributes->release();
    attributes = stored ? new FAttributes(*stored) : new FAttributes;
    // Comes after flags and name, since both decide the title.
    updateTitle();
    return true;
}

// The order written here is the order `load` reads; a changed layout needs a new class version and
// a branch there.
bool UColumn::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    stream->writeInt32(width);
    stream->writeInt32(minWidth);
    name.writeToArchive(archive);
    stream->writeInt32(number);
    stream->writeUInt32(uint32(flags));
    attributes->save(archive);
    return archive.checkStream() == 0;
}

bool UColumn::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    const int32 version = archive.getVersion();
    // The chain stops at the first failed read, so later fields keep their values; the widths are
    // bounded below even then.
    bool read = stream->readInt32(width) && stream->readInt32(minWidth) && name.readFromArchive(archive) &&
                stream->readInt32(number);
    width = storedWidth(width);
    minWidth = storedWidth(minWidth);
    if (read) {
        if (version == 0) {
            int16 movable = 0;
            read = stream->readInt16(movable);
            // Version 0 knows only this switch; the other flags stay as they were.
            if (read) setFlag(kMovable, movable != 0);
        } else {
            uint32 stored = 0;
            read = stream->readUInt32(stored);
            if (read) flags = int32(stored);
        }
    }
    if (read && version >= 2) {
        auto* stored = new FAttributes;
        read = stored->load(archive);
        // The old tree gives way even when the new one was read only in part; the result then
        // reports failure.
        attributes->release();
        attributes = stored;
    }
    updateTitle();
    return read && archive.checkStream() == 0;
}
