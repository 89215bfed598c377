/*
 * Implements a value whose own state is one on/off bit in its flags, plus the machinery that
 * derived values share: limits, normalised positions, text, edits and persistence. Storing and
 * reporting are separate steps: setValue stores and lets notifyChanged tell the dependents,
 * normally deferred through the update handler, while valueEdited passes an edit to the change
 * handlers, the application observer and the controller, in that order. plugSetValueEdited joins
 * the two. The helpers work through the virtual getters and setters, so they follow a derived
 * value's own range. A converter, when set, is asked first for text in both directions.
 */
#include "sequencer/ui/values/uvalue.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/stringobject.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/base/values/floattoint.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/ui/values/controllers/uplugtarget.h"
#include "sequencer/ui/values/ivaluechangehandler.h"
#include "sequencer/ui/window/core/iapplicationobserver.h"

#include <climits>
#include <cmath>

CMOBJECT_REGISTER(UValue, CmObject, 0)

namespace {

FTranslatedString kOn = {WideLiteralCache::instance()->wideString("On"), nullptr};
FTranslatedString kOff = {WideLiteralCache::instance()->wideString("Off"), nullptr};

// One switch for every value: while it is on, valueEdited skips the application observer but still
// tells the handlers and the controller.
bool editReportSuppressed = false;

constexpr uint32 kInitialFlags = UValue::kValueEnabled | 1;

} // namespace

UValue::UValue() : flags(kInitialFlags), tag(0), controller(nullptr), converter(nullptr) {}

UValue::UValue(const UValue& other)
    : CmObject(other), flags(other.flags), tag(other.tag), controller(other.controller),
      converter(other.converter) {
    // The copied flag makes the copy release the controller in its destructor, so it needs a
    // reference of its own; a controller that is not owned is shared as a bare pointer.
    if ((flags & kOwnsController) && controller) controller->addRef();
    if (converter) converter->addRef();
}

UValue::~UValue() {
    if (converter) converter->release();
    converter = nullptr;
    if ((flags & kOwnsController) && controller) controller->release();
    controller = nullptr;
    if (UpdateHandler* handler = UpdateHandler::instance(true)) {
        // Sent through the base at once, past the flags and the deferral of notifyChanged, because
        // a deferred message would arrive after the object is gone. Whatever was deferred earlier
        // is then cancelled.
        FObject::notifyChanged(kDestroyed);
        handler->cancelDeferedChanges(this);
        // The handler keeps bare pointers: nothing may reach this address once it is freed.
        handler->removeDependent(this, nullptr);
    }
}

tresult UValue::queryInterface(const TUID& id, void** obj) {
    if (id == IValuePlug::iid || id == IValuePlug::iid2 || id == IValuePlug::iid3) {
        addRef();
        *obj = static_cast<IValuePlug*>(&plugPart);
        return kResultOk;
    }
    if (id == IValueConverterHolder::iid) {
        addRef();
        *obj = static_cast<IValueConverterHolder*>(&holderPart);
        return kResultOk;
    }
    return CmObject::queryInterface(id, obj);
}

void UValue::notifyChanged(int32 message) {
    if (flags & (kNotifyOff | kNoDependents)) return;
    if (flags & kNotifyImmediately) {
        FObject::notifyChanged(message);
        return;
    }
    // Made on demand, but never once shutdown has begun: then the change is dropped.
    if (UpdateHandler* handler = UpdateHandler::instance(true)) handler->deferUpdates(this, message);
}

CmObject* UValue::clone() const {
    return new UValue(*this);
}

//------------------------------------------------------------------------------------------------
// Main operations

void UValue::setController(CmObject* newController, int32 newTag, bool takeOwnership) {
    const bool owned = (flags & kOwnsController) && controller;
    if (newController && newController == controller) {
        // The controller the value already has: it stays owned when it was, so the reference the
        // value holds is neither leaked nor dropped while the controller is still stored; a
        // second reference handed over with it is given back.
        tag = newTag;
        if (owned && takeOwnership) newController->release();
        setFlag(kOwnsController, owned || takeOwnership);
        return;
    }
    CmObject* previous = owned ? controller : nullptr;
    controller = newController;
    tag = newTag;
    // A null controller is never marked as owned, whatever the caller passed.
    setFlag(kOwnsController, takeOwnership && newController);
    // Released last: the previous controller may be the one that called.
    if (previous) previous->release();
}

void UValue::setTag(int32 newTag) {
    tag = newTag;
}

