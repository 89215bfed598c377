/*
 * Edits a value's text through a native field laid over the control; a non-null nativeEdit is what
 * marks an entry as open. Gaining the focus, or a press on a control that takes no focus, leads to
 * beginTextEntry, which places the field and registers the control with the desktop.
 * closeTextEntry ends the entry for Return, Escape, focus loss and removal, and decides whether
 * writeText sends the text to the value. Text set while no field can open waits in pendingText.
 * During a write the static commitByReturn tells listeners how the text was committed.
 */
#include "sequencer/ui/views/utextedit.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/codepage.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/commands/gkeycommand.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/views/uautocomplete.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/dragdrop/udragpack.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/window/mstextedit.h"

#include <algorithm>
#include <vector>

CMOBJECT_REGISTER(UTextEdit, UTextDisplay, 0)

bool UTextEdit::commitByReturn = false;

namespace {

// Shift is not in the mask, so Shift+Return still accepts the text and Shift+Up still steps a
// numeric value.
constexpr uint8 kEntryCommandModifiers = UKeyCode::kControl | UKeyCode::kAlternate | UKeyCode::kMeta;
// Value kinds (`UValue::getKind`) whose Up and Down keys step the value.
constexpr int32 kNumericKind = 2;
constexpr int32 kListKind = 3;
constexpr int32 kTextEditLeftButton = 1;
constexpr int32 kTextEditRightButton = 4;

// MsTextEdit::dropText is handed UTF-8 bytes without a terminator; a null text becomes an empty
// vector.
std::vector<uint8> utf8Bytes(const String& text) {
    const char16* chars = text.text16();
    const std::string bytes = utf16ToUtf8(chars ? chars : u"", text.length());
    return std::vector<uint8>(bytes.begin(), bytes.end());
}

} // namespace

// Two arguments select the short form below, so a default control has no title and is
// left-aligned.
UTextEdit::UTextEdit() : UTextEdit(URect(FRect(0, 0, 100, 20)), nullptr) {}

UTextEdit::UTextEdit(const URect& frame, uint32 style, UValue* value, const char16* name, int32 width)
    : UTextDisplay(frame, style, value, name, width) {
    // A virtual call made by the base constructor cannot reach this class's setStyle, so the style
    // is applied again here.
    applyStyle();
    // The given frame is kept just when kSizeDisplay is set without kAutoWidth. Called from a
    // constructor, this cannot reach a subclass's sizeToContent, so a subclass with its own sizing
    // must size itself afterwards.
    if (!(style & kSizeDisplay) || (style & kAutoWidth)) sizeToContent(0, 0);
}

UTextEdit::UTextEdit(const URect& frame, uint32 style, const char16* text, const char16* name, int32 width)
    : UTextDisplay(frame, style, nullptr, name, width) {
    // The base received a null value and made its own, which takes the text here; null text counts
    // as empty.
    getValue()->plugSetText(text ? text : u"");
    applyStyle();
    if (!(style & kSizeDisplay) || (style & kAutoWidth)) sizeToContent(0, 0);
}

// The frame stays as given, because this form does not call sizeToContent.
UTextEdit::UTextEdit(const URect& frame, UValue* value, const char8* viewName)
    : UTextDisplay(frame, kNoTitle, value, nullptr, -1) {
    if (viewName) UView::setName(String(viewName).text16());
    alignment = kAlignLeft;
    applyStyle();
}

// The field, the pending text and openedByPress start from their defaults, so uncommitted text
// stays with the original.
UTextEdit::UTextEdit(const UTextEdit& other)
    : UTextDisplay(other), maxLength(other.maxLength), passKeys(other.passKeys) {
    applyStyle();
}

UTextEdit::~UTextEdit() {
    // Destruction commits nothing: text still in the field is dropped. The desktop is told first
    // so that it keeps no pointer to a destroyed view, and the field is detached before the
    // release so that it no longer refers to the control if someone else holds it.
    if (nativeEdit) {
        if (UDesktop* desktop = UDesktop::instance())
            if (desktop->getEditingView() == this) desktop->setEditingView(nullptr);
        nativeEdit->detach();
        nativeEdit->release();
        nativeEdit = nullptr;
    }
}

