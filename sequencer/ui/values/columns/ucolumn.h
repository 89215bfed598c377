// `UColumn`: one column of a column list (the column model that list views and column headers
// share): its id, its width and minimum width, its title (the text given, the untranslated key),
// the title shown (translated unless the column keeps its title verbatim), its tooltip and its
// flags.
//
// Stored forms. Attribute form: "Width", "MinWidth", "Number" (the id) and "Flags" as integers,
// "Name" and "Tip" as texts; a missing "Width" reads as 100, a missing "MinWidth" as 50, a
// missing "Number" or "Flags" keeps the value. Binary form (class version 2): int32 width, int32
// minimum width, the name, int32 id, uint32 flags, then an attribute tree (written empty; read
// and dropped); a version-0 record carries an int16 movable switch in place of the flags and no
// tree. After a read the shown title is made again from the name.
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
        kVerbatimTitle = 0x10, // the title is shown untranslated
        kFixedWidth = 0x20,
    };

    // The keys of the attribute form.
    static constexpr const char8* kWidthKey = "Width";
    static constexpr const char8* kMinWidthKey = "MinWidth";
    static constexpr const char8* kNumberKey = "Number";
    static constexpr const char8* kFlagsKey = "Flags";
    static constexpr const char8* kNameKey = "Name";
    static constexpr const char8* kTipKey = "Tip";

    // Width 0, minimum width 0, movable, visible and verbatim, empty texts.
    UColumn();
    // minWidth -1 means width. translate false keeps the title verbatim (flag 0x10).
    UColumn(int32 width, const char16* title, int32 minWidth, bool translate, const char16* tooltip);
    UColumn(const UColumn& other);
    UColumn& operator=(const UColumn&) = delete;

    CmObject* clone() const override { return new UColumn(*this); }
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;

    // The shown title becomes text itself when the title is verbatim, else its translation.
    void setTitle(const char16* text);

    int32 getWidth() const { return width; }
    void setWidth(int32 value) { width = value; }
    int32 getMinWidth() const { return minWidth; }
    const String& getTitle() const { return title; }
    const String& getDisplayTitle() const { return displayTitle; }
    const String& getTooltip() const { return tooltip; }
    int32 getFlags() const { return flags; }
    void setFlags(int32 value) { flags = value; }
    void setFlag(int32 mask, bool on) { flags = on ? (flags | mask) : (flags & ~mask); }
    bool isVisible() const { return (flags & kVisible) != 0; }
    // The id that the list handed out; not a position.
    int32 getNumber() const { return number; }
    void setNumber(int32 value) { number = value; }

private:
    void updateDisplayTitle();

    int32 width = 0;
    int32 minWidth = 0;
    String title;
    String displayTitle;
    String tooltip;
    int32 number = 0;
    int32 flags = kMovable | kVisible | kVerbatimTitle;
};
