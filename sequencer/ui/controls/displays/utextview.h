// `UTextView`: a text of several lines in a box. The text (the view's name) is broken into lines
// that fit the view's width by `UTextBlock` and drawn with the view's font, placed by the low
// eight bits of the style (the block's drawing flags: bit 0 left, bit 1 right, else centred;
// 0x20 bottom anchored; with nothing but alignment bits a shorter text is centred vertically,
// any other bit keeps it at the top). It may follow a value (its text is the value's text),
// shorten its text to fit (kShortenToFit) and fit its frame to the text (kAutoSize): as wide as
// the text laid out in one piece per line, wrapped at the maximum width when one is given, and
// as high as the lines, never smaller than the size it was made with. An editable view
// (kEditable) offers "Copy" in its context menu, which puts the whole text on the clipboard, and
// opens the text editor on a click while one is installed.
//
// Progress dialogs, the alert box (kWrapLines, limit 800) and the skin's "textview" make them.
// Main thread only.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/views/uview.h"

struct FTranslatedString;
class FMessage;

class UTextView : public UView {
public:
    FOBJECT_TYPE(UTextView, UView)

    // "Copy" and "Edit", the texts of the context menu and the editor's title; translated on
    // first use.
    static FTranslatedString kCopyText;
    static FTranslatedString kEditText;
    // What the edit listener hears after the editor changed the text, with the view (not
    // owned) under kTextViewKey.
    static constexpr const char8* kTextEditMessage = "Text Edit";
    static constexpr const char8* kTextViewKey = "TextView";
    // The tag of the "Copy" entry.
    static constexpr int32 kCopyTag = 1;

    enum Style : int32 {
        kAlignLeft = 0x1,
        kAlignRight = 0x2,
        kBottomAnchored = 0x20,
        kDrawFlags = 0xFF, // the part of the style handed to the line breaker's drawing
        kEditable = 0x1000,
        kShortenToFit = 0x2000,
        kAutoSize = 0x4000,
        kWrapLines = kAlignLeft | kAutoSize, // the alert's message
    };

    // The text editor behind a click on an editable view: shows text in font in a dialog of
    // size with title, and answers true with the edited text in text when confirmed. None is
    // installed until the text editor exists; without one a click does not edit.
    using Editor = bool (*)(String& text, const UFont& font, const FRect& size, const char16* title);
    // Answers the one installed before; null removes it.
    static Editor installEditor(Editor editor);

    // size: the frame, whose width and height are the view's minimum size; text may be null;
    // value may be null, else the view shows its text, holds a reference and depends on it;
    // maxWidth: the width kAutoSize wraps at, 0 or less for none. The font is the scheme's
    // font 1 (the dialog scheme's when there is one).
    UTextView(const URect& size, const char16* text, int32 style, UValue* value, int32 maxWidth);
    UTextView(const URect& size, const char16* text, int32 style, int32 maxWidth)
        : UTextView(size, text, style, nullptr, maxWidth) {}
    // The copy has its own reference on the value and depends on it.
    UTextView(const UTextView& other);
    ~UTextView() override;

    CmObject* clone() const override { return new UTextView(*this); }

    const String& getText() const { return name; }
    // The same text (case-sensitive) again changes nothing; another one is stored and drawn at
    // once.
    void setText(const char16* text) { setName(text); }
    void setName(const char16* text) override;
    int32 getStyle() const { return style; }
    int32 getMaxWidth() const { return maxWidth; }
    int32 getMinWidth() const { return minWidth; }
    int32 getMinHeight() const { return minHeight; }
    UValue* getValue() const { return value; }
    const UFont& getFont() const { return font; }
    // Takes the font (its colour included); under kAutoSize the view fits its text again.
    virtual void setFont(const UFont& value);
    // The editor's size; empty (the default) for the view's client size.
    void setEditRect(const FRect& rect) { editRect = rect; }
    const FRect& getEditRect() const { return editRect; }
    // Hears kTextEditMessage; not owned, may be null.
    void setEditListener(CmObject* listener) { editListener = listener; }
    CmObject* getEditListener() const { return editListener; }

    // Fits the frame to the text (see above), keeping its left and top edges; through the
    // parent's setSubViewSize when there is a parent.
    void sizeToContent();
    using UView::sizeToContent;

    bool drawSubViews(const URect& update) override;
    bool onMouseDown(const UPoint& where) override;
    bool resized(const URect& oldClient) override;
    void notify(CmObject* sender, int32 message) override;
    // Editable views: "ContextMenu" adds "Copy" (answers 2, so the ancestors add theirs);
    // "MenuSelect" with its tag copies the text (1). Anything else answers 0.
    int32 handleMessage(FMessage* message) override;

private:
    // Applies frame through the parent, or directly without one, when it differs.
    void applyFrame(const FRect& frame);
    void copyText();

    FRect editRect;
    UFont font;
    int32 style;
    CmObject* editListener = nullptr;
    UValue* value = nullptr;
    int32 minWidth;
    int32 minHeight;
    int32 maxWidth;
};