void UTextEdit::applyStyle() {
    const uint32 style = getStyle();
    // With kDoubleClick or kRightClick the control takes no focus, so a plain click cannot open
    // the field by way of onFocusGained; onMouseDown opens it directly once the press qualifies.
    setFocusable(!(style & (kDoubleClick | kRightClick)));
    setTakesRightClicks((style & kRightClick) != 0);
}

void UTextEdit::setStyle(uint32 bits) {
    UTextDisplay::setStyle(bits);
    applyStyle();
}

void UTextEdit::setMaxLength(int32 length) {
    // The limit is at least one: 0 and -5 both become 1.
    maxLength = length < 1 ? 1 : length;
    if (nativeEdit) nativeEdit->setMaxLength(maxLength);
}

void UTextEdit::setPassesDialogKeys(bool on) {
    passKeys = on;
    if (nativeEdit) nativeEdit->setPassesDialogKeys(on);
}

// --- text entry ---

bool UTextEdit::beginTextEntry() {
    // The field is placed in window coordinates, so a control outside a window cannot open one;
    // setEditText then falls back to pendingText.
    if (nativeEdit || !getWindow()) return false;
    URect visible;
    if (!getVisibleClientRect(visible)) visible.rect = FRect(0, 0, getClientWidth(), getClientHeight());
    UPoint topLeft(visible.rect.left, visible.rect.top);
    UPoint bottomRight(visible.rect.right, visible.rect.bottom);
    clientToWindow(topLeft);
    clientToWindow(bottomRight);
    const int32 inset = getTextInset();
    // The inset is taken off the left side always and off the right side only when the text is not
    // left-aligned. With an inset of 3, a visible span of 10 to 110 gives 13 to 110 left-aligned
    // and 13 to 107 otherwise.
    FRect field(topLeft.x + inset, topLeft.y, bottomRight.x, bottomRight.y);
    if (!(alignment & kAlignLeft)) field.right -= inset;
    // The height of the text, placed as the alignment says.
    URect extent;
    getFont().getStringExtent(u"Ag", extent);
    // Two pixels more than the text, but no taller than the visible area. With a 20 pixel area and
    // 14 pixel text the field is 16 high, and centring moves its top down by (20 - 16) / 2 = 2.
    const int32 height = std::min(extent.rect.getHeight() + 2, field.getHeight());
    if (height > 0) {
        if (alignment & kAlignTop)
            field.bottom = field.top + height;
        else if (alignment & kAlignBottom)
            field.top = field.bottom - height;
        else {
            field.top += (field.getHeight() - height) / 2;
            field.bottom = field.top + height;
        }
    }
    MsTextEdit* edit = MsTextEdit::create(this, URect(field));
    // Nothing has been changed up to here, so a failed creation leaves the pending text for a
    // later try.
    if (!edit) return false;
    nativeEdit = edit;
    if (hasPendingText) {
        // Pending text moves into the field and is marked modified; otherwise closeTextEntry would
        // take it for untouched text when the focus is lost and not write it.
        edit->setText(pendingText.text16());
        edit->setModified(true);
        hasPendingText = false;
    }
    if (UDesktop* desktop = UDesktop::instance()) desktop->setEditingView(this);
    invalidate();
    return true;
}

void UTextEdit::writeText(const String& text, bool byReturn) {
    UValue* value = getValue();
    // Without a value, or with a disabled one, the text is dropped silently.
    if (!value || !isValueEnabled()) return;
    // The flag is shared by all text edits. Saving and restoring it, instead of clearing it, keeps
    // it right when a listener of this write commits another field.
    const bool saved = commitByReturn;
    commitByReturn = byReturn;
    const char16* chars = text.text16();
    // Values that ask for brackets see the text change as one edit, ended as accepted.
    if (value->hasBracketedEdits()) {
        value->beginEdit();
        value->plugSetText(chars ? chars : u"");
        value->endEdit(true);
    } else {
        value->plugSetText(chars ? chars : u"");
    }
    commitByReturn = saved;
}

