#include "sequencer/ui/values/columns/ucolumn.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/ui/localization/ftranslator.h"

CMOBJECT_REGISTER(UColumn, CmObject, 2)

namespace {
// What a stored column without the entries reads as.
constexpr int32 kStoredDefaultWidth = 100;
constexpr int32 kStoredDefaultMinWidth = 50;
} // namespace

UColumn::UColumn() = default;

UColumn::UColumn(int32 width, const char16* title, int32 minWidth, bool translate, const char16* tooltip)
    : width(width), minWidth(minWidth == -1 ? width : minWidth), title(title ? title : u""),
      tooltip(tooltip ? tooltip : u""),
      flags(translate ? kMovable | kVisible : kMovable | kVisible | kVerbatimTitle) {
    updateDisplayTitle();
}

UColumn::UColumn(const UColumn& other)
    : CmObject(other), width(other.width), minWidth(other.minWidth), title(other.title),
      displayTitle(other.displayTitle), tooltip(other.tooltip), number(other.number), flags(other.flags) {}

void UColumn::setTitle(const char16* text) {
    title.assign(text ? text : u"");
    updateDisplayTitle();
}

void UColumn::updateDisplayTitle() {
    if ((flags & kVerbatimTitle) || title.isEmpty()) {
        displayTitle.assign(title);
        return;
    }
    const char16* translated = FTranslator::instance()->translate(title.text16());
    // A translation that comes back empty would leave the header blank: show the key instead.
    displayTitle.assign(translated && translated[0] ? translated : title.text16());
}

bool UColumn::storeAttributes(FAttributes& attributes) {
    attributes.setInt(kWidthKey, width);
    attributes.setInt(kMinWidthKey, minWidth);
    attributes.setInt(kNumberKey, number);
    attributes.setInt(kFlagsKey, flags);
    attributes.setString(kNameKey, title);
    attributes.setString(kTipKey, tooltip);
    return true;
}

bool UColumn::restoreAttributes(FAttributes& attributes) {
    if (!attributes.getInt(kWidthKey, width)) width = kStoredDefaultWidth;
    if (!attributes.getInt(kMinWidthKey, minWidth)) minWidth = kStoredDefaultMinWidth;
    attributes.getInt(kNumberKey, number);
    attributes.getInt(kFlagsKey, flags);
    String text;
    title.assign(attributes.getString(kNameKey, text) ? text : String());
    text = String();
    tooltip.assign(attributes.getString(kTipKey, text) ? text : String());
    updateDisplayTitle();
    return true;
}

bool UColumn::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    stream->writeInt32(width);
    stream->writeInt32(minWidth);
    title.writeToArchive(archive);
    stream->writeInt32(number);
    stream->writeUInt32(uint32(flags));
    // The column's user attributes: none are kept, so the tree goes out empty.
    FAttributes none;
    none.save(archive);
    return archive.checkStream() == 0;
}

bool UColumn::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    const int32 version = archive.getVersion();
    bool read = stream->readInt32(width) && stream->readInt32(minWidth) && title.readFromArchive(archive) &&
                stream->readInt32(number);
    if (read) {
        if (version == 0) {
            int16 movable = 0;
            read = stream->readInt16(movable);
            if (read) setFlag(kMovable, movable != 0);
        } else {
            uint32 stored = 0;
            read = stream->readUInt32(stored);
            if (read) flags = int32(stored);
        }
    }
    if (read && version >= 2) {
        FAttributes dropped;
        read = dropped.load(archive);
    }
    updateDisplayTitle();
    return read && archive.checkStream() == 0;
}
