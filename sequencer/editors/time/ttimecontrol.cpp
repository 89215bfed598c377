// The time control: its fields, drawing, keys, mouse, clipboard, drops and the "Add Time" dialog.

#include "sequencer/editors/time/ttimecontrol.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/model/time/transport/itransportdevice.h"
#include "sequencer/model/time/values/tdifftimevalue.h"
#include "sequencer/model/time/values/ttimevalue.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/dialogs/umodaldialog.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/drawing/upen.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/skin/uicontrolelements.h"
#include "sequencer/ui/skin/uiviewclasses.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uschemeclass.h"
#include "sequencer/ui/values/controllers/icontroller.h"
#include "sequencer/ui/views/ulabel.h"
#include "sequencer/ui/views/uvaluebox.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/controller/utimer.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/dragdrop/udragpack.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/plat/selection.h"
#include "sequencer/win/plat/window.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

CMOBJECT_REGISTER_ABSTRACT(TTimeControl, UTextEdit, 1)

namespace {

// The selected field of the control that edits, and the open "Add Time" dialog.
int32 gCurrentField = 0;
// Set just before the modal run in openAddTimeDialog and cleared right after it, so non-null means
// that the dialog is running. The pointer holds no reference of its own.
UModalDialog* gAddTimeDialog = nullptr;

// One measurement per distinct font, shared by the controls until releaseGlyphCache empties the
// list.
struct GlyphCacheEntry {
    UFont font;
    TTimeControl::GlyphMetrics metrics;
};
// A function-local static is built on first use, so controls and procedures do not depend on the
// order in which globals are initialised.
std::vector<GlyphCacheEntry>& glyphCache() {
    static std::vector<GlyphCacheEntry> cache;
    return cache;
}

// The distinct separator characters of every format, in the order the formats meet them.
const std::u16string& separatorCharacters() {
    static const std::u16string characters = [] {
        std::u16string found;
        for (int32 type = 0; type <= TTimeDomain::kMusicalBars; type++) {
            TTimeFields record(type);
            // The separator at index i stands after field i, which is why the last field is left
            // out.
            for (int32 i = 0; i < record.getLastFieldIndex(); i++) {
                const char8* separator = record.getSeparator(i);
                if (!separator || !*separator) continue;
                // Going through uint8 keeps a character above 127 from being sign-extended into a
                // wrong 16-bit code.
                const char16 c = char16(uint8(*separator));
                if (found.find(c) == std::u16string::npos) found.push_back(c);
            }
        }
        return found;
    }();
    return characters;
}

// Size and style are compared on top of the font's own equality, since both change the widths that
// are cached.
bool sameFont(const UFont& a, const UFont& b) {
    return a == b && a.getSize() == b.getSize() && a.getStyle() == b.getStyle();
}

// The text of one field as the control shows it.
std::string fieldText(const TTimeFields& record, int32 index) {
    char8 text[40];
    if (record.getType() == TTimeDomain::kSamples) {
        // Samples are one number in field 0 with at least four digits: 37 is shown as 0037, and
        // 123456 in full.
        std::snprintf(text, sizeof text, "%04" PRId64, record.getField(0));
    } else if (record.isFieldZeroPadded(index)) {
        // The width is passed as an argument: a field of width 2 shows 5 as 05.
        std::snprintf(text, sizeof text, "%0*" PRId64, int(record.getFieldWidth(index)),
                      record.getDisplayField(index));
    } else {
        std::snprintf(text, sizeof text, "%" PRId64, record.getDisplayField(index));
    }
    return text;
}

// The number that typing edits. Samples use raw field 0 whatever the index; other formats use the
// number as displayed. storeFieldNumber must stay its exact counterpart, or a typed digit would
// change the field by the display's shift.
int64 fieldNumber(const TTimeFields& record, int32 index) {
    return record.getType() == TTimeDomain::kSamples ? record.getField(0) : record.getDisplayField(index);
}

void storeFieldNumber(TTimeFields& record, int32 index, int64 number) {
    if (record.getType() == TTimeDomain::kSamples)
        record.setField(0, number);
    else
        record.setDisplayField(index, number);
}

// Gives 0 when no separator follows; drawFields tests for that before drawing.
char16 separatorAfter(const TTimeFields& record, int32 index) {
    const char8* separator = record.getSeparator(index);
    return separator && *separator ? char16(uint8(*separator)) : 0;
}

// A character missing from the table gets the first separator's width. That includes the 0 of
// separatorAfter, so a field without a separator still has that gap in front of it.
double separatorWidth(const TTimeControl::GlyphMetrics& metrics, char16 character) {
    for (int32 i = 0; i < metrics.separatorCount; i++)
        if (metrics.separators[i].character == character) return metrics.separators[i].width;
    return metrics.separatorCount > 0 ? metrics.separators[0].width : 0.0;
}

// Seconds, timecode (types 1 to 7 and 11 to 15): editing starts at the minutes.
bool isClockFormat(int32 type) {
    return (type >= TTimeDomain::kSeconds && type <= TTimeDomain::kFrames30Drop) ||
           (type >= TTimeDomain::kFramesUser && type <= TTimeDomain::kFrames60);
}

// Tests for the bare key: with Shift, Alternate, Control or Meta held it does not match. Whether
// the key is repeating is not looked at.
bool isRepeatedKey(const UKeyCode& key, uint8 code) {
    return key.virtualKey == code && (key.modifiers & (UKeyCode::kShift | UKeyCode::kAlternate |
                                                       UKeyCode::kControl | UKeyCode::kMeta)) == 0;
}

// The "style" words of a skin description: the text display's and the time control's own.
constexpr UTextDisplay::StyleWord kTimeStyleWords[] = {
    {"close-window", UTextDisplay::kCloseWindow},
    {"display-only", TTimeControl::kDisplayOnly},
};

// The same words are read against two vocabularies and the bits are joined, so one attribute can
// mix the text display's words with those of kTimeStyleWords.
uint32 styleOf(const UIViewElement& element) {
    const String* text = element.findPropertyValue("style");
    if (!text) return 0;
    const std::string words = text->text8();
    return UTextDisplay::styleOfWords(words.c_str()) |
           UTextDisplay::styleOfWords(words.c_str(), kTimeStyleWords, int32(std::size(kTimeStyleWords)));
}

UView* makeTimeControl(const UIViewElement& element, UValue* value, IController*) {
    // A value of another type gives no view, because the control edits its value through the
    // TTimeValueBase interface.
    if (!value || !value->isTypeOf("TTimeValueBase")) return nullptr;
    auto* control = new TTimeControl(URect(element.getSizeRect()), styleOf(element), value,
                                     element.getName().text16(), element.getPropertyInt("displaywidth", -1));
    if (const UFont* font = element.getFont()) control->setFont(*font);
    if (element.findPropertyValue("just")) control->setAlignment(uint8(element.getPropertyInt("just", 2)));
    return control;
}

// A "control" element of a skin file naming the class: the control shows the value its name
// stands for; "style", "displaywidth" and "just" are its kept attributes.
UView* makeFileTimeControl(UIViewElement& element, IController* controller) {
    // The kind is tested first because the next line casts the element without a check.
    if (!element.isKindOf(UIElement::kControl)) return nullptr;
    const auto& control = static_cast<const UIControlElement&>(element);
    UValue* value = controller ? controller->findValue(element.getName().text8()) : nullptr;
    if (!value || !value->isTypeOf("TTimeValueBase")) return nullptr;
    const char8* words = control.getXmlAttribute("style");
    const uint32 style =
        UTextDisplay::styleOfWords(words) |
        UTextDisplay::styleOfWords(words, kTimeStyleWords, int32(std::size(kTimeStyleWords)));
    // The preset -1 stands when the attribute is absent, the same default that makeTimeControl
    // uses.
    int32 displayWidth = -1;
    control.getAttributeInt("displaywidth", displayWidth);
    auto* made = new TTimeControl(URect(element.getSizeRect()), style, value, element.getName().text16(),
                                  displayWidth);
    if (const UFont* font = element.getFont()) made->setFont(*font);
    int32 alignment = 0;
    // Without the attribute the right alignment set by the constructor stays.
    if (control.getAttributeInt("just", alignment)) made->setAlignment(uint8(alignment));
    return made;
}

// Two procedures under one name: this one registers the control's classes at start-up, the next
// one frees the glyph cache at shutdown.
const OneTimeProcedure timeControlStartup(true, &TTimeControl::registerSkinClass,
                                          TTimeControl::kProcedureName, 50);
const OneTimeProcedure timeControlShutdown(false, &TTimeControl::releaseGlyphCache,
                                           TTimeControl::kProcedureName, 50);

} // namespace

