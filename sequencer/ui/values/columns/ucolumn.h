// `UColumn`: one column of a column list (the column model that list views and column headers
// share): its id, its width and minimum width, its name (the text given, the untranslated key),
// its title (the text shown: the name translated unless the column keeps it verbatim), its
// tooltip, its flags and a tree of user attributes that the list's users attach to it.
//
// Stored forms. Attribute form: "Width", "MinWidth", "Number" (the id) and "Flags" as integers,
// "Name" and "Tip" as texts and "attributes" (the user attributes, only when there are some); a
// missing "Width" reads as 100, a missing "MinWidth" as 50, a missing "Number" or "Flags" keeps
// the value, a missing "attributes" empties them. Binary form (class version 2): int32 width,
// int32 minimum width, the name, int32 id, uint32 flags, then the user attributes as a binary
// attribute tree; a version-0 record carries an int16 movable switch in place of the flags, and
// only version 2 carries the attributes. Widths read from either form are kept within 0 to
// `kMaxWidth`. After a read the title is made again from the name. The bitmap a bitmap column's
// cells show (from the skin) is not stored.
//
// Owned by its list; main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

class UColumn : public CmObject {
public:
    CMOBJECT_CLASS(UColumn, CmObject)

    enum Flags : int32 {
        kMovable = 0x01,
        kVisible = 0x02,
        kSortable = 0x04,
        kHideable = 0x08,
        kVerbatimTitle = 0x10, // the title is the name, untranslated
        kFixedWidth = 0x20,
        kBitmapTitle = 0x40, // the header shows the skin bitmap "bmColumn" + the name without spaces
        kStretch = 0x80,     // the list view gives this column the width left over
    };

    // The widest a column gets: what the user may type as a width, and the bound of stored widths.
    static constexpr int32 kMaxWidth = 10000;

    // The keys of the attribute form.
    static constexpr const char8* kWidthKey = "Width";
    static constexpr const char8* kMinWidthKey = "MinWidth";
    static constexpr const char8* kNumberKey = "Number";
    static constexpr const char8* kFlagsKey = "Flags";
    static constexpr const char8* kNameKey = "Name";
    static constexpr const char8* kTipKey = "Tip";
    static constexpr const char8* kAttributesKey = "attributes";

    // Width 0, minimum width 0, movable, visible and verbatim, empty texts.
    UColumn();
    // minWidth -1 means width. translate false keeps the title verbatim (flag 0x10).
    UColumn(int32 width, const char16* name, int32 minWidth, bool translate, const char16* tooltip);
    // Copies every field, the user attributes included.
    UColumn(const UColumn& other);
    UColumn& operator=(const UColumn&) = delete;
    ~UColumn() override;

    CmObject* clone() const override { return new UColumn(*this); }
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;

    // Sets the name; the title becomes the name itself when the title is verbatim, else its
    // translation.
    void setName(const char16* text);

    int32 getWidth() const { return width; }
    void setWidth(int32 value) { width = value; }
    int32 getMinWidth() const { return minWidth; }
    void setMinWidth(int32 value) { minWidth = value; }
    // The text given (the untranslated key).
    const String& getName() const { return name; }
    // The text shown.
    const String& getTitle() const { return title; }
    const String& getTooltip() const { return tooltip; }
    int32 getFlags() const { return flags; }
    void setFlags(int32 value) { flags = value; }
    void setFlag(int32 mask, bool on) { flags = on ? (flags | mask) : (flags & ~mask); }
    bool isVisible() const { return (flags & kVisible) != 0; }
    bool isMovable() const { return (flags & kMovable) != 0; }
    bool isSortable() const { return (flags & kSortable) != 0; }
    bool isHideable() const { return (flags & kHideable) != 0; }
    // The id that the list handed out; not a position.
    int32 getNumber() const { return number; }
    void setNumber(int32 value) { number = value; }
    // The bitmap (a `UBitmap`) the cells of a bitmap column show (null: none); a reference is
    // held, and a copy holds its own. Held as its object base: the column lies below the graphics.
    void setCellBitmap(CmObject* bitmap);
    CmObject* getCellBitmap() const { return cellBitmap; }
    // The user attributes: the column keeps the tree; empty after construction.
    FAttributes& getAttributes() { return *attributes; }

private:
    void updateTitle();

    FAttributes* attributes;
    int32 width = 0;
    int32 minWidth = 0;
    String name;
    String title;
    String tooltip;
    int32 number = 0;
    int32 flags = kMovable | kVisible | kVerbatimTitle;
    CmObject* cellBitmap = nullptr;
};
