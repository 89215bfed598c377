/*
 * Draws the view's name as text, laid out afresh for each drawing. A bound value fills the name on
 * construction, and its later changes arrive in notify and go on to setText. With kAutoSize the
 * frame follows the layout: sizeToContent picks both dimensions, while resized accepts a new width
 * and refits the height. With kEditable a click opens the editor that installEditor set for all
 * text views, and the context menu gains an item that copies the text.
 */
#include "sequencer/ui/controls/displays/utextview.h"

#include "sequencer/base/strings/translatedliteral.h"
#include "sequencer/foundation/messages/fmessage.h"

#include "sequencer/ui/controls/displays/textlayout.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ucontextmenu.h"
#include "sequencer/ui/window/dragdrop/memorydatasource.h"
#include "sequencer/win/window/qeltclipboard.h"

#include <algorithm>

TRANSLATED(UTextView::kCopyText, "Copy");
TRANSLATED(UTextView::kEditText, "Edit");

namespace {

UTextView::Editor installedTextEditor = nullptr;

// The text view's font: the scheme's font 1, the dialog scheme's when there is one.
UFont textViewFontOfScheme() {
    UScheme* scheme = UScheme::getDialogScheme();
    if (!scheme) scheme = UScheme::getDefaultScheme();
    return scheme ? scheme->getFont(UScheme::kLabelFont) : UFont();
}

// A translated text, its key while there is no translation.
const char16* textViewTranslated(FTranslatedString& text) {
    const char16* translated = FTranslatedString::get(text);
    // An empty translation counts as missing, too.
    return translated && translated[0] ? translated : text.key;
}

} // namespace

// Answers the previous editor so that a caller can put it back. With null installed, clicks go to
// the base class even on editable views.
UTextView::Editor UTextView::installEditor(Editor editor) {
    Editor before = installedTextEditor;
    installedTextEditor = editor;
    return before;
}

// The size given here is also the minimum for automatic sizing: a view made 100 wide stays 100
// wide around a text of 60.
UTextView::UTextView(const URect& size, const char16* text, int32 textStyle, UValue* shown, int32 widthLimit)
    : UView(size, text), font(textViewFontOfScheme()), style(textStyle), value(shown),
      minWidth(size.rect.getWidth()), minHeight(size.rect.getHeight()), maxWidth(widthLimit) {
    if (value) {
        value->addRef();
        value->addDependent(this);
        // The value's string replaces the text argument, and it must be in place before
        // sizeToContent measures the name.
        value->toString(name);
    }
    if (style & kAutoSize) sizeToContent();
}

UTextView::UTextView(const UTextView& other)
    : UView(other), editRect(other.editRect), font(other.font), style(other.style),
      editListener(other.editListener), value(other.value), minWidth(other.minWidth),
      minHeight(other.minHeight), maxWidth(other.maxWidth) {
    if (value) {
        // The copy takes its own reference and its own registration, since its destructor gives
        // both back.
        value->addRef();
        value->addDependent(this);
    }
}

UTextView::~UTextView() {
    if (value) {
        // Unregisters while the reference still keeps the value alive; the release may destroy it.
        value->removeDependent(this);
        value->release();
    }
}

void UTextView::setName(const char16* text) {
    const char16* given = text ? text : u"";
    // Null counts as the empty text, and setting the same text again causes no redraw.
    if (name.compare(ConstString(given)) == 0) return;
    UView::setName(given);
    redraw();
}

void UTextView::setFont(const UFont& newFont) {
    font = newFont;
    if (style & kAutoSize) sizeToContent();
}

void UTextView::applyFrame(const FRect& frame) {
    if (frame == frameRect.rect) return;
    if (parent)
        parent->setSubViewSize(this, URect(frame), isShowing());
    else
        setSize(URect(frame), false);
}