// The view class is registered on each call, while the static local registers the control class
// once and keeps the answer for later calls.
bool TTimeControl::registerSkinClass() {
    UIViewClasses::registerClass(kSkinClass, &makeTimeControl);
    // The control class of skin files; the registry keeps the first of two registrations.
    static const bool controlClass = UControlClass::registerClass(kSkinClass, &makeFileTimeControl);
    return controlClass;
}

bool TTimeControl::releaseGlyphCache() {
    glyphCache().clear();
    // clear alone keeps the vector's capacity; this asks for the memory to be given back too.
    glyphCache().shrink_to_fit();
    return true;
}

// --- construction ---

TTimeControl::TTimeControl(const URect& size, uint32 style, UValue* value, const char16* viewName,
                           int32 displayWidth)
    : UTextEdit(size, style, value, viewName, displayWidth) {
    alignment = kAlignRight;
    const bool displayOnly = (style & kDisplayOnly) != 0;
    // Done here as well as in setStyle: a virtual call made while the base class is being built
    // does not reach this class's override.
    setFocusable(!displayOnly);
    setTakesRightClicks(!displayOnly);
    // Hit testing and drawing both work from these widths, so they have to exist before the
    // control is used.
    measureGlyphs(getFont(), glyphMetrics);
    reloadFields();
}

// The focus and right-click settings follow the style, so a control switched to display-only no
// longer takes part in editing.
void TTimeControl::setStyle(uint32 bits) {
    UTextEdit::setStyle(bits);
    const bool displayOnly = (bits & kDisplayOnly) != 0;
    setFocusable(!displayOnly);
    setTakesRightClicks(!displayOnly);
}

// The repeat timer is left out: a timer belongs to the control that started it, and that control
// stops it in its destructor.
TTimeControl::TTimeControl(const TTimeControl& other)
    : UTextEdit(other), fields(other.fields), typedDigits(other.typedDigits),
      controlFlags(other.controlFlags), glyphMetrics(other.glyphMetrics) {}

TTimeControl::~TTimeControl() {
    // The timer was created with a pointer to this control and must not outlive it.
    stopRepeat();
}

int32 TTimeControl::getCurrentField() {
    return gCurrentField;
}

UModalDialog* TTimeControl::getAddTimeDialog() {
    return gAddTimeDialog;
}

// Tells the base class's open text field from field editing, which kFieldEditing marks. The two
// exclude each other, and keys, mouse and focus ask this first.
bool TTimeControl::isTextEntryOpen() const {
    return UTextEdit::isEditing();
}

// The type test guards the cast. Callers that tell the value about a change ask again afterwards,
// since a listener may have replaced it.
TTimeValueBase* TTimeControl::getTimeValue() const {
    UValue* value = getValue();
    return value && value->isTypeOf("TTimeValueBase") ? static_cast<TTimeValueBase*>(value) : nullptr;
}

// The widths are measured again with the font, or digits and hit areas would keep the old font's
// spacing.
void TTimeControl::setFont(const UFont& newFont) {
    UTextDisplay::setFont(newFont);
    measureGlyphs(getFont(), glyphMetrics);
    invalidate();
}

// --- glyphs and geometry ---

void TTimeControl::measureGlyphs(const UFont& measured, GlyphMetrics& metrics) {
    // The first font that matches supplies its stored widths, so text is measured once per font
    // and not for each new control.
    for (const GlyphCacheEntry& entry : glyphCache()) {
        if (sameFont(entry.font, measured)) {
            metrics = entry.metrics;
            return;
        }
    }
    GlyphMetrics made;
    // The sample has 30 digits. Dividing by 30.0 keeps the fraction, so a string of 215 pixels
    // gives about 7.17 a digit, where measuring one digit could be off by a good part of a pixel.
    made.digitWidth = measured.getStringWidth(u"032345678903234567890323456789") / 30.0;
    for (char16 c : separatorCharacters()) {
        // The array in the metrics has a fixed size; separators beyond it fall back to the first
        // one's width.
        if (made.separatorCount >= kMaxSeparators) break;
        const std::u16string thirty(30, c);
        made.separators[made.separatorCount].character = c;
        made.separators[made.separatorCount].width = measured.getStringWidth(thirty.c_str()) / 30.0;
        made.separatorCount++;
    }
    glyphCache().push_back({measured, made});
    metrics = made;
}