void UTextEdit::closeTextEntry(bool accept, bool byReturn) {
    // The value's controller may drop the control while it is told.
    addRef();
    // Completion is ended while nativeEdit is still set.
    UAutoCompleteController::endCompletion(this);
    if (UDesktop* desktop = UDesktop::instance())
        if (desktop->getEditingView() == this) desktop->setEditingView(nullptr);
    MsTextEdit* edit = nativeEdit;
    // Cleared before anything is written, so the value's change message finds no open field in
    // notify, and a nested closeTextEntry has no field to close twice.
    nativeEdit = nullptr;
    openedByPress = false;
    bool write = false;
    String text;
    if (accept && edit) {
        // The text must be read now, because the field is detached and released before the write.
        edit->getText(text);
        write = true;
        if (!(getStyle() & kAlwaysWrite)) {
            // Return on a control without kLive writes even unchanged text, so pressing it on an
            // untouched "abc" sends "abc" again. Focus loss, and any close under kLive, writes
            // only a modified text that differs from the value's; kAlwaysWrite skips the
            // comparison altogether.
            const bool compare = (getStyle() & kLive) || !byReturn;
            if (compare) {
                String current;
                UTextDisplay::getText(current);
                // Only what the user changed is written: a text cut to the maximum length by
                // being shown is not.
                write = edit->isModified() && !(current == text);
            }
        }
    } else if (accept && hasPendingText) {
        // Pending text has no field to ask whether it was modified, so it is written without
        // comparison.
        text = pendingText;
        write = true;
    }
    // Pending text is forgotten on a refused close too, which is how revert discards it.
    hasPendingText = false;
    if (edit) {
        edit->detach();
        edit->release();
    }
    if (write) writeText(text, byReturn);
    // Those who watch the control hear that its entry ended.
    if (edit) notifyChanged(UValue::kChanged);
    invalidate();
    // A listener may have dropped the last other reference, so nothing may touch the control after
    // this line.
    release();
}

void UTextEdit::textChanged() {
    // With kLive each change of the field is written at once, as an edit that did not come from
    // Return.
    if (!(getStyle() & kLive) || !nativeEdit) return;
    String text;
    nativeEdit->getText(text);
    writeText(text, false);
}

// --- the older, code-facing operations ---

String UTextEdit::getText() {
    String out;
    getText(out);
    return out;
}

// The order matters: the open field's text wins over pending text, and that over the value's.
void UTextEdit::getText(String& out) {
    if (nativeEdit) {
        nativeEdit->getText(out);
        return;
    }
    if (hasPendingText) {
        out = pendingText;
        return;
    }
    UTextDisplay::getText(out);
}

int32 UTextEdit::getCaret() {
    if (nativeEdit) return nativeEdit->getCaret();
    return getText().length();
}

void UTextEdit::setText(const char16* text) {
    if (nativeEdit) {
        nativeEdit->setText(text);
        return;
    }
    UTextDisplay::setText(text);
}

void UTextEdit::setEditText(const char16* newText) {
    if (!nativeEdit) beginTextEntry();
    if (nativeEdit) {
        nativeEdit->setText(newText);
        // Marked as a user's change so that a later focus loss writes it.
        nativeEdit->setModified(true);
        return;
    }
    std::u16string cut(newText ? newText : u"");
    // No field is there to enforce the limit, so the cut is made here, in UTF-16 units: with a
    // limit of 4, "String" is kept as "Stri".
    if (int32(cut.size()) > maxLength) cut.resize(size_t(maxLength));
    pendingText = String(cut.c_str(), int32(cut.size()));
    hasPendingText = true;
    invalidate();
}

void UTextEdit::commit() {
    if (nativeEdit || hasPendingText)
        closeTextEntry(true, true);
    else {
        // With nothing open or pending the value's own text is written back, so its listeners
        // still receive a commit by Return.
        String text;
        UTextDisplay::getText(text);
        writeText(text, true);
    }
}

void UTextEdit::revert() {
    closeTextEntry(false, false);
}

// --- keys ---