void UValue::setValue(int32 value) {
    // Comparing the flags before and after finds a real change of the bit: going from 1 to 5 stays
    // on and sends nothing.
    const uint32 before = flags;
    setFlag(kBoolOn, value != 0);
    if (flags != before) notifyChanged(kChanged);
}

int32 UValue::getValue() const {
    return (flags & kBoolOn) ? 1 : 0;
}

int32 UValue::getMin() const {
    return 0;
}

void UValue::setMin(int32) {}

int32 UValue::getMax() const {
    return 1;
}

void UValue::setMax(int32) {}

int32 UValue::limitValue(int32 value) const {
    // 64 bits, because the span of a full int32 range does not fit in 32.
    const int64 min = getMin();
    const int64 max = getMax();
    if ((flags & kWrap) && min < max) {
        if (value >= min && value <= max) return value;
        const int64 span = max - min + 1;
        // With a range of 0 to 11 the span is 12: 12 gives offset 0 and becomes 0, while -1 leaves
        // remainder -1, is raised by 12 and becomes 11.
        int64 offset = (int64(value) - min) % span;
        if (offset < 0) offset += span;
        return static_cast<int32>(min + offset);
    }
    // Raised to the minimum first, then lowered to the maximum: a maximum below the minimum wins.
    int64 limited = value;
    if (limited < min) limited = min;
    if (limited > max) limited = max;
    return static_cast<int32>(limited);
}

void UValue::setNormalized(float normalized) {
    const int64 min = getMin();
    const float span = static_cast<float>(int64(getMax()) - min);
    // The offset from the minimum is made a whole number before the minimum is added: in a range
    // of 20 to 120, 0.5 gives 100 * 0.5 = 50 and sets 70.
    const float product = span * normalized;
    setValue(cutToInt32(double(floatToInt64(product)) + double(min)));
}

void UValue::enableNotification(bool on) {
    setFlag(kNotifyOff, !on);
}

void UValue::setImmediateNotification(bool immediate) {
    setFlag(kNotifyImmediately, immediate);
}

void UValue::decrement() {
    const int32 value = getValue();
    if (value != getMin()) plugSetValueEdited(value - 1);
}

void UValue::increment() {
    const int32 value = getValue();
    if (value != getMax()) plugSetValueEdited(value + 1);
}

// Takes over the integer view, which for a value with richer state is not all of it; such a value
// overrides this, as UStringValue does.
void UValue::assign(UValue* other) {
    if (other) plugSetValueEdited(other->getValue());
}

// False means that there is no default, which makes plugResetToDefault and plugGetDefaultFloat
// answer false too.
bool UValue::getDefault(int32&) const {
    return false;
}

bool UValue::setDefault(int32) {
    return false;
}

void UValue::valueEdited() {
    // A refused edit goes no further (the handler that refused it looks after the value).
    if (countValueChangeHandlers() > 0 && !dispatchValueChange(this)) return;
    // Both conditions concern the observer alone; the controller below hears of the edit in any
    // case.
    if (!editReportSuppressed && !(flags & kNotListened)) {
        if (IApplicationObserver* observer = getApplicationObserver()) observer->onValueChanged(getPlug());
    }
    if (controller) controller->notify(this, kChanged);
}

bool UValue::controllerIsPlugTarget() const {
    return controller && controller->isTypeOf("UPlugTarget", true);
}

// True says that a controller was there, not that it understood the message.
bool UValue::sendEditMessage(const char8* id) {
    if (!controller) return false;
    auto* message = new FMessage(id);
    message->setObject(UValue::kValueAttribute, this, 0);
    controller->handleMessage(message);
    message->release();
    return true;
}

void UValue::beginEdit() {
    setEditing(true);
    bool sent = false;
    if (flags & kSendEditMessages) sent = sendEditMessage(UValue::kBeginEditMessage);
    // A plug target that was sent the begin message gets no further report; with any other
    // controller, or with no message sent, a bracketed value reports an edit to mark the
    // beginning.
    if ((flags & kBracketedEdits) && !(sent && controllerIsPlugTarget())) valueEdited();
}

void UValue::endEdit(bool flag) {
    setEditing(false);
    if (flags & kSendEditMessages) {
        if (sendEditMessage(UValue::kEndEditMessage) && controllerIsPlugTarget()) return;
    }
    if (!(flags & (kAlwaysReportEditEnd | kBracketedEdits))) return;
    // The controller may drop the last reference while it is told.
    addRef();
    const bool previousMark = hasFlag(kEditEndMark);
    // Set for the length of the report when flag is false, so that those told can read it from the
    // value; the earlier state is put back afterwards because calls may nest.
    setFlag(kEditEndMark, !flag);
    valueEdited();
    setFlag(kEditEndMark, previousMark);
    release();
}