// Field 0 has one extra digit cell, the place of the minus sign; the others include the separator
// in front of them. With digits of 7.2 and a separator of 3.5, a field 0 of width 4 takes 36
// pixels, and a later field of width 2 takes 15 + 4 = 19. Each part is rounded up so that nothing
// is cut.
int32 TTimeControl::fieldWidth(int32 index, const TTimeFields& record, const GlyphMetrics& metrics) {
    if (index <= 0) return int32(std::ceil((record.getFieldWidth(0) + 1) * metrics.digitWidth));
    return int32(std::ceil(record.getFieldWidth(index) * metrics.digitWidth)) +
           int32(std::ceil(separatorWidth(metrics, separatorAfter(record, index - 1))));
}

// Adds up field widths from the edge the text is aligned to until the point is passed. A point
// beyond the fields gives false and leaves index as it was.
bool TTimeControl::fieldAtPoint(const UPoint& where, int32& index) const {
    int32 first = 0;
    int32 last = 0;
    fields.getVisibleRange(true, first, last);
    if (alignment & kAlignLeft) {
        int32 sum = 0;
        for (int32 i = first; i <= last; i++) {
            sum += fieldWidth(i, fields, glyphMetrics);
            if (sum > where.x) {
                index = i;
                return true;
            }
        }
        return false;
    }
    // With a client width of 100 and a last field of 19 pixels, the edge is 81: x = 82 hits the
    // last field, x = 81 the one before it.
    int32 edge = getClientWidth();
    for (int32 i = last; i >= first; i--) {
        edge -= fieldWidth(i, fields, glyphMetrics);
        if (edge < where.x) {
            index = i;
            return true;
        }
    }
    return false;
}

// Moves the selection shared by the time controls, holding it between 0 and the last visible
// field. A real move resets typedDigits, so that the next digit replaces the number instead of
// extending it. A step past either end changes nothing, and typing goes on in the same field.
void TTimeControl::selectField(int32 index) {
    if (index != gCurrentField) {
        int32 first = 0;
        int32 last = 0;
        fields.getVisibleRange(true, first, last);
        const int32 clamped = std::clamp(index, 0, last);
        if (clamped != gCurrentField) {
            gCurrentField = clamped;
            // confirm treats a typed bar number specially only if the selection has not left field
            // 0 since editing began.
            if (clamped != 0) controlFlags &= uint16(~kStartedAtFirstField);
            typedDigits = 0;
        }
    }
    // The highlight is drawn during field editing alone, so otherwise there is nothing to redraw.
    if (controlFlags & kFieldEditing) invalidate();
}

// Adds delta to one field in a copy and lets the value resolve it, so carries and limits come back
// through getFields. Arrow keys, wheel, drags and repeats all come here; a delta of 0 or a value
// that cannot be edited does nothing.
void TTimeControl::nudgeField(int32 index, int64 delta, bool notify) {
    TTimeValueBase* value = getTimeValue();
    if (delta == 0 || !value || !isEditable()) return;
    TTimeFields copy(fields);
    copy.addToField(index, delta);
    if (controlFlags & kPopupField) {
        // Every change of the "Add Time" value adds it to the opener and closes the dialog: a
        // nudge only changes the offset shown, resolved by a copy of the value that nobody
        // hears; Return writes it once.
        auto* scratch = static_cast<TTimeValueBase*>(value->clone());
        scratch->setFields(copy, false);
        scratch->getFields(fields);
        scratch->release();
        invalidate();
        return;
    }
    // Telling the value's listeners can drop the last outside reference to this control, which is
    // still used below.
    addRef();
    value->setFields(copy, notify && !(controlFlags & kPopupField));
    // The change reaches the control later (deferred); the next nudge must start from the
    // value's new time, not from the fields shown before.
    if (getTimeValue()) getTimeValue()->getFields(fields);
    invalidate();
    release();
}

// --- reading and writing the value ---

void TTimeControl::reloadFields() {
    if (TTimeValueBase* value = getTimeValue()) value->getFields(fields);
    invalidate();
}

void TTimeControl::writeFields() {
    TTimeValueBase* value = getTimeValue();
    // Without a time value the fields shown stay as they are.
    if (!value) return;
    // The value's controller may drop the control while it is told.
    addRef();
    value->setFields(fields, !(controlFlags & kPopupField));
    // Reads back what the value made of the fields, and asks for the value anew because a listener
    // may have changed it.
    if (getTimeValue()) getTimeValue()->getFields(fields);
    release();
}

bool TTimeControl::isValueEnabled() const {
    UValue* value = getValue();
    return value && value->plugIsEnabled();
}

bool TTimeControl::isEditable() const {
    return isValueEnabled() && !(getStyle() & kDisplayOnly);
}

// Decides whether the minus key may act. A difference may be negative, and so may a position whose
// minimum lies below 0. A signed or offset-free position gets no further than that minimum; the
// others may show negative numbers when the bar offset (in the bars format) or the project's time
// offset is below 0.
bool TTimeControl::canBeNegative() const {
    UValue* value = getValue();
    if (!value) return false;
    if (value->isTypeOf("TDiffTimeValue")) return true;
    TTimeValue* position = TTimeValue::cast(value);
    if (!position) return false;
    if (position->getMinValue() < 0.0) return true;
    if (position->isSigned() || position->isNoOffset()) return false;
    if (fields.getType() == TTimeDomain::kMusicalTicks && ITransportDevice::barOffset() < 0) return true;
    return ITransportDevice::projectTimeOffset().value < 0.0;
}

int32 TTimeControl::startField() const {
    // The popup starts on the field that was selected in the opener, which openAddTimeDialog puts
    // back into the shared selection.
    if (controlFlags & kPopupField) return gCurrentField;
    if (!isClockFormat(fields.getType())) return 0;
    // With the minutes at 0 in a compact or signed display, editing starts one field further
    // right.
    if (fields.getDisplayField(2) == 0 &&
        (fields.hasFlag(TTimeFields::kCompact) || fields.hasFlag(TTimeFields::kSigned)))
        return 3;
    return 2;
}

// --- focus ---

