/*
 * Lays out a frame, a label and the standard buttons around a time value that the dialog owns, and
 * records whether the user accepted. A button reaches notify as a changed value, and notify passes
 * its tag to endDialog. There an OK clears the cancelled flag before the base class ends the
 * dialog. The time value is released with the dialog, so a caller must read it before then or hold
 * a reference.
 */
#include "sequencer/editors/media/pgettimedialog.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/model/time/values/ttimevalue.h"
#include "sequencer/ui/dialogs/uframe.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/views/ulabel.h"
#include "sequencer/win/urect.h"

CMOBJECT_REGISTER_ABSTRACT(PGetTimeDialog, UModalDialog, 0)

PGetTimeDialog::PGetTimeDialog(const TTime* time, const char16* title)
    : UModalDialog(URect(FRect(0, 0, kWidth, 100)), kWindowFlags, title),
      timeValue(new TTimeValue(time ? *time : TTime(TTimeDomain(TTimeDomain::kSeconds, 1.0), 0.0))) {
    buildViews();
}

PGetTimeDialog::PGetTimeDialog(const PGetTimeDialog& other)
    : UModalDialog(other), timeValue(new TTimeValue(*other.timeValue)), cancelled(other.cancelled) {}

PGetTimeDialog::~PGetTimeDialog() {
    if (timeValue) timeValue->release();
}

void PGetTimeDialog::buildViews() {
    UScheme* scheme = getScheme();
    const int32 margin = scheme ? scheme->getMetric(0) : 8;
    const int32 spacing = scheme ? scheme->getMetric(1) : 4;
    // The larger of two heights wins: without a scheme, 5 * 4 = 20 loses to 2 * 8 + 20 = 36. The
    // second keeps at least 20 pixels between the margins for the row.
    const int32 height = 5 * spacing > 2 * margin + 20 ? 5 * spacing : 2 * margin + 20;
    setSize(UPoint(kWidth, height));
    const FRect inner(margin, margin, kWidth - margin, height - margin);
    auto* frame = new UFrame(URect(inner), 2, nullptr);
    if (!addSubView(frame)) frame->release();
    // The label, centred vertically in the frame; the time entry beside it comes with the editors'
    // time control, the time value already carries the entry.
    const int32 rowTop = inner.top + (inner.bottom - inner.top - 20) / 2;
    auto* label =
        new ULabel(URect(FRect(inner.left + margin, rowTop, inner.left + margin + kLabelWidth, rowTop + 20)),
                   kLabel, 0, 0);
    if (!addSubView(label)) label->release();
    setButtonRowName("get time");
    addStandardButtons(kOkTag, kCancelTag);
}

void PGetTimeDialog::notify(CmObject* sender, int32 message) {
    // The type test must come before the cast to UValue below.
    if (!sender || message != UValue::kChanged || !sender->isTypeOf("UValue")) return;
    const int32 tag = static_cast<UValue*>(sender)->getTag();
    if (tag == kOkTag || tag == kCancelTag) endDialog(tag);
}

void PGetTimeDialog::endDialog(int32 result) {
    // Once the dialog has ended, a late OK can't turn a cancel into an acceptance.
    if (!hasEnded() && result == kOkTag) cancelled = false;
    UModalDialog::endDialog(result);
}