bool UValue::hasBracketedEdits() const {
    return hasFlag(kBracketedEdits);
}

void UValue::setBracketedEdits(bool on) {
    setFlag(kBracketedEdits, on);
}

bool UValue::getFlag2000000() const {
    return hasFlag(kFlag2000000);
}

void UValue::setFlag2000000(bool on) {
    // Unlike setStepwise, this broadcasts, with a message of its own and when the flag really
    // changes.
    if (hasFlag(kFlag2000000) == on) return;
    setFlag(kFlag2000000, on);
    notifyChanged(kFlag2000000Changed);
}

bool UValue::isStepwise() const {
    return hasFlag(kStepwise);
}

void UValue::setStepwise(bool on) {
    setFlag(kStepwise, on);
}

bool UValue::getFlag40000() const {
    return hasFlag(kFlag40000);
}

void UValue::setFlag40000(bool on) {
    setFlag(kFlag40000, on);
}

bool UValue::getFlag1000000() const {
    return hasFlag(kFlag1000000);
}

void UValue::setFlag1000000(bool on) {
    setFlag(kFlag1000000, on);
}

bool UValue::isEditing() const {
    return hasFlag(kEditing);
}

void UValue::setEditing(bool on) {
    if (hasFlag(kEditing) == on) return;
    setFlag(kEditing, on);
    notifyChanged(kEditingChanged);
}

bool UValue::isWrapping() const {
    return hasFlag(kWrap);
}

// The base ignores the request, so kOptionWrap takes effect only where a derived value overrides
// this.
void UValue::setWrapping(bool) {}

void UValue::saveState(State& state) const {
    // A derived value that keeps more than the on bit has to extend this and restoreState
    // together: textForNormalized and textForValue rely on the pair to put the value back.
    state.flags = flags & kBoolOn;
}

void UValue::restoreState(const State& state) {
    setFlag(kBoolOn, (state.flags & kBoolOn) != 0);
}

// Both show another state with notifications off and then put the value's own state back as it
// was, not through the integer view or the normalised position, which cannot hold every state.
void UValue::textForNormalized(float normalized, String& out) {
    // Remembered so that notifications which the caller had already turned off stay off at the
    // end.
    const bool turnedOff = !hasFlag(kNotifyOff);
    if (turnedOff) enableNotification(false);
    State state;
    saveState(state);
    // Sets without valueEdited, so neither the handlers nor the controller hear of the passing
    // state.
    setNormalized(normalized);
    toString(out);
    restoreState(state);
    if (turnedOff) enableNotification(true);
}

void UValue::textForValue(int32 value, String& out) {
    const bool turnedOff = !hasFlag(kNotifyOff);
    if (turnedOff) enableNotification(false);
    State state;
    saveState(state);
    setValue(value);
    toString(out);
    restoreState(state);
    if (turnedOff) enableNotification(true);
}

void UValue::toString(String& out) {
    if (textFromConverter(out)) return;
    out.assign(FTranslatedString::get((flags & kBoolOn) ? kOn : kOff));
}

void UValue::toString(String& out, int32 maxLength) {
    toString(out);
    if (maxLength >= 0 && out.length() > maxLength) out.remove(static_cast<uint32>(maxLength));
}

void UValue::setKind(int32 kind) {
    // Bits of kind outside the mask are dropped, so they cannot disturb the other flags in the
    // same word.
    flags = (flags & ~kValueKindMask) | (static_cast<uint32>(kind) & kValueKindMask);
}

int32 UValue::getKind() const {
    return static_cast<int32>(flags & kValueKindMask);
}

//------------------------------------------------------------------------------------------------
// Plug operations

void UValue::plugSetText(const char16* text) {
    if (textToConverter(text)) return;
    // The comparison uses the translated word, so the text that turns the value on depends on the
    // language; any other text, null included, turns it off.
    const bool on = text && String(text).compare(ConstString(FTranslatedString::get(kOn))) == 0;
    plugSetValueEdited(on ? 1 : 0);
}

void UValue::plugSetValueEdited(int32 value) {
    // Stored first, so that the handlers, the observer and the controller read the new number. The
    // report follows even when the number stayed the same.
    setValue(value);
    valueEdited();
}

int32 UValue::plugGetType() {
    return IValuePlug::kBoolean;
}

void UValue::plugSetEnabled(bool enabled) {
    if (hasFlag(kValueEnabled) == enabled) return;
    setFlag(kValueEnabled, enabled);
    notifyChanged(kChanged);
}