void TTimeControl::onFocusGained() {
    // The text field's own handling would open its edit field: the fields are edited instead.
    UTextDisplay::onFocusGained();
    // With the text field open, the focus belongs to typing text and the fields stay out of it.
    if (!isEditable() || !getTimeValue() || isTextEntryOpen()) return;
    const int32 first = startField();
    getValue()->setEditing(true);
    controlFlags |= kFieldEditing;
    typedDigits = 0;
    // A fresh start: the selection is made anew even when the index is the same.
    gCurrentField = -1;
    selectField(first);
    // Set after selectField, because the flag describes where this edit really began.
    if (gCurrentField == 0)
        controlFlags |= kStartedAtFirstField;
    else
        controlFlags &= uint16(~kStartedAtFirstField);
    // Registers this control as the desktop's editing view; endFieldEditing takes the entry back
    // if it is still this control.
    if (UDesktop* desktop = UDesktop::instance()) desktop->setEditingView(this);
    invalidate();
}

void TTimeControl::onFocusLost() {
    if (isTextEntryOpen()) {
        // The text typed goes to the value, which reads it as a time.
        UTextEdit::onFocusLost();
        reloadFields();
        return;
    }
    UTextDisplay::onFocusLost();
    // The test keeps the edit from ending twice when confirm or cancel has already ended it.
    // During cancel the typed fields are dropped instead of written.
    if (controlFlags & kFieldEditing) endFieldEditing(!(controlFlags & kCancelling));
    invalidate();
}

// The single way out of field editing, reached from a lost focus, from confirm, cancel and the end
// of a drag.
void TTimeControl::endFieldEditing(bool write) {
    // Cleared first: taking the window's focus view away below may come back as onFocusLost, which
    // must then find no edit to end.
    controlFlags &= uint16(~kFieldEditing);
    if (UValue* value = getValue()) value->setEditing(false);
    UDesktop* desktop = UDesktop::instance();
    if (desktop && desktop->getEditingView() == this) desktop->setEditingView(nullptr);
    if (UWindow* window = getWindow())
        if (window->getFocusView() == this) window->setFocusView(nullptr);
    // Written after the value has left its editing state, and not at all if the value was disabled
    // in the meantime.
    if (write && isEditable()) writeFields();
    notifyChanged(UValue::kChanged);
    invalidate();
}

// --- value changes ---

void TTimeControl::notify(CmObject* sender, int32 message) {
    if (sender && sender == getValue()) {
        // The fields are refreshed before the base class reacts, so that it works with the new
        // time.
        if (message == UValue::kChanged) reloadFields();
        UTextEdit::notify(sender, message);
        return;
    }
    TTimeValue* offset = sender ? TTimeValue::cast(sender) : nullptr;
    // A sender that is not this control's own value can be the offset of the "Add Time" dialog, on
    // which the opener is registered as a dependent.
    if (offset && message == UValue::kChanged && TTimeValue::cast(getValue())) {
        addOffset(offset);
        return;
    }
    UTextEdit::notify(sender, message);
}

// With the position at 10 seconds and an offset of 2.5, the value becomes 12.5. Closing the dialog
// here ends the modal run after one addition.
void TTimeControl::addOffset(TTimeValue* offset) {
    TTimeValue* value = TTimeValue::cast(getValue());
    if (!value) return;
    TTime sum(value->getTime());
    sum += offset->getTime();
    value->setTimeEdited(sum);
    closeAddTimeDialog();
}

void TTimeControl::setValue(UValue* newValue) {
    UTextEdit::setValue(newValue);
    // The fields are a cached copy of the value's time and have to follow when the value is
    // exchanged.
    reloadFields();
}

void TTimeControl::attached(UView* parentView) {
    reloadFields();
    UTextEdit::attached(parentView);
}

// Leaves editing without writing: what was typed and not confirmed is lost. The value's editing
// state is reset here, since no endFieldEditing follows once the flag is cleared.
void TTimeControl::removed(UView* parentView) {
    stopRepeat();
    if ((controlFlags & kFieldEditing) && getValue() && getValue()->isEditing())
        getValue()->setEditing(false);
    controlFlags &= uint16(~kFieldEditing);
    UTextEdit::removed(parentView);
}

// --- keys ---

void TTimeControl::typeDigit(char16 digit, bool erase) {
    // Works on the field's number as text. In a field of width 3, the first 5 replaces the old
    // number, then 7 and 1 make 57 and 571, and the full field moves the selection on. In the last
    // field the selection cannot move, so a following 2 makes 712.
    const int32 index = gCurrentField;
    const int32 width = fields.getFieldWidth(index);
    std::string text = std::to_string(fieldNumber(fields, index));
    if (erase) {
        if (!text.empty()) text.pop_back();
        // Erasing in an untouched field counts the digits left as typed: 120 becomes 12 with a
        // count of 2, and the next digit extends it instead of replacing it.
        typedDigits =
            typedDigits == 0 ? int8(std::max<size_t>(text.size(), 0)) : int8(std::max(typedDigits - 1, 0));
    } else {
        if (typedDigits == 0)
            text.assign(1, char(digit));
        else
            text.push_back(char(digit));
        // Typing on in the last field keeps shifting digits in; the count only needs to say
        // that the field was typed into.
        typedDigits = int8(std::min(typedDigits + 1, 100));
        // The newest digits shift in from the right, the oldest drop out at the left.
        if (int32(text.size()) > width) text.erase(0, text.size() - size_t(width));
    }
    int64 number = 0;
    for (char c : text)
        if (c >= '0' && c <= '9') number = number * 10 + (c - '0');
    storeFieldNumber(fields, index, number);
    if (typedDigits < width)
        invalidate();
    else
        selectField(gCurrentField + 1);
}

// The close is posted, not carried out here, because the control is still handling a key.
void TTimeControl::postCloseIfAsked() {
    if (getStyle() & kCloseWindow)
        if (UWindow* window = getWindow()) UWindow::postClose(window);
}

void TTimeControl::confirm() {
    if (gAddTimeDialog && (controlFlags & kPopupField)) {
        // Taking the focus away ends the popup field's edit and writes the offset, so it has to
        // come before the dialog is closed.
        if (UDesktop* desktop = UDesktop::instance()) desktop->clearFocusView();
        closeAddTimeDialog();
        return;
    }
    UValue* value = getValue();
    // Holds when editing began in field 0, digits were typed there and the selection has not moved
    // on, for a position in bars. Someone in the middle of bar 5 who types 12 and Return lands at
    // the start of bar 12, not at the same beat in it.
    const bool typedBarNumber = (controlFlags & kStartedAtFirstField) && gCurrentField == 0 &&
                                fields.getType() == TTimeDomain::kMusicalTicks && typedDigits > 0 && value &&
                                !value->isTypeOf("TDiffTimeValue") &&
                                !(TTimeValue::cast(value) && TTimeValue::cast(value)->isSigned());
    if (typedBarNumber) {
        // A bar number and Return: the start of that bar.
        for (int32 i = 1; i <= 3; i++) fields.setField(i, 0);
    }
    // Giving the focus back normally ends the edit through onFocusLost, so the fields must be
    // final by now.
    if (UDesktop* desktop = UDesktop::instance()) desktop->restoreFocus();
    // Without a focus to give back the edit still ends, and what was typed is written.
    if (controlFlags & kFieldEditing) endFieldEditing(true);
    postCloseIfAsked();
}

