// `UStringList`: a scrolling one-column list of texts, the list of preset lists, form layouts,
// the warnings collected while loading and similar panels. It is a matrix view (`UMatrixView`)
// whose rows are the strings of a list it owns, drawn and edited by its own definition
// (`UStringListDef`). The selected row is mirrored into an integer value the list owns (-1: none;
// range -1 .. count-1), so that a controller follows the selection like any other value.
//
// List flags: kEditOnDoubleClick (a row is edited in place by double click), kEditOnClick (by a
// single click, unless kEditOnDoubleClick is set too), kTranslate (the rows are translation keys:
// the translated text is drawn and addStringSorted sorts by it) and kCopyToClipboard (the context
// menu offers "Copy To Clipboard", which puts every row, each followed by a line feed, on the
// clipboard as plain text). A row "~-~" is drawn as a separator line.
//
// `UStringListWithTranslation`: a list kept sorted by its shown texts, each shown row paired with a
// value (its untranslated key or a text of its own) kept in insertion order.
// `CmStringWithId`: a text with an id, the shown row of that list (the id is its value's index).
//
// Main thread only.
#pragma once

#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/ui/controls/lists/umatrixdef.h"
#include "sequencer/ui/controls/lists/umatrixview.h"

class CmIterator;
class UFont;
class UIntValue;

class CmStringWithId : public CmString {
public:
    CMOBJECT_CLASS(CmStringWithId, CmString)

    CmStringWithId() = default;
    CmStringWithId(const char16* text, int32 id) : CmString(text), id(id) {}
    CmStringWithId(const CmStringWithId& other) = default;

    CmObject* clone() const override { return new CmStringWithId(*this); }

    int32 getId() const { return id; }
    void setId(int32 value) { id = value; }

private:
    int32 id = 0;
};

// What a string list shows: its rows, in the list's font, and the in-place edit of a row.
class UStringListDef : public UMatrixDef {
public:
    CMOBJECT_CLASS(UStringListDef, UMatrixDef)

    UStringListDef() = default;
    // strings and font stay the list's (not owned).
    UStringListDef(CmLinkedList* strings, UFont* font, bool translate);
    UStringListDef(const UStringListDef& other);
    ~UStringListDef() override;

    CmObject* clone() const override { return new UStringListDef(*this); }

    // The text of an in-place edit field (a `UStringValue`) replaces the selected row.
    void notify(CmObject* sender, int32 message) override;
    // "~-~" is a line through the row's middle in the port's pen; any other row its text (bold
    // for the highlight row) in the port's text colour, 3 pixels from the left, centred
    // vertically. True.
    bool drawCell(UDrawDevice& port, const URect& rect, int32 column, int32 row) override;
    // chained: the edit was asked for by a keyboard move, not by a click.
    bool editCell(const URect& rect, int32 column, int32 row, bool chained) override;
    bool getCellText(int32 column, int32 row, String& out) override;
    void updateColors() override;
    void beginDraw() override;
    void nextRow() override;
    void endDraw() override;

    bool isTranslating() const { return translate; }
    // The list's rows and font (null: none).
    void bind(CmLinkedList* rows, UFont* rowFont);

private:
    const CmString* rowAt(int32 row) const;

    CmLinkedList* strings = nullptr;
    UFont* font = nullptr;
    CmIterator* rowIterator = nullptr;
    bool translate = false;
};

class UStringList : public UMatrixView {
public:
    CMOBJECT_CLASS(UStringList, UMatrixView)

    enum ListFlags : int32 {
        kEditOnDoubleClick = 0x1,
        kEditOnClick = 0x2,
        kTranslate = 0x4,
        kCopyToClipboard = 0x8,
    };
    // The context menu entry's title (not translated) and tag.
    static constexpr const char16* kCopyToClipboardTitle = u"Copy To Clipboard";
    static constexpr int32 kCopyToClipboardTag = 1234;
    // A shown row's distance from the row's left edge; the widening rule's room beside a text.
    static constexpr int32 kTextIndent = 3;
    static constexpr int32 kWidthExtra = 6;
    // The column a title makes.
    static constexpr int32 kTitleColumnWidth = 100;
    static constexpr int32 kTitleColumnListFlags = 3;