void UTextView::sizeToContent() {
    TextLayout lines(name.text16(), FRect(0, 0, 100000, 10), &font);
    int32 width = lines.getWidestLine();
    int32 height = lines.getHeight();
    // A limit of 0 or less means none. The text is laid out again only when it is too wide.
    if (maxWidth > 0 && width > maxWidth) {
        TextLayout wrapped(name.text16(), FRect(0, 0, maxWidth, 10), &font);
        width = wrapped.getWidestLine();
        height = wrapped.getHeight();
    }
    // Applied after the limit, so the minimum wins: with a limit of 80 and a minimum of 100 the
    // width is 100.
    width = std::max(width, minWidth);
    height = std::max(height, minHeight);
    const FRect& frame = frameRect.rect;
    applyFrame(FRect(frame.left, frame.top, frame.left + width, frame.top + height));
}

bool UTextView::resized(const URect& oldClient) {
    UView::resized(oldClient);
    const bool widthChanged = oldClient.rect.getWidth() != getClientWidth();
    if (style & kAutoSize) {
        // The refit below changes only the height, so if it leads to another call of this method,
        // that call stops here.
        if (!widthChanged) return true;
        TextLayout lines(name.text16(), FRect(0, 0, getClientWidth(), 10), &font);
        const int32 height = std::max(lines.getHeight(), minHeight);
        const FRect& frame = frameRect.rect;
        applyFrame(FRect(frame.left, frame.top, frame.right, frame.top + height));
        return true;
    }
    const bool heightChanged = oldClient.rect.getHeight() != getClientHeight();
    // A new width can move the line breaks, which matters only when there is text; bottom-anchored
    // lines hang from the lower edge, so they move with the height.
    if ((!name.isEmpty() && widthChanged) || (heightChanged && (style & kBottomAnchored))) redraw();
    return true;
}

bool UTextView::drawSubViews(const URect& update) {
    UDrawPort port(this);
    port.setFont(font);
    TextLayout lines(name.text16(), FRect(0, 0, getClientWidth(), getClientHeight()), &font);
    lines.draw(port, style & kDrawFlags);
    return UView::drawSubViews(update);
}

bool UTextView::onMouseDown(const UPoint& where) {
    if (!(style & kEditable) || !installedTextEditor) return UView::onMouseDown(where);
    FRect size = editRect;
    // An empty editRect means the whole client area.
    if (size.isEmpty()) size = FRect(0, 0, getClientWidth(), getClientHeight());
    String text(name);
    // The editor works on a copy, so when it answers false the name stays as it was; the click
    // still counts as handled.
    if (!installedTextEditor(text, font, size, textViewTranslated(kEditText))) return true;
    setText(text.text16());
    // Sent after setText, so the listener is told once the new text has been handed over. The
    // message is released here after the call.
    if (editListener) {
        auto* message = new FMessage(kTextEditMessage);
        message->setObject(kTextViewKey, this, 0);
        editListener->handleMessage(message);
        message->release();
    }
    return true;
}

void UTextView::notify(CmObject* sender, int32 message) {
    if (value && sender == value && message == UValue::kChanged) {
        String text;
        value->toString(text);
        setText(text.text16());
    }
}

void UTextView::copyText() {
    IMutableDataSource* source = MemoryDataSource::create();
    source->setText(name);
    QeltClipboard::instance()->setData(source);
}

int32 UTextView::handleMessage(FMessage* message) {
    if (!message || !(style & kEditable)) return UView::handleMessage(message);
    if (message->isMessage(kContextMenuMessage)) {
        CmObject* object = message->getObject(kContextMenuKey);
        // The type is checked first because the static_cast below would accept any object
        // unchecked.
        if (!object || !object->isTypeOf("UMenu")) return 0;
        static_cast<UMenu*>(object)->addItem(String(textViewTranslated(kCopyText)), kCopyTag, this);
        return 2;
    }
    // Choosing the item added above comes back as this message with kCopyTag; other tags fall
    // through to the base class.
    if (message->isMessage(UMenuItem::kSelectMessage) &&
        message->getInt(UMenuItem::kTagAttribute) == kCopyTag) {
        copyText();
        return 1;
    }
    return UView::handleMessage(message);
}