void TTimeControl::cancel() {
    if (gAddTimeDialog && (controlFlags & kPopupField)) {
        closeAddTimeDialog();
        return;
    }
    // Set before the focus goes back, so that onFocusLost ends the edit without writing; cleared
    // again once the edit has ended.
    controlFlags |= kCancelling;
    reloadFields();
    if (UDesktop* desktop = UDesktop::instance()) desktop->restoreFocus();
    if (controlFlags & kFieldEditing) endFieldEditing(false);
    controlFlags &= uint16(~kCancelling);
    postCloseIfAsked();
}

// The order of the tests matters: an open text field takes the key first, then come Control
// shortcuts, characters and last the named keys. A false answer means that the control had no use
// for the key.
bool TTimeControl::onKeyDown(const UKeyCode& key) {
    if (isTextEntryOpen()) {
        const bool handled = UTextEdit::onKeyDown(key);
        // The key may have closed the text field, and the fields must then show the time it
        // entered.
        if (!isTextEntryOpen()) reloadFields();
        return handled;
    }
    if (!isEditable() || !getTimeValue()) return false;
    // The value's controller may drop the control while a key acts.
    addRef();
    struct Releaser {
        TTimeControl* self;
        ~Releaser() { self->release(); }
    } releaser{this};

    char16 character = key.character;
    // Pad digits become ordinary digits; another named key loses its character, so that it is
    // judged by its key code alone. The erase test below relies on this: Backspace and Delete
    // arrive with character 0.
    if (key.virtualKey >= UKeyCode::kPad0 && key.virtualKey <= UKeyCode::kPad9)
        character = char16(u'0' + (key.virtualKey - UKeyCode::kPad0));
    else if (key.virtualKey != UKeyCode::kNoKey)
        character = 0;
    // Letters are folded to capitals so that the shortcuts work with or without Caps Lock.
    if (character >= u'a' && character <= u'z') character = char16(character - u'a' + u'A');
    const uint8 modifiers = key.modifiers & (UKeyCode::kShift | UKeyCode::kAlternate | UKeyCode::kControl);

    if (modifiers == UKeyCode::kControl) {
        switch (character) {
        case u'A':
        // Taken without effect, so that selecting all and cutting do not travel on to another
        // handler.
        case u'X':
            return true;
        case u'C':
            copyTime();
            return true;
        case u'V':
            pasteTime();
            return true;
        default:
            break;
        }
    }
    if (!(modifiers & (UKeyCode::kControl | UKeyCode::kAlternate))) {
        if ((character >= u'0' && character <= u'9') || key.virtualKey == UKeyCode::kBackspace ||
            key.virtualKey == UKeyCode::kDelete) {
            // Digits are refused unless field editing is on, and the key stays free for others.
            if (!(controlFlags & kFieldEditing)) return false;
            typeDigit(character, character == 0);
            return true;
        }
        if (character == u'+') {
            if (fields.hasFlag(TTimeFields::kNegative)) {
                // The sign changes in the shown fields alone and reaches the value when the edit
                // is written.
                fields.setNegative(false);
                invalidate();
            }
            return true;
        }
        if (character == u'-' || key.virtualKey == UKeyCode::kPadMinus) {
            if (canBeNegative()) {
                fields.setNegative(!fields.hasFlag(TTimeFields::kNegative));
                invalidate();
            }
            return true;
        }
        if (character == u',' || character == u'.' || character == u':' || character == u';') {
            selectField(gCurrentField + 1);
            return true;
        }
    }
    switch (key.virtualKey) {
    case UKeyCode::kReturn:
    case UKeyCode::kEnter:
        confirm();
        return true;
    case UKeyCode::kEscape:
        cancel();
        return true;
    case UKeyCode::kLeft:
        selectField(gCurrentField - 1);
        return true;
    case UKeyCode::kRight:
    case UKeyCode::kPadDecimal:
        selectField(gCurrentField + 1);
        return true;
    default:
        break;
    }
    // Unlike typed digits, a nudge goes to the value at once. With a modifier held the arrows fall
    // through and are left to others.
    if (isRepeatedKey(key, UKeyCode::kUp) || isRepeatedKey(key, UKeyCode::kDown)) {
        nudgeField(gCurrentField, key.virtualKey == UKeyCode::kUp ? 1 : -1, true);
        return true;
    }
    // The pad's plus does not reach the sign branch above, because its character was set to 0. One
    // dialog at a time is allowed, and none from inside the popup field or for a signed value.
    if (isRepeatedKey(key, UKeyCode::kPadPlus)) {
        TTimeValue* position = TTimeValue::cast(getValue());
        if (!(controlFlags & kPopupField) && !gAddTimeDialog && position && !position->isSigned())
            openAddTimeDialog();
        return true;
    }
    return false;
}

// --- the "Add Time" dialog ---