bool UValue::plugIsEnabled() {
    return hasFlag(kValueEnabled);
}

float UValue::plugGetValueFloat() {
    return static_cast<float>(getValue());
}

void UValue::plugSetValueFloat(float value, bool edited) {
    setValueWith(cutToInt32(value), edited);
}

float UValue::plugGetMinFloat() {
    return static_cast<float>(getMin());
}

float UValue::plugGetMaxFloat() {
    return static_cast<float>(getMax());
}

void UValue::plugSetMinFloat(float value) {
    setMin(cutToInt32(value));
}

void UValue::plugSetMaxFloat(float value) {
    setMax(cutToInt32(value));
}

float UValue::plugGetNormalized() {
    const int64 min = getMin();
    const int64 span = int64(getMax()) - min;
    // An empty range has no position and would divide by zero. Otherwise 0 in a range of -50 to 50
    // gives 50 / 100 = 0.5.
    if (span == 0) return 0.f;
    return static_cast<float>(double(int64(getValue()) - min) / double(span));
}

void UValue::plugSetNormalizedWith(float normalized, bool edited) {
    setNormalized(normalized);
    if (edited) valueEdited();
}

bool UValue::plugResetToDefault() {
    int32 value = 0;
    if (!getDefault(value)) return false;
    const bool bracketed = hasFlag(kBracketedEdits);
    // The reset counts as one complete edit, so a bracketed value gets its begin and end around
    // it.
    if (bracketed) beginEdit();
    plugSetValueEdited(value);
    if (bracketed) endEdit(true);
    return true;
}

void UValue::plugSetDefaultFloat(float value) {
    setDefault(cutToInt32(double(value) + 0.5));
}

bool UValue::plugGetDefaultFloat(float* out) {
    int32 value = 0;
    if (!getDefault(value)) return false;
    if (out) *out = static_cast<float>(value);
    return true;
}

bool UValue::plugGetOption(int32 option) {
    switch (option) {
    case IValuePlug::kOptionBracketedEdits:
        return hasBracketedEdits();
    case IValuePlug::kOptionFlag4000:
        return hasFlag(kFlag4000);
    case IValuePlug::kOptionFlag20000:
        return hasFlag(kFlag20000);
    case IValuePlug::kOptionFlag100000:
        return hasFlag(kFlag100000);
    case IValuePlug::kOptionWrap:
        return isWrapping();
    case IValuePlug::kOptionFlag2000000:
        return getFlag2000000();
    default:
        return false;
    }
}

void UValue::plugSetOption(int32 option, bool on) {
    // Options that plugGetOption reads but this does not handle, such as kOptionFlag20000, are
    // ignored.
    if (option == IValuePlug::kOptionBracketedEdits)
        setBracketedEdits(on);
    else if (option == IValuePlug::kOptionFlag4000)
        setFlag(kFlag4000, on);
    else if (option == IValuePlug::kOptionWrap)
        setWrapping(on); // stored only by the values that wrap
}

void UValue::getTextInto(char16* buffer, int32* size) {
    String text;
    toString(text);
    const int32 length = text.length();
    // Called without a buffer it gives the room needed, the terminating zero included: 4 for abc.
    if (!buffer) {
        if (size) *size = length + 1;
        return;
    }
    if (!size) {
        text.copyTo16(buffer, 0, -1);
        return;
    }
    // A buffer of no room takes nothing, not even the terminating zero.
    if (*size <= 0) return;
    // One place is kept for the zero: abc into a size of 3 becomes ab and a zero.
    const int32 count = length < *size - 1 ? length : *size - 1;
    text.copyTo16(buffer, 0, count);
    buffer[count] = 0;
}

void UValue::setTextWithController(const char16* text, bool tellController) {
    if (!text) return;
    // When the controller is not to hear of it, it is taken off for the call, so that valueEdited
    // finds none; the handlers and the observer are still told.
    if (tellController) {
        plugSetText(text);
        return;
    }
    // Detached without touching its count: an owned controller must survive the detour.
    CmObject* detached = controller;
    const bool owned = hasFlag(kOwnsController);
    controller = nullptr;
    setFlag(kOwnsController, false);
    plugSetText(text);
    if (!controller) {
        controller = detached;
        setFlag(kOwnsController, owned);
    } else if (owned && detached && detached != controller) {
        // A new controller was set meanwhile; the detached one is not coming back.
        detached->release();
    }
}

void UValue::setValueWith(int32 value, bool edited) {
    setValue(value);
    if (edited) valueEdited();
}