bool UTextEdit::handleEntryKey(const UKeyCode& key) {
    // A field whose value's controller completes hands the stroke to the completion first.
    if (nativeEdit && UAutoCompleteController::handleKey(this, key)) return true;
    const bool commandHeld = (key.modifiers & kEntryCommandModifiers) != 0;
    UDesktop* desktop = UDesktop::instance();
    switch (key.virtualKey) {
    case UKeyCode::kTab:
        // Focus navigation goes on.
        return false;
    case UKeyCode::kPageUp:
    case UKeyCode::kPageDown:
        if (commandHeld) return false;
        return desktop && desktop->onNavigationKey(key);
    case UKeyCode::kReturn:
    case UKeyCode::kEnter: {
        if (commandHeld) return false;
        // Noted before the close, which sets nativeEdit to null.
        const bool open = nativeEdit != nullptr;
        closeTextEntry(true, true);
        if (passKeys) return false;
        // Closing the window takes precedence over giving the focus back. The focus is restored
        // only if a field was open and the control still has the focus, since a listener of the
        // commit may have moved it.
        if (UWindow* window = getWindow(); window && (getStyle() & kCloseWindow))
            UWindow::postClose(window);
        else if (open && desktop && desktop->getFocusView() == this)
            desktop->restoreFocus();
        return true;
    }
    case UKeyCode::kEscape: {
        if (commandHeld) return false;
        const bool open = nativeEdit != nullptr;
        closeTextEntry(false, false);
        if (passKeys) return false;
        // Unlike Return, Escape is not taken when no field was open, so that others can act on it.
        if (!open) return false;
        if (UWindow* window = getWindow(); window && (getStyle() & kCloseWindow))
            UWindow::postClose(window);
        else if (desktop && desktop->getFocusView() == this)
            desktop->restoreFocus(); // the focus goes back to where it was
        return true;
    }
    case UKeyCode::kUp:
    case UKeyCode::kDown: {
        if (commandHeld) return false;
        UValue* value = getValue();
        const int32 kind = value ? value->getKind() : 0;
        // Only these two kinds step; with others the stroke is offered to the parent.
        if (value && (kind == kNumericKind || kind == kListKind)) {
            if (key.virtualKey == UKeyCode::kUp)
                value->increment();
            else
                value->decrement();
            // The field is updated here because notify leaves a modified field alone, and the
            // stepped value would otherwise not show.
            if (nativeEdit) {
                String text;
                UTextDisplay::getText(text);
                nativeEdit->setText(text.text16());
                nativeEdit->setSelection(0, -1);
            }
            return true;
        }
        UView* parent = getParent();
        return parent && parent->onKeyDown(key);
    }
    default: {
        // The keys bound to focus navigation move the focus as Tab and Shift+Tab do.
        GCommandManager* commands = GCommandManager::instance();
        GKeyCommand* entry = commands ? commands->findKeyCommand(key) : nullptr;
        GCommand* command =
            entry ? commands->findCommand(entry->getCategory().text8(), entry->getName().text8()) : nullptr;
        if (!command || !desktop || !(command->getCategory() == String(kFocusCategory))) return false;
        if (command->getName() == String(kFocusForward)) {
            // The key counts as taken whatever the desktop answers.
            desktop->onNavigationKey(UKeyCode(0, UKeyCode::kTab, 0));
            return true;
        }
        if (command->getName() == String(kFocusBackward)) {
            desktop->onNavigationKey(UKeyCode(0, UKeyCode::kTab, UKeyCode::kShift));
            return true;
        }
        return false;
    }
    }
}

bool UTextEdit::onKeyDown(const UKeyCode& key) {
    if (!isEnabled()) return false;
    if (nativeEdit) return nativeEdit->keyDown(key);
    // A focused control whose field could not open still steps and navigates.
    return handleEntryKey(key);
}

// --- mouse and focus ---

bool UTextEdit::onMouseDown(const UPoint& where) {
    if (!isEnabled()) return false;
    UController* ui = UController::instance();
    // The buttons of the event being dispatched are preferred; if there are none, the current
    // button state is used.
    const int32 buttons = ui && ui->getMouseEventButtons() ? ui->getMouseEventButtons() : getMouseButtons();
    const uint32 style = getStyle();
    const bool right = (buttons & kTextEditRightButton) != 0;
    const int32 modifiers = ui ? ui->getModifiers() : 0;
    if (nativeEdit && openedByPress) {
        // The press that focused the control opened the field, which shows its text selected
        // as a field that takes the focus does.
        openedByPress = false;
        return true;
    }
    if (nativeEdit)
        return nativeEdit->mouseDown(where, buttons == 0 ? kTextEditLeftButton : buttons, modifiers, 1);
    if (style & kDoubleClick) {
        if (right || !ui || !ui->isDoubleClick()) return false;
    }
    if (right && (style & kNoRightClickEdit)) return false;
    if ((style & kRightClick) && !right) return false;
    // A focusable control without the focus just takes it, and onFocusGained opens the field. One
    // that has the focus already, or cannot take it, would get no such call, so the field is
    // opened directly.
    if (hasFocus() || !isFocusable())
        beginTextEntry();
    else
        takeFocus();
    return true;
}