    UStringList();
    // The matrix view's style (less kMatrixDefinitionSelection and kMatrixCellDrop; a title adds
    // kMatrixTitle and a one-column header). The frame is shortened at the bottom to whole rows of
    // the scheme's list row height.
    UStringList(const URect& frame, StyleBits style, int32 listFlags = 0, const char16* title = nullptr);
    // The same frame and style around a definition of its own, with the highlight row, the flags,
    // the selection, the font and the rows of the other list.
    UStringList(const UStringList& other);
    ~UStringList() override;

    CmObject* clone() const override { return new UStringList(*this); }

    // The text of row index; a shared empty string out of range.
    const String& getString(int32 index) const;
    // Nothing out of range.
    void setString(int32 index, const char16* text);
    void addString(const char16* text);
    // Before the first row that compares greater (case-sensitive; with kTranslate by the
    // translated texts); the row keeps text itself.
    void addStringSorted(const char16* text);
    // 0 first, count appends; nothing out of range.
    void insertString(int32 index, const char16* text);
    // Replaces the rows by copies of the container's strings.
    void setStrings(const CmContainer& container);
    // The selection becomes -1 (its targets are told). True.
    virtual bool removeAll();
    // A selected row removed clears the selection. True, also out of range.
    bool removeString(int32 index);
    // target becomes the selection value's controller (not owned).
    void setSelectionTarget(CmObject* target, int32 tag);
    // The selected row, -1 for none. (Hides the matrix view's row bits: a string list has one
    // selected row.)
    int32 getSelection() const;
    // Selects row index alone in the view (-1: none); the selection value follows through its
    // plug interface, so that its targets are told.
    void setSelection(int32 index);
    UIntValue* getSelectionValue() const { return selection; }
    // Copies the font the rows are measured and drawn with.
    void setFont(const UFont& font);
    const UFont& getFont() const { return *font; }
    // Widens the list to its widest text plus extra (at most maximum) when that exceeds the
    // client width: through the parent when it has one.
    void fitWidth(int32 extra, int32 maximum);
    int32 getHighlightRow() const { return highlightRow; }
    void setHighlightRow(int32 row);
    int32 getListFlags() const { return listFlags; }
    const CmLinkedList& getStrings() const { return strings; }

    // The field's colour (packed 0xAARRGGBB) over the grid's own while it is set; 0 unsets it.
    void setBackgroundColor(uint32 argb);
    uint32 getBackgroundColor() const { return background; }
    // The rows' font size; copies the font with that size.
    void setFontSize(int32 size);
    int32 getFontSize() const;

    // "ContextMenu" with kCopyToClipboard adds "Copy To Clipboard" and passes the request on (2);
    // its "MenuSelect" copies the rows (1).
    int32 handleMessage(FMessage* message) override;
    void selectRow(int32 row) override;
    void deselectRow(int32 row) override;
    void deselectAll() override;
    using UMatrixView::selectRow;

protected:
    // After rows came or went: the selection's maximum and the view's row count follow.
    void rowsChanged();
    // With horizontal scrolling the first column grows to a stored text's width.
    void widenFor(const String& text);
    // Copies every row, each followed by a line feed, to the clipboard as plain text.
    void copyToClipboard() const;

    CmLinkedList strings;

private:
    void construct(int32 flags);
    void setSelectionEdited(int32 row);

    int32 highlightRow = -1;
    int32 listFlags = 0;
    UIntValue* selection = nullptr;
    UFont* font = nullptr;
    uint32 background = 0;
};

class UStringListWithTranslation : public UStringList {
public:
    CMOBJECT_CLASS(UStringListWithTranslation, UStringList)

    UStringListWithTranslation();
    UStringListWithTranslation(const URect& frame, StyleBits style, const char16* title = nullptr);
    UStringListWithTranslation(const UStringListWithTranslation& other);

    CmObject* clone() const override { return new UStringListWithTranslation(*this); }

    // translate: the row shows text translated and its value is text; else the row shows text and
    // its value is value. Rows stay sorted by their shown texts (case-sensitive).
    void addString(const char16* text, bool translate, const char16* value);
    bool removeAll() override;
    // displayed: the shown text of row; else that row's value. Null out of range.
    const String* getString(int32 row, bool displayed) const;

private:
    CmLinkedList values;
};
