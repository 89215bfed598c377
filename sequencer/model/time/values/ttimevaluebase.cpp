/*
 * Turns a time into text and typed text back into a time by way of a `TTimeFields` record, which
 * subclasses fill in `getFields` and take in `setFields`. Both directions give the value's
 * converter the first chance at the text. The bits in `timeFlags` decide how the record is shown.
 * While a value follows the transport's format it is a dependent of one format value, and
 * `observeFormat` alone makes and ends that link.
 */
#include "sequencer/model/time/values/ttimevaluebase.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/model/time/conversion/ttimefields.h"
#include "sequencer/model/time/transport/itransportdevice.h"
#include "sequencer/model/time/transport/tgtransport.h"

CMOBJECT_REGISTER_ABSTRACT(TTimeValueBase, UValue, 0)

TTimeValueBase::TTimeValueBase() : timeFlags(0), observedFormat(nullptr) {
    flags = kInitialValueFlags;
}

TTimeValueBase::TTimeValueBase(const TTimeValueBase& other)
    : UValue(other), timeFlags(other.timeFlags), observedFormat(nullptr) {
    // The link starts as null and is made anew, because the copy must be a dependent in its own
    // right to get messages.
    if (other.observedFormat) observeFormat(other.observedFormat);
}

TTimeValueBase::~TTimeValueBase() {
    observeFormat(nullptr);
}

void TTimeValueBase::observeFormat(UValue* formatValue) {
    // The same value again is left alone, so the dependent is never added twice; null only
    // detaches.
    if (formatValue == observedFormat) return;
    if (observedFormat) observedFormat->removeDependent(this);
    observedFormat = formatValue;
    if (observedFormat) observedFormat->addDependent(this);
}

TTimeDomain TTimeValueBase::getTransportFormat() {
    TGTransport* transport = TGTransport::getTransport();
    return transport ? transport->getTimeFormat() : gSecondsDomain;
}

void TTimeValueBase::setTimeFlag(int32 flag, bool on, bool signal) {
    const int32 before = timeFlags;
    timeFlags = on ? (timeFlags | flag) : (timeFlags & ~flag);
    // Setting 0x04 on flags 0x08 gives 0x0C and signals; setting it again changes nothing and
    // stays silent.
    if (signal && timeFlags != before) notifyChanged(kChanged);
}

void TTimeValueBase::setCompact(bool on) {
    // Stored silently because the next line signals in every case, even when the flag already had
    // this state.
    setTimeFlag(kCompact, on, false);
    notifyChanged(kChanged);
}

void TTimeValueBase::setNoOffset(bool on) {
    setTimeFlag(kNoOffset, on, true);
}

void TTimeValueBase::setSigned(bool on) {
    setTimeFlag(kSigned, on, true);
}

void TTimeValueBase::setHideFinest(bool on) {
    setTimeFlag(kHideFinest, on, true);
}

void TTimeValueBase::setFollowTransportFormat(bool on) {
    setFollowTransportFormat(on, on ? ITransportDevice::timeFormatValue() : nullptr);
}

void TTimeValueBase::setFollowTransportFormat(bool on, UValue* formatValue) {
    // No signal yet: the single change goes out after the link is made, so dependents that react
    // to it find flag and observed value both updated.
    setTimeFlag(kFollowTransportFormat, on, false);
    // A value never observes itself: a format value of the time family would feed its own change.
    observeFormat(on && formatValue != this ? formatValue : nullptr);
    notifyChanged(kChanged);
}

int16 TTimeValueBase::recordFlagsOf(int32 timeFlags) {
    int16 record = 0;
    if (timeFlags & kSigned) record |= TTimeFields::kSigned;
    if (timeFlags & kCompact) record |= TTimeFields::kCompact;
    if (timeFlags & kHideFinest) record |= TTimeFields::kHideFinest;
    return record;
}

int16 TTimeValueBase::recordFlags() const {
    // kCompact is masked out and asked through the virtual `isCompact`, whose answer may differ
    // from the stored bit in a subclass.
    int16 record = recordFlagsOf(timeFlags & ~kCompact);
    if (isCompact()) record |= TTimeFields::kCompact;
    return record;
}

void TTimeValueBase::toString(String& out) {
    if (textFromConverter(out)) return;
    TTimeFields fields;
    getFields(fields);
    // Set after `getFields`, so `isCompact` has the last word over what the record was filled
    // with.
    fields.setFlag(TTimeFields::kCompact, isCompact());
    fields.toString(out);
}

void TTimeValueBase::plugSetText(const char16* text) {
    if (textToConverter(text)) return;
    // Null text is not ignored: the untouched record still goes to `setFields` as an edit.
    TTimeFields fields(getDisplayDomain().type);
    fields.setFlags(recordFlags());
    // Text that is no time leaves the record at 0; setFields clamps what that gives.
    if (text) fields.fromString(text);
    setFields(fields, true);
}

void TTimeValueBase::notify(CmObject* sender, int32 message) {
    // The null test keeps a message without a sender from matching an empty link. Messages of the
    // format value end here and do not reach `UValue`.
    if (sender && sender == observedFormat) {
        if (message == kDestroyed) {
            // The pointer holds no reference, so it must be dropped now; the flag is then cleared
            // without signalling a change.
            observeFormat(nullptr);
            setTimeFlag(kFollowTransportFormat, false, false);
        } else if (message == kChanged) {
            notifyChanged(kChanged);
        }
        return;
    }
    UValue::notify(sender, message);
}