void TTimeControl::openAddTimeDialog() {
    // The dialog adds to a position, so a value that is no TTimeValue opens nothing.
    TTimeValue* value = TTimeValue::cast(getValue());
    if (!value) return;
    UPoint origin(0, 0);
    clientToScreen(origin);
    const int32 width = getClientWidth();
    const int32 height = getClientHeight();
    // Places the dialog above the control: with a height of 20 it starts 45 pixels higher and 3 to
    // the left.
    const UPoint position(origin.x - 3, origin.y - height - 25);

    // Two rows of the control's own size: the label in the upper half, the entry field in the
    // lower.
    auto* dialog = new UModalDialog(URect(FRect{0, 0, width, 2 * height}), 0,
                                    FTranslator::instance()->translate(kAddTimeText));
    dialog->setStyleBeforeOpen(128);
    UScheme* scheme = getScheme();
    if (scheme) dialog->setBackground(UBrush(scheme->getColor(UScheme::kDataFieldBack)));
    auto* label = new ULabel(URect(FRect{3, 0, width, height}),
                             FTranslator::instance()->translate(kAddTimeText), ULabel::kLeft, 0);
    UFont labelFont = getFont();
    if (scheme) labelFont.setColor(scheme->getColor(UScheme::kDataFieldFore));
    label->setTextFont(labelFont);
    // A view the dialog did not accept has no other owner and is released here.
    if (!dialog->addSubView(label)) label->release();

    auto* offset = new TTimeValue(value->getDomain(), true);
    // The typed time is a length, not a position, so it goes without the project's offset and may
    // be negative.
    offset->setNoOffset(true);
    offset->setSigned(true);
    // The opener must hear the typed offset while the dialog still runs.
    offset->setImmediateNotification(true);
    // Makes the opener's notify hear the offset, which leads to addOffset.
    offset->addDependent(this);

    auto* field = new TTimeControl(URect(FRect{0, height, width, 2 * height}), getStyle() | kTransparent,
                                   offset, nullptr);
    UFont fieldFont = getFont();
    if (scheme) fieldFont.setColor(scheme->getColor(UScheme::kDataFieldFore));
    field->setFont(fieldFont);
    // Marks the field as the popup: nudges then stay local, and Return and Escape end the dialog.
    field->controlFlags = kPopupField;
    // The selection is shared by the time controls, so it is saved while the new field is built in
    // and put back for its startField to use.
    const int32 selected = gCurrentField;
    if (!dialog->addSubView(field)) field->release();
    gCurrentField = selected;
    dialog->setFocusView(field);
    dialog->setPosition(position);
    // Its place is given: the modal run does not centre it.
    dialog->setStateFlags(UWindow::kStateRestored, true);

    // Set before the run, because confirm and cancel look at it while the dialog is open. The
    // extra reference keeps the opener alive through the modal loop.
    gAddTimeDialog = dialog;
    addRef();
    dialog->run();
    gAddTimeDialog = nullptr;
    // The opener leaves the offset's dependents before the offset is released, in case something
    // else still holds it.
    offset->removeDependent(this);
    offset->release();
    dialog->release();
    // The control may have left its window during the run; if so there is no focus to take back.
    if (isAttached()) takeFocus();
    release();
}

// Ends the modal loop, and openAddTimeDialog then cleans up. Without an open dialog it does
// nothing.
void TTimeControl::closeAddTimeDialog() {
    if (UModalDialog* dialog = gAddTimeDialog) dialog->endDialog(0);
}

// --- mouse ---

int32 TTimeControl::nudgeZoneAt(const UPoint& where) const {
    if ((controlFlags & kPopupField) || (getStyle() & kNoNudgeZones)) return 0;
    // With a height of 20, rows 0 to 4 nudge up, rows 15 to 19 nudge down and the middle half is
    // neutral.
    const int32 quarter = getClientHeight() / 4;
    if (where.y < quarter) return 1;
    if (where.y >= getClientHeight() - quarter) return -1;
    return 0;
}

// Takes the focus, selects the field under the pointer and then acts by the mouse mode: zones in
// mode 0, a step for each click in mode 1, dragging in mode 2. A double-click outside the zones
// opens text entry, except in the popup field.
bool TTimeControl::onMouseDown(const UPoint& where) {
    if (isTextEntryOpen()) return false;
    if (!isEditable() || !getTimeValue()) return true;
    UController* ui = UController::instance();
    const int32 mode = UValueBox::mouseMode();
    const int32 zone = mode == 0 ? nudgeZoneAt(where) : 0;
    const bool right = ui && ui->getMouseEventButtons() == 4;
    if (right) {
        // The right button has a meaning in mode 1 alone, where it steps up and the left button
        // steps down.
        if (mode != 1) return false;
        if (!hasFocus()) takeFocus();
    } else if (!hasFocus()) {
        takeFocus();
    }
    if (controlFlags & kKeepSelection) {
        // The flag spares the selection for one press and is used up by it.
        controlFlags &= uint16(~kKeepSelection);
    } else {
        int32 index = 0;
        if (fieldAtPoint(where, index)) selectField(index);
    }
    const bool doubleClick = !right && ui && ui->isDoubleClick();
    if ((controlFlags & kPopupField) || zone != 0 || !doubleClick) {
        // A nudge tells listeners that may drop the control, and the repeat is started after it.
        addRef();
        if (mode == 1) {
            const int64 delta = right ? 1 : -1;
            nudgeField(gCurrentField, delta, true);
            startRepeat(kClickRepeat, delta, kRepeatFirstDelayMs);
        } else if (mode == 2 && !right) {
            // No timer here: onMouseMove produces the steps, and the starting row is all it needs.
            repeatKind = kDragNudge;
            dragLastY = where.y;
            dragAccumulated = 0;
            dragMoved = false;
        } else if (zone != 0) {
            nudgeField(gCurrentField, zone, true);
            startRepeat(kZoneRepeat, zone, kRepeatFirstDelayMs);
        }
        release();
        return true;
    }
    // A double-click outside the nudge zones: the time is typed as text.
    if (controlFlags & kFieldEditing) {
        // Field editing is ended by hand because endFieldEditing would write the fields and give
        // up the focus that the text entry needs.
        controlFlags &= uint16(~kFieldEditing);
        if (getValue()) getValue()->setEditing(false);
        UDesktop* desktop = UDesktop::instance();
        if (desktop && desktop->getEditingView() == this) desktop->setEditingView(nullptr);
    }
    setAlignment(uint8(alignment | kAlignRight));
    beginTextEntry();
    invalidate();
    return true;
}

bool TTimeControl::onMouseUp(const UPoint& where) {
    if (repeatKind == kNoRepeat) return UTextEdit::onMouseUp(where);
    // Kept in a variable because stopRepeat resets the kind.
    const bool dragged = repeatKind == kDragNudge;
    stopRepeat();
    invalidate();
    // A press in the drag mode edits by dragging only, moved or not: the release takes the
    // window's focus view away and the desktop focuses the window anew, so that the control
    // loses the focus (writing what the drag set) and the next press takes it again.
    if (dragged)
        if (UWindow* window = getWindow()) {
            if (window->getFocusView() == this) window->setFocusView(nullptr);
            if (UDesktop* desktop = UDesktop::instance()) desktop->activateFocusOf(window);
            // Runs only if the loss of focus above has not already ended the edit.
            if (controlFlags & kFieldEditing) endFieldEditing(true);
        }
    return true;
}