void UValue::setPlugTarget(FUnknown* target, int32 newTag) {
    UPlugTarget* adapter = nullptr;
    if (target) {
        adapter = new UPlugTarget(target);
        void* part = nullptr;
        // Asked for just to learn whether the target takes edit messages, so the reference is
        // given back at once.
        if (target->queryInterface(IValueEditNotify::iid, &part) == kResultOk && part) {
            setFlag(kSendEditMessages, true);
            static_cast<IValueEditNotify*>(part)->release();
        }
    }
    // The value owns the adapter: setController takes over its one reference.
    setController(adapter, newTag, true);
}

void UValue::setConverter(IValueTextConverter* newConverter) {
    // Counted before the previous one is released, because both may be the same object.
    if (newConverter) newConverter->addRef();
    IValueTextConverter* previous = converter;
    converter = newConverter;
    if (previous) previous->release();
    notifyChanged(kChanged);
}

//------------------------------------------------------------------------------------------------
// Non-virtual helpers

void UValue::addDependent(IDependent* dependent) {
    // While this flag is set notifyChanged drops its messages.
    setFlag(kNoDependents, false);
    // The handler is made here as for a broadcast, so that a dependent is never dropped unheard.
    UpdateHandler::instance(true);
    FObject::addDependent(dependent);
}

// The returned plug carries a reference that the caller has to release.
IValuePlug* UValue::getPlugInterface(UValue* value) {
    if (!value) return nullptr;
    value->addRef();
    return value->getPlug();
}

bool UValue::textFromConverter(String& out) {
    if (!converter) return false;
    auto* text = new StringObject;
    // On a failure out stays untouched and the caller makes its own text.
    const bool ok = converter->toText(getPlug(), static_cast<IString*>(text)) == kResultOk;
    if (ok) out.assign(*text);
    text->release();
    return ok;
}

bool UValue::textToConverter(const char16* text) {
    // The converter is given the plug to act on; true tells the caller that the text has been
    // dealt with and nothing more is to be set.
    return converter && converter->fromText(getPlug(), text, 0) == kResultOk;
}

UValue* UValue::cast(CmObject* object) {
    return object && object->isTypeOf("UValue", true) ? static_cast<UValue*>(object) : nullptr;
}

bool UValue::isEditReportSuppressed() {
    return editReportSuppressed;
}

void UValue::setEditReportSuppressed(bool on) {
    editReportSuppressed = on;
}

int32 UValue::cutToInt32(double value) {
    return floatToInt32(value);
}

//------------------------------------------------------------------------------------------------
// Persistence

bool UValue::storeAttributes(FAttributes& attributes) {
    attributes.setInt("Value", getValue());
    attributes.setInt("Min", getMin());
    attributes.setInt("Max", getMax());
    return true;
}

bool UValue::restoreAttributes(FAttributes& attributes) {
    // The range first, so that the value is limited by the restored range.
    int32 number = 0;
    if (attributes.getInt("Min", number)) setMin(number);
    if (attributes.getInt("Max", number)) setMax(number);
    if (attributes.getInt("Value", number)) setValue(number);
    return true;
}

bool UValue::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    // The range is not written; load works with the one the value already has.
    stream->writeInt32(getValue());
    return archive.checkStream() == 0;
}

bool UValue::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    int32 value = 0;
    // A cut archive leaves the value as it was.
    if (!stream || !stream->readInt32(value)) return false;
    setValue(value);
    return true;
}

//------------------------------------------------------------------------------------------------
// Interface parts

void UValue::PlugPart::getText(char16 buffer[kTextBufferSize]) {
    if (!buffer) return;
    int32 size = kTextBufferSize;
    owner->getTextInto(buffer, &size);
}

void UValue::PlugPart::setEditing(bool begin) {
    // Goes through beginEdit and endEdit, not the value's own setEditing, which would change the
    // flag without the edit messages and reports.
    if (begin)
        owner->beginEdit();
    else
        owner->endEdit(true);
}

FUnknown* UValue::PlugPart::getController() {
    return owner->getController();
}

UValue* castToUValue(FUnknown* unknown) {
    if (!unknown) return nullptr;
    void* object = nullptr;
    if (unknown->queryInterface(FObject::iid, &object) != kResultOk || !object) return nullptr;
    auto* fobject = static_cast<FObject*>(object);
    // The reference from the query is given back at once, so the result is borrowed: the caller
    // has to keep the object alive by other means.
    fobject->release();
    return fobject->isTypeOf("UValue", true) ? static_cast<UValue*>(fobject) : nullptr;
}
