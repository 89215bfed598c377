// `UColumn`: one column of a column list (the column model that list views and column headers
// share): its width and minimum width, its title (the text given, the untranslated key), the
// title shown (translated unless the column keeps its title verbatim), its tooltip and its flags.
// The list, its persistence and the header view are built with the column list.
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
    };

    // Width 0, minimum width 0, movable, visible and verbatim, empty texts.
    UColumn();
    // minWidth -1 means width. translate false keeps the title verbatim (flag 0x10).
    UColumn(int32 width, const char16* title, int32 minWidth, bool translate, const char16* tooltip);
    UColumn(const UColumn& other);
    UColumn& operator=(const UColumn&) = delete;

    CmObject* clone() const override { return new UColumn(*this); }

    // The shown title becomes text itself when the title is verbatim, else its translation.
    void setTitle(const char16* text);

    int32 getWidth() const { return width; }
    int32 getMinWidth() const { return minWidth; }
    const String& getTitle() const { return title; }
    const String& getDisplayTitle() const { return displayTitle; }
    const String& getTooltip() const { return tooltip; }
    int32 getFlags() const { return flags; }

private:
    void updateDisplayTitle();

    int32 width = 0;
    int32 minWidth = 0;
    String title;
    String displayTitle;
    String tooltip;
    int32 flags = kMovable | kVisible | kVerbatimTitle;
};