bool TTimeControl::onMouseMove(const UPoint& where) {
    if (repeatKind == kDragNudge) {
        // Positive when the pointer moves up, since y grows downwards; moving up raises the field.
        const int32 moved = dragLastY - where.y;
        dragLastY = where.y;
        if (moved == 0) return true;
        if (!dragMoved) {
            // The first movement nudges one step in its direction.
            dragMoved = true;
            nudgeField(gCurrentField, moved > 0 ? 1 : -1, true);
            return true;
        }
        dragAccumulated += moved;
        // Three pixels make one step and the rest is carried over: 7 pixels up give 2 steps and
        // leave 1. Division truncates towards zero, so 4 pixels down give -1 and leave -1.
        const int32 steps = dragAccumulated / 3;
        dragAccumulated -= steps * 3;
        if (steps != 0) nudgeField(gCurrentField, steps, true);
        return true;
    }
    onSetCursor(where);
    return true;
}

bool TTimeControl::onMouseEnter(const UPoint&) {
    return true;
}

bool TTimeControl::onMouseExit(const UPoint& where) {
    // A drag keeps the control while the pointer is outside.
    if (repeatKind == kDragNudge) return false;
    return UTextEdit::onMouseExit(where);
}

// Shows the nudge cursors over the zones, and only where a press would find zones.
bool TTimeControl::onSetCursor(const UPoint& where) {
    if (!isEditable() || UValueBox::mouseMode() != UValueBox::kTextInputOnClick ||
        (controlFlags & kPopupField) || (getStyle() & kNoNudgeZones))
        return false;
    const int32 zone = nudgeZoneAt(where);
    return setCursor(zone > 0 ? kNudgeUpCursor : zone < 0 ? kNudgeDownCursor : "arrow");
}

void TTimeControl::startRepeat(RepeatKind kind, int64 delta, int32 firstDelay) {
    // Comes first because stopRepeat also resets the kind, which is set right after it, and
    // because just one timer may be running.
    stopRepeat();
    repeatKind = kind;
    repeatDelta = delta;
    repeatDelay = firstDelay;
    repeatTimer = new UTimer(this, 1, firstDelay);
}

void TTimeControl::stopRepeat() {
    repeatKind = kNoRepeat;
    if (repeatTimer) {
        UTimer* timer = repeatTimer;
        // The field is cleared before the timer is stopped, so that a nested call finds nothing
        // left to stop.
        repeatTimer = nullptr;
        UTimer::stop(timer);
    }
}

void TTimeControl::repeatTick() {
    if (repeatKind != kClickRepeat && repeatKind != kZoneRepeat) return;
    // The button was let go, or the control left its window.
    if (!isAttached() || getMouseButtons() == 0) {
        stopRepeat();
        invalidate();
        return;
    }
    nudgeField(gCurrentField, repeatDelta, true);
    // In a zone the pace stays the same, while a held click speeds up: each tick shortens the
    // delay by kRepeatStepMs until kRepeatShortestMs is reached.
    repeatDelay =
        repeatKind == kZoneRepeat ? kRepeatStepMs : std::max(repeatDelay - kRepeatStepMs, kRepeatShortestMs);
    // The nudge can have led to removed, which stops the timer and clears this pointer.
    if (repeatTimer) repeatTimer->start(repeatDelay);
}

// Serves the repeat timer and the wheel. A wheel message is answered with 1 even when nothing can
// be changed.
int32 TTimeControl::handleMessage(FMessage* message) {
    if (!message) return 0;
    if (message->isMessage(UTimer::kTimerMessage)) {
        repeatTick();
        return 1;
    }
    if (!message->isMessage("Wheel")) return 0;
    if (!isEditable() || !getTimeValue()) return 1;
    UPoint where;
    int32 index = 0;
    if (!getMousePosition(where) || !fieldAtPoint(where, index)) return 1;
    // Without editing, the field under the pointer is nudged while the shared selection stays with
    // the control that edits.
    if (controlFlags & kFieldEditing) selectField(index);
    double distance = message->getFloat("Distance");
    if (message->getInt("Inverted")) distance = -distance;
    // One step per message, whatever the distance; the small threshold makes a distance of about
    // zero do nothing.
    if (distance > 0.0001)
        nudgeField(index, 1, true);
    else if (distance < -0.0001)
        nudgeField(index, -1, true);
    return 1;
}

// --- drag and drop ---

bool TTimeControl::onDragEnter(const UPoint&, UDragPack* drag) {
    // Only what the drop takes: a time, onto a position that can be edited.
    return drag && isEditable() && TTimeValue::cast(getValue()) && drag->getDragObject(0, "TTime") != nullptr;
}

int32 TTimeControl::onDrop(const UPoint&, UDragPack* drag) {
    if (!drag || !isEditable()) return 0;
    auto* time = static_cast<TTime*>(drag->getDragObject(0, "TTime"));
    if (!time) return 0;
    // The time itself goes to the value, converted into its domain: a time in samples stays
    // that many samples, fractions stay and nothing wraps at 32 bits.
    return takeTime(*time) ? 2 : 0;
}

// The common end of drop and paste. Infinite and NaN times are refused before they can reach the
// value.
bool TTimeControl::takeTime(const TTime& time) {
    TTimeValue* value = TTimeValue::cast(getValue());
    if (!value || !isEditable()) return false;
    if (!std::isfinite(time.value)) return false;
    value->setTimeEdited(time);
    return true;
}

// --- clipboard ---

bool TTimeControl::timeToBytes(const TTime& time, std::vector<uint8>& out) {
    FMemoryStream stream;
    bool written = false;
    {
        // The inner block ends the archive's life before the stream's bytes are read.
        CmBinaryArchive writer(&stream, true);
        // The cast is needed because save is not a const method, while callers hand over a const
        // time.
        written = const_cast<TTime&>(time).save(writer);
    }
    if (!written) return false;
    const auto* bytes = static_cast<const uint8*>(stream.getData());
    out.assign(bytes, bytes + stream.getSize());
    return true;
}

bool TTimeControl::timeFromBytes(const uint8* data, size_t size, TTime& time) {
    if (!data || size == 0 || size > kMaxClipboardBytes) return false;
    FMemoryStream stream;
    stream.writeRaw(data, int64(size));
    // Writing leaves the stream at its end; without the rewind there would be nothing to read.
    stream.rewind();
    // Loaded into a local first, so the caller's time is untouched when the bytes are broken or
    // hold no finite number.
    TTime read;
    CmBinaryArchive reader(&stream, false);
    if (!read.load(reader) || !std::isfinite(read.value)) return false;
    time = read;
    return true;
}

