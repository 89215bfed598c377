#include "sequencer/win/window/mstextedit.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawdevice.h"
#include "sequencer/ui/graphics/drawing/upen.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/utextedit.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/plat/selection.h"
#include "sequencer/win/window/iplatformwindow.h"

#include <algorithm>
#include <chrono>

namespace {

constexpr uint8 kEditCommandModifiers = UKeyCode::kControl | UKeyCode::kAlternate | UKeyCode::kMeta;
constexpr uint8 kInsertKey = 21;
// Key numbers of the keypad's operator keys (the digits are kPad0..kPad9).
enum : uint8 { kPadMultiply = 34, kPadDivide = 39 };
constexpr int32 kDoubleClickMs = 500;
constexpr int32 kDoubleClickSlop = 3;
constexpr char16 kReplacement = 0xFFFD;

// The character a stroke types: its own, or that of the space bar and the keypad keys, which
// come as named keys (as the command table writes them; the keypad digits also while Num Lock
// is off); 0 for none.
char16 typedCharacter(const UKeyCode& key) {
    switch (key.virtualKey) {
    case UKeyCode::kNoKey:
        return key.character;
    case UKeyCode::kSpace:
        return u' ';
    case UKeyCode::kPadPlus:
        return u'+';
    case UKeyCode::kPadMinus:
        return u'-';
    case UKeyCode::kPadDecimal:
        return u'.';
    case kPadMultiply:
        return u'*';
    case kPadDivide:
        return u'/';
    default:
        if (key.virtualKey >= UKeyCode::kPad0 && key.virtualKey <= UKeyCode::kPad9)
            return char16(u'0' + (key.virtualKey - UKeyCode::kPad0));
        return 0;
    }
}

bool isLowSurrogate(char16 c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}
bool isHighSurrogate(char16 c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

// A word runs over letters, digits and everything else that is neither blank nor ASCII
// punctuation.
bool isEditWordCharacter(char16 c) {
    if (c <= 0x20 || c == 0x7F || c == 0xA0 || c == 0x3000) return false;
    if (c < 0x80)
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
    return true;
}

std::vector<uint8> utf8Of(const std::u16string& text) {
    std::vector<uint8> out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32 c = text[i];
        if (isHighSurrogate(char16(c)) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (isHighSurrogate(char16(c)) || isLowSurrogate(char16(c))) {
            c = kReplacement;
        }
        if (c < 0x80) {
            out.push_back(uint8(c));
        } else if (c < 0x800) {
            out.push_back(uint8(0xC0 | (c >> 6)));
            out.push_back(uint8(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(uint8(0xE0 | (c >> 12)));
            out.push_back(uint8(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(uint8(0x80 | (c & 0x3F)));
        } else {
            out.push_back(uint8(0xF0 | (c >> 18)));
            out.push_back(uint8(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(uint8(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(uint8(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// The platform window of the owner's window, for the clipboard's owner notifications; 0 when
// there is none.
plat::HWnd clipboardOwnerOf(UTextEdit* owner) {
    UWindow* window = owner ? owner->getWindow() : nullptr;
    IPlatformWindow* platform = window ? window->getPlatformWindow() : nullptr;
    return platform ? static_cast<plat::HWnd>(reinterpret_cast<uintptr_t>(platform->getHandle())) : 0;
}

bool readClipboardText(std::vector<uint8>& bytes) {
    return plat::getClipboard("UTF8_STRING", bytes) || plat::getClipboard("text/plain;charset=utf-8", bytes);
}

int64 nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Luminance over the 16-bit channels, 0 to 1.
float editBrightnessOf(const UColor& c) {
    return (0.299f * c.red + 0.587f * c.green + 0.114f * c.blue) / 65535.0f;
}

uint32 colorRefOf(const UColor& c) {
    return uint32(c.red >> 8) | (uint32(c.green >> 8) << 8) | (uint32(c.blue >> 8) << 16);
}

} // namespace

MsTextEdit::MsTextEdit() = default;

MsTextEdit::~MsTextEdit() = default;

tresult MsTextEdit::queryInterface(const TUID& iid, void** obj) {
    if (iid == IPlatformTextEdit::iid) {
        addRef();
        *obj = static_cast<IPlatformTextEdit*>(&editPart);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

MsTextEdit* MsTextEdit::fromUserData(int64 userData) {
    if (!userData) return nullptr;
    CmObject* object = castToCmObject(reinterpret_cast<FUnknown*>(static_cast<intptr_t>(userData)));
    return object && object->isTypeOf("MsTextEdit") ? static_cast<MsTextEdit*>(object) : nullptr;
}

MsTextEdit* MsTextEdit::create(UTextEdit* textEdit, const URect& rect) {
    UValue* value = textEdit ? textEdit->getValue() : nullptr;
    if (!value || !textEdit->getWindow()) return nullptr;
    auto* edit = new MsTextEdit;
    edit->owner = textEdit;
    edit->maxLength = textEdit->getMaxLength();
    edit->passesDialogKeys = textEdit->passesDialogKeys();
    edit->masked = textEdit->masksEntry();
    const uint8 align = textEdit->getAlignment();
    edit->alignment = (align & 0x2) ? kAlignRight : (align & 0x1) ? kAlignLeft : kAlignCenter;
    const int32 inset = textEdit->getTextInset();
    edit->margin = inset;
    // Laid m pixels further left than the rect, so that the text starts where the view drew it.
    UPoint topLeft(rect.rect.left - inset, rect.rect.top);
    UPoint bottomRight(rect.rect.right, rect.rect.bottom);
    textEdit->windowToClient(topLeft);
    textEdit->windowToClient(bottomRight);
    edit->frame = URect(FRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y));
    edit->font = textEdit->getFont();
    edit->setColors(edit->font.getColor(), textEdit->getBackgroundColor());
    String text;
    value->toString(text);
    const char16* chars = text.text16();
    edit->content.assign(chars ? chars : u"");
    if (int32(edit->content.size()) > edit->maxLength) edit->content.resize(size_t(edit->maxLength));
    // All of the text selected, as a field that takes the focus shows it.
    edit->anchor = 0;
    edit->caret = int32(edit->content.size());
    edit->scrollToCaret();
    return edit;
}

void MsTextEdit::setColors(const UColor& text, const UColor& background) {
    textUColor = text;
    backgroundUColor = background;
    // Light on light or dark on dark cannot be read: the background's contrast variant.
    if ((editBrightnessOf(text) > 0.5f) == (editBrightnessOf(background) > 0.5f)) {
        int32 hue = 0, saturation = 0, lightness = 0;
        backgroundUColor.getHLS(hue, saturation, lightness);
        backgroundUColor.setHLS(hue, saturation,
                                lightness > 127 ? lightness / 4 : 255 - (255 - lightness) / 4);
        if ((editBrightnessOf(text) > 0.5f) == (editBrightnessOf(backgroundUColor) > 0.5f))
            backgroundUColor = editBrightnessOf(text) > 0.5f ? UColor(0, 0, 0, 0xFFFF)
                                                             : UColor(0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF);
    }
    textColor = colorRefOf(textUColor);
    backgroundColor = colorRefOf(backgroundUColor);
}

// --- the interface ---

void MsTextEdit::setText(const char16* text) {
    content.assign(text ? text : u"");
    if (int32(content.size()) > maxLength) content.resize(size_t(maxLength));
    if (!content.empty() && isHighSurrogate(content.back())) content.pop_back();
    caret = anchor = int32(content.size());
    scrollToCaret();
    redraw();
}

void MsTextEdit::getText(String& out) const {
    if (content.empty()) {
        out = String(u"");
        return;
    }
    out = String(content.c_str(), int32(content.size()));
}

void MsTextEdit::setSelection(int32 start, int32 end) {
    const int32 length = int32(content.size());
    if (start < 0) {
        caret = anchor = length;
    } else {
        if (end < 0 || end > length) end = length;
        anchor = std::min(start, length);
        caret = end;
    }
    scrollToCaret();
    redraw();
}

bool MsTextEdit::getSelection(int32& start, int32& end) const {
    start = selectionStart();
    end = selectionEnd();
    return true;
}

// --- editing ---

bool MsTextEdit::ownerHolds() const {
    return owner && owner->getNativeEdit() == this;
}

bool MsTextEdit::keyDown(const UKeyCode& key) {
    // The owner may end the entry (and release this field) while it handles the key.
    addRef();
    UTextEdit* holder = owner;
    if (holder) holder->addRef();
    bool handled = false;
    if (holder && holder->handleEntryKey(key))
        handled = true;
    else if (!holder || ownerHolds())
        handled = editKey(key);
    if (holder) holder->release();
    release();
    return handled;
}

bool MsTextEdit::editKey(const UKeyCode& key) {
    const uint8 mods = key.modifiers;
    const bool shift = (mods & UKeyCode::kShift) != 0;
    const bool control = (mods & UKeyCode::kControl) != 0;
    const bool other = (mods & (UKeyCode::kAlternate | UKeyCode::kMeta)) != 0;
    const int32 length = int32(content.size());
    switch (key.virtualKey) {
    case UKeyCode::kLeft:
        if (other) return false;
        if (control)
            moveCaret(previousWordStart(shownText(), caret), shift);
        else if (hasSelection() && !shift)
            moveCaret(selectionStart(), false);
        else
            moveCaret(caret > 0 && isLowSurrogate(content[size_t(caret - 1)]) ? caret - 2 : caret - 1, shift);
        return true;
    case UKeyCode::kRight:
        if (other) return false;
        if (control)
            moveCaret(nextWordStart(shownText(), caret), shift);
        else if (hasSelection() && !shift)
            moveCaret(selectionEnd(), false);
        else
            moveCaret(caret < length && isHighSurrogate(content[size_t(caret)]) ? caret + 2 : caret + 1,
                      shift);
        return true;
    case UKeyCode::kHome:
        if (other) return false;
        moveCaret(0, shift);
        return true;
    case UKeyCode::kEnd:
        if (other) return false;
        moveCaret(length, shift);
        return true;
    case UKeyCode::kBackspace:
        if (other) return false;
        if (!hasSelection()) {
            if (caret == 0) return true;
            int32 from = control ? previousWordStart(shownText(), caret) : caret - 1;
            if (!control && from > 0 && isLowSurrogate(content[size_t(from)])) --from;
            anchor = from;
        }
        if (deleteSelection()) changed();
        return true;
    case UKeyCode::kDelete:
        if (other) return false;
        if (shift && !control) {
            cut();
            return true;
        }
        if (!hasSelection()) {
            if (caret >= length) return true;
            int32 to = control ? nextWordStart(shownText(), caret) : caret + 1;
            if (!control && to < length && isLowSurrogate(content[size_t(to)])) ++to;
            anchor = to;
        }
        if (deleteSelection()) changed();
        return true;
    case kInsertKey:
        if (other) return false;
        if (control && !shift)
            copy();
        else if (shift && !control)
            paste();
        return true;
    case UKeyCode::kTab:
        // Focus navigation goes on.
        return false;
    default:
        break;
    }
    if (control && !other && key.virtualKey == UKeyCode::kNoKey) {
        switch (key.character | 0x20) {
        case u'a':
            setSelection(0, -1);
            offerPrimary();
            return true;
        case u'c':
            copy();
            return true;
        case u'x':
            cut();
            return true;
        case u'v':
            paste();
            return true;
        default:
            break;
        }
    }
    // Strokes with Control, Alt or Meta are commands, not text. Every other stroke stays in the
    // field, so that typing never runs a key command (Space starts the transport).
    if (mods & kEditCommandModifiers) return false;
    const char16 typed = typedCharacter(key);
    if (typed < 0x20 || typed == 0x7F || (typed >= 0x80 && typed < 0xA0)) return true;
    // A key-code field shows only what its own key handling writes.
    if (owner && owner->isTypeOf("UKeyCodeEdit")) return true;
    if (replaceSelection(std::u16string(1, typed))) changed();
    return true;
}

void MsTextEdit::moveCaret(int32 position, bool extend) {
    caret = std::clamp(position, 0, int32(content.size()));
    if (!extend) anchor = caret;
    scrollToCaret();
    if (extend) offerPrimary();
    redraw();
}

bool MsTextEdit::deleteSelection() {
    if (!hasSelection()) return false;
    const int32 start = selectionStart();
    content.erase(size_t(start), size_t(selectionEnd() - start));
    caret = anchor = start;
    scrollToCaret();
    return true;
}

bool MsTextEdit::replaceSelection(const std::u16string& text) {
    const int32 start = selectionStart();
    const int32 removed = selectionEnd() - start;
    const int32 room = maxLength - (int32(content.size()) - removed);
    std::u16string insert = text;
    if (int32(insert.size()) > std::max(room, 0)) {
        insert.resize(size_t(std::max(room, 0)));
        if (!insert.empty() && isHighSurrogate(insert.back())) insert.pop_back();
    }
    if (insert.empty() && removed == 0) return false;
    content.replace(size_t(start), size_t(removed), insert);
    caret = anchor = start + int32(insert.size());
    scrollToCaret();
    return true;
}

void MsTextEdit::changed() {
    modified = true;
    redraw();
    if (!owner) return;
    UTextEdit* holder = owner;
    holder->addRef();
    holder->textChanged();
    holder->release();
}

std::u16string MsTextEdit::shownText() const {
    return masked ? std::u16string(content.size(), u'*') : content;
}

std::vector<uint8> MsTextEdit::selectedBytes() const {
    // A secret text never leaves the field.
    if (masked) return {};
    const int32 start = selectionStart();
    return utf8Of(content.substr(size_t(start), size_t(selectionEnd() - start)));
}

void MsTextEdit::offerPrimary() {
    if (!hasSelection() || masked) return;
    plat::setPrimarySelection(selectedBytes());
}

void MsTextEdit::redraw() {
    if (owner) owner->invalidate();
}

bool MsTextEdit::copy() {
    if (!hasSelection() || masked) return false;
    const int32 start = selectionStart();
    return plat::setClipboard(
        clipboardOwnerOf(owner),
        {{"UTF8_STRING", utf8Of(content.substr(size_t(start), size_t(selectionEnd() - start)))}});
}

bool MsTextEdit::cut() {
    if (!copy()) return false;
    if (deleteSelection()) changed();
    return true;
}

bool MsTextEdit::paste() {
    std::vector<uint8> bytes;
    if (!readClipboardText(bytes)) return false;
    return pasteBytes(bytes);
}

bool MsTextEdit::pastePrimary() {
    std::vector<uint8> bytes;
    if (!plat::getPrimarySelection(bytes)) return false;
    return pasteBytes(bytes);
}

bool MsTextEdit::pasteBytes(const std::vector<uint8>& utf8) {
    const int32 room = maxLength - (int32(content.size()) - (selectionEnd() - selectionStart()));
    const std::u16string text = cleanOutsideText(utf8.data(), utf8.size(), room);
    if (!replaceSelection(text)) return false;
    changed();
    return true;
}

bool MsTextEdit::dropText(const std::vector<uint8>& utf8, const UPoint& where) {
    caret = anchor = indexAt(where.x);
    return pasteBytes(utf8);
}

bool MsTextEdit::mouseDown(const UPoint& where, int32 buttons, int32 modifiers, int32 clicks) {
    if (buttons & 2) {
        // The middle button pastes PRIMARY where it was pressed.
        caret = anchor = indexAt(where.x);
        pastePrimary();
        redraw();
        return true;
    }
    if (!(buttons & 1) && buttons != 0) return true;
    static int64 lastPress = 0;
    static UPoint lastWhere;
    const int64 now = nowMs();
    if (clicks < 2 && now - lastPress < kDoubleClickMs &&
        std::abs(where.x - lastWhere.x) <= kDoubleClickSlop &&
        std::abs(where.y - lastWhere.y) <= kDoubleClickSlop)
        clicks = 2;
    lastPress = clicks >= 2 ? 0 : now;
    lastWhere = where;
    const int32 at = indexAt(where.x);
    if (clicks >= 2) {
        // A double press selects the word under the pointer.
        int32 start = at, end = at;
        const std::u16string shown = shownText();
        while (start > 0 && isEditWordCharacter(shown[size_t(start - 1)])) --start;
        while (end < int32(shown.size()) && isEditWordCharacter(shown[size_t(end)])) ++end;
        anchor = start;
        caret = end;
        scrollToCaret();
        offerPrimary();
        redraw();
        return true;
    }
    moveCaret(at, (modifiers & UKeyCode::kShift) != 0);
    if (!owner) return true;
    // A drag selects; the loop runs the idle step, which could end the entry.
    addRef();
    UTextEdit* holder = owner;
    holder->addRef();
    UController* ui = UController::instance();
    const int32 startAnchor = anchor;
    while (ownerHolds() && holder->isMouseStillDown()) {
        UPoint point = where;
        holder->getMouseLocation(point);
        const int32 next = indexAt(point.x);
        if (next != caret) {
            anchor = startAnchor;
            moveCaret(next, true);
        }
        if (ui) ui->idle();
    }
    holder->release();
    release();
    return true;
}

// --- geometry and drawing ---

int32 MsTextEdit::widthOf(int32 from, int32 to) const {
    if (to <= from) return 0;
    const std::u16string editPart = shownText().substr(size_t(from), size_t(to - from));
    return font.getStringWidth(editPart.c_str());
}

int32 MsTextEdit::textLeft() const {
    const int32 width = widthOf(0, int32(content.size()));
    const int32 room = frame.rect.getWidth() - margin - 2;
    if (width > room || alignment == kAlignLeft) return frame.rect.left + margin - scroll;
    if (alignment == kAlignRight) return frame.rect.right - 2 - width;
    return frame.rect.left + margin + (room - width) / 2;
}

int32 MsTextEdit::xOf(int32 index) const {
    return textLeft() + widthOf(0, index);
}

int32 MsTextEdit::indexAt(int32 x) const {
    const int32 length = int32(content.size());
    int32 previous = textLeft();
    for (int32 i = 1; i <= length; ++i) {
        if (i < length && isLowSurrogate(content[size_t(i)])) continue;
        const int32 next = textLeft() + widthOf(0, i);
        if (x < (previous + next) / 2) {
            int32 at = i - 1;
            if (at > 0 && isLowSurrogate(content[size_t(at)])) --at;
            return at;
        }
        previous = next;
    }
    return length;
}

void MsTextEdit::scrollToCaret() {
    const int32 room = frame.rect.getWidth() - margin - 2;
    const int32 width = widthOf(0, int32(content.size()));
    if (room <= 0 || width <= room) {
        scroll = 0;
        return;
    }
    const int32 x = widthOf(0, caret);
    if (x - scroll > room) scroll = x - room;
    if (x - scroll < 0) scroll = x;
    if (width - scroll < room) scroll = std::max(0, width - room);
}

void MsTextEdit::draw(UDrawDevice& port, bool focused) {
    URect clip;
    port.getClipRect(clip);
    port.setClipRect(frame);
    port.setStandardBrush(0);
    port.setBrush(UBrush(backgroundUColor));
    port.fillRect(frame);
    UFont shown(font);
    shown.setColor(textUColor);
    port.setFont(shown);
    const int32 left = textLeft();
    const int32 huge = widthOf(0, int32(content.size())) + 8;
    const std::u16string visible = shownText();
    port.drawString(visible.c_str(), URect(FRect(left, frame.rect.top, left + huge, frame.rect.bottom)), 0x1,
                    0);
    if (hasSelection()) {
        const int32 start = selectionStart(), end = selectionEnd();
        const int32 x0 = xOf(start), x1 = xOf(end);
        port.setBrush(UBrush(textUColor));
        port.fillRect(URect(FRect(x0, frame.rect.top + 1, x1, frame.rect.bottom - 1)));
        UFont inverse(font);
        inverse.setColor(backgroundUColor);
        port.setFont(inverse);
        const std::u16string selected = visible.substr(size_t(start), size_t(end - start));
        port.drawString(selected.c_str(), URect(FRect(x0, frame.rect.top, x1 + 8, frame.rect.bottom)), 0x1,
                        0);
    }
    if (focused) {
        const int32 x = xOf(caret);
        port.setPen(UPen(textUColor));
        port.moveTo(UPoint(x, frame.rect.top + 2));
        port.lineTo(UPoint(x, frame.rect.bottom - 2));
    }
    port.setClipRect(clip);
}

// --- words and outside text ---

int32 MsTextEdit::previousWordStart(const std::u16string& text, int32 position) {
    int32 i = std::clamp(position, 0, int32(text.size()));
    while (i > 0 && !isEditWordCharacter(text[size_t(i - 1)])) --i;
    while (i > 0 && isEditWordCharacter(text[size_t(i - 1)])) --i;
    return i;
}

int32 MsTextEdit::nextWordStart(const std::u16string& text, int32 position) {
    const int32 length = int32(text.size());
    int32 i = std::clamp(position, 0, length);
    while (i < length && isEditWordCharacter(text[size_t(i)])) ++i;
    while (i < length && !isEditWordCharacter(text[size_t(i)])) ++i;
    return i;
}

namespace {

std::u16string decodeText(const uint8* bytes, size_t size, int32 room, bool oneLine) {
    std::u16string out;
    if (room <= 0 || !bytes) return out;
    const size_t limit = size_t(room);
    auto put = [&](uint32 c) {
        // Control characters other than tab become spaces: the field holds one line.
        if (oneLine && ((c < 0x20 && c != u'\t') || c == 0x7F || (c >= 0x80 && c < 0xA0))) c = u' ';
        if (c >= 0x10000) {
            if (out.size() + 2 > limit) return false;
            c -= 0x10000;
            out.push_back(char16(0xD800 + (c >> 10)));
            out.push_back(char16(0xDC00 + (c & 0x3FF)));
        } else {
            if (out.size() + 1 > limit) return false;
            out.push_back(char16(c));
        }
        return true;
    };
    size_t i = 0;
    while (i < size) {
        const uint8 b = bytes[i];
        uint32 c = 0;
        size_t need = 0;
        uint32 min = 0;
        if (b < 0x80) {
            c = b;
        } else if (b >= 0xC2 && b <= 0xDF) {
            c = b & 0x1F, need = 1, min = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            c = b & 0x0F, need = 2, min = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            c = b & 0x07, need = 3, min = 0x10000;
        } else {
            // A stray continuation byte or a byte no UTF-8 text holds.
            if (!put(kReplacement)) break;
            ++i;
            continue;
        }
        size_t used = 1;
        bool valid = true;
        for (size_t k = 0; k < need; ++k) {
            if (i + used >= size || (bytes[i + used] & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            c = (c << 6) | (bytes[i + used] & 0x3F);
            ++used;
        }
        // Overlong forms, surrogates and values past U+10FFFF are not text either.
        if (valid && (c < min || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)) valid = false;
        if (!put(valid ? c : kReplacement)) break;
        i += used;
    }
    return out;
}

} // namespace

std::u16string MsTextEdit::cleanOutsideText(const uint8* bytes, size_t size, int32 room) {
    return decodeText(bytes, size, room, true);
}

std::u16string MsTextEdit::decodeOutsideText(const uint8* bytes, size_t size, int32 room) {
    return decodeText(bytes, size, room, false);
}