void UTextEdit::onFocusGained() {
    UTextDisplay::onFocusGained();
    UController* ui = UController::instance();
    // The flag is set only if the field really opened and a mouse event is being handled; after
    // focus by Tab it stays false and the first press goes to the field.
    if (!nativeEdit) openedByPress = beginTextEntry() && ui && ui->isMouseDispatching();
}

void UTextEdit::onFocusLost() {
    UTextDisplay::onFocusLost();
    // Accepts, but not as by Return, so untouched text is not written.
    if (nativeEdit) closeTextEntry(true, false);
}

void UTextEdit::removed(UView* parent) {
    // Removal drops what was typed, and does so before the base class handles the removal.
    if (nativeEdit) closeTextEntry(false, false);
    UTextDisplay::removed(parent);
}

bool UTextEdit::drawSubViews(const URect& update) {
    if (!nativeEdit && !hasPendingText) return UTextDisplay::drawSubViews(update);
    const uint32 style = getStyle();
    if (!(style & kNoDraw)) {
        UDrawPort port(this);
        const URect box(FRect(0, 0, getClientWidth(), getClientHeight()));
        if (!(style & kTransparent)) {
            port.setBrush(UBrush(getBackgroundColor()));
            port.fillRect(box);
        }
        if (nativeEdit)
            nativeEdit->draw(port, hasFocus());
        else
            drawText(port, box);
    }
    // Calls UControl directly, past UTextDisplay, whose drawing was replaced above.
    return UControl::drawSubViews(update);
}

void UTextEdit::notify(CmObject* sender, int32 message) {
    UTextDisplay::notify(sender, message);
    if (!nativeEdit || sender != getValue() || message != UValue::kChanged) return;
    // The value changed while the field is open: the field follows unless the user is typing.
    if (nativeEdit->isModified()) return;
    String shown, text;
    nativeEdit->getText(shown);
    UTextDisplay::getText(text);
    // Equal text is not set again, so the field is left undisturbed.
    if (!(shown == text)) nativeEdit->setText(text.text16());
}

void UTextEdit::setValue(UValue* newValue) {
    // Refused while the field is open.
    if (nativeEdit) return;
    UTextDisplay::setValue(newValue);
    invalidate();
}

int32 UTextEdit::handleMessage(FMessage* message) {
    if (message && message->isMessage(kSyncValueMessage)) {
        // The field stays open; the message is answered with 1 even if there was nothing to copy.
        if (nativeEdit && getValue()) {
            String text;
            nativeEdit->getText(text);
            getValue()->plugSetText(text.text16() ? text.text16() : u"");
        }
        return 1;
    }
    if (message && nativeEdit && message->isMessage(UMenuItem::kCanSelectMessage)) {
        const int64 tag = message->getInt(UMenuItem::kTagAttribute);
        if (tag >= 8 && tag <= 15) return 1;
    }
    if (message && nativeEdit && message->isMessage(UMenuItem::kSelectMessage)) return 1;
    // The wheel skips the handling of UTextDisplay.
    if (message && message->isMessage("Wheel")) return UControl::handleMessage(message);
    if (const int32 handled = UTextDisplay::handleMessage(message)) return handled;
    // What the field leaves goes to the completion's list.
    return message && nativeEdit && UAutoCompleteController::handleListMessage(*message) ? 1 : 0;
}

int32 UTextEdit::onDrop(const UPoint& where, UDragPack* drag) {
    if (!(getStyle() & kAcceptsDrops)) return 0;
    String text;
    if (!textOfDrag(drag, text)) return 0;
    // An open field inserts the text at the pointer, while without one the drop replaces the whole
    // text.
    if (nativeEdit) {
        // The text goes where the pointer is.
        return nativeEdit->dropText(utf8Bytes(text), where) ? 2 : 0;
    }
    // Dropped text is cleaned and cut as pasted text is.
    const String clean = cleanedOutsideText(text, maxLength);
    UTextDisplay::setText(clean.text16() ? clean.text16() : u"");
    invalidate();
    return 2;
}