bool TTimeControl::copyTime() {
    TTimeValue* value = TTimeValue::cast(getValue());
    if (!value) return false;
    // The window the copying key came to owns the offer.
    plat::HWnd owner = plat::getActiveWindow();
    if (!owner) owner = plat::getFocus();
    // Without a window there is no owner for the clipboard, and nothing is copied.
    if (!owner) return false;
    plat::ClipboardItem item;
    item.target = kClipboardTarget;
    if (!timeToBytes(value->getTime(), item.bytes)) return false;
    return plat::setClipboard(owner, {item});
}

bool TTimeControl::pasteTime() {
    if (!TTimeValue::cast(getValue())) return false;
    std::vector<uint8> bytes;
    // Only our own form is taken: text from other programs is no time.
    if (!plat::getClipboard(kClipboardTarget, bytes)) return false;
    return pasteBytes(bytes.data(), bytes.size());
}

// Separate from pasteTime so that bytes can be applied without going through the clipboard.
bool TTimeControl::pasteBytes(const uint8* data, size_t size) {
    TTime time;
    if (!timeFromBytes(data, size, time)) return false;
    return takeTime(time);
}

// --- drawing ---

void TTimeControl::drawFieldDigits(UDrawDevice& port, const UPoint& point, int32 index,
                                   const TTimeFields& record, const GlyphMetrics& metrics,
                                   int32 firstDrawnField) {
    // Each character in a cell of its own, right to left from point.x: the fields keep their
    // places whatever the font's digits measure.
    const std::string text = fieldText(record, index);
    const int32 length = int32(text.size());
    for (int32 c = 0; c < length; c++) {
        // With digits of 7.2 and point.x at 100, the text 05 puts 5 at 92.8 and 0 at 85.6, drawn
        // at 93 and 86. Rounding per character keeps errors from adding up.
        const double right = point.x - (length - 1 - c) * metrics.digitWidth;
        port.drawChar(char16(text[size_t(c)]),
                      UPoint(int32(std::lround(right - metrics.digitWidth)), point.y));
    }
    // The sign, centred in the cell left of the first drawn field's digits.
    if (index == firstDrawnField && record.isNegative() && (text.empty() || text[0] != '-')) {
        // Continuing that example, the sign's cell runs from 78.4 to 85.6 and its centre is 82.
        // For field 0 this is the extra cell that fieldWidth adds.
        const double centre = point.x - (length + 1) * metrics.digitWidth + metrics.digitWidth / 2;
        const int32 minusWidth = port.getStringWidth(u"-");
        port.drawChar(u'-', UPoint(int32(std::lround(centre - minusWidth / 2.0)), point.y));
    }
}

void TTimeControl::drawFields(UDrawDevice& port, const URect& rect, const TTimeFields& record,
                              const GlyphMetrics& metrics, bool leftAligned, uint32 fieldMask,
                              int32 highlightField) {
    int32 first = 0;
    int32 last = 0;
    record.getVisibleRange(false, first, last);
    // A selected field that is normally hidden is drawn while it is highlighted, so that the user
    // sees what is being typed.
    if (highlightField >= 0 && highlightField < first) first = highlightField;
    UFontMetrics fontMetrics;
    port.getFontMetrics(fontMetrics);
    const int32 height = rect.rect.getHeight();
    // Centres the line of text: in a height of 20 with ascent 11 and descent 3, the baseline lies
    // 3 + 11 = 14 below the top.
    const int32 baseline =
        rect.rect.top + (height - fontMetrics.ascent - fontMetrics.descent) / 2 + fontMetrics.ascent;
    int32 x = rect.rect.right;
    if (leftAligned) {
        // Left-aligned fields start where all of them, hidden ones included, would start.
        x = rect.rect.left;
        for (int32 i = 0; i <= last; i++) x += fieldWidth(i, record, metrics);
    }
    // The font and both colours are remembered because the highlight swaps them and has to put
    // them back after its field.
    const UFont textFont = port.getFont();
    const UColor textColor = textFont.getColor();
    const UColor fillColor = port.getBrush().getColor();
    for (int32 i = last; i >= first; i--) {
        const int32 w = fieldWidth(i, record, metrics);
        const bool highlighted = i == highlightField;
        // Shifting a 32-bit number by 32 or more is undefined, hence the limit on i.
        const bool masked = i < 32 && (fieldMask & (1u << i)) != 0;
        if (masked) {
            if (highlighted) {
                // The highlight is an inversion: digits in the fill colour on a box in the text
                // colour.
                UFont swapped(textFont);
                swapped.setColor(fillColor);
                port.setFont(swapped);
                port.setBrush(UBrush(textColor));
            }
            // When everything is drawn the background is already there; when a mask picks single
            // fields, their old digits have to be painted over first.
            if (fieldMask != 0xFFFFFFFFu || highlighted)
                port.fillRect(URect(FRect{x - w, rect.rect.top, x, rect.rect.bottom}));
            drawFieldDigits(port, UPoint(x, baseline), i, record, metrics, first);
        }
        x -= w;
        if (i != first && masked && i > 0) {
            // x is now the field's left end, where fieldWidth reserved room for the separator, so
            // it is drawn in the highlight's colours along with its field.
            const char16 separator = separatorAfter(record, i - 1);
            if (separator) port.drawChar(separator, UPoint(x, baseline));
        }
        if (highlighted && masked) {
            port.setFont(textFont);
            port.setBrush(UBrush(fillColor));
        }
    }
}

void TTimeControl::drawText(UDrawDevice& port, const URect& rect) {
    UFont shown = getFont();
    // Transparent text leaves the highlight's box visible behind the digits.
    shown.setMode(UFont::kTransparent);
    port.setFont(shown);
    URect box(rect);
    // The fields keep clear of the border.
    if (getStyle() & kBorder) {
        box.rect.left += 1;
        box.rect.right -= 1;
    }
    TTimeValueBase* value = getTimeValue();
    // With this style a value of 0 means automatic and is shown as a word in place of the fields.
    if ((getStyle() & kShowAuto) && value && value->getValue() == 0) {
        port.drawString(FTranslator::instance()->translate(kAutoText), box, 0, 0);
        return;
    }
    // The full mask draws the whole time; -1 matches no field, so outside field editing nothing is
    // highlighted.
    drawFields(port, box, fields, glyphMetrics, (alignment & kAlignLeft) != 0, 0xFFFFFFFFu,
               (controlFlags & kFieldEditing) ? gCurrentField : -1);
}
