// The set-timecode dialog: its window, and the start it gives the project.

#include "sequencer/app/project/psettimecodedialog.h"

#include "sequencer/app/project/parrangement.h"
#include "sequencer/app/project/parrangesetup.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "sequencer/model/time/values/ttimevalue.h"
#include "sequencer/ui/dialogs/uframe.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/skin/uiviewclasses.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/win/urect.h"

#include <algorithm>
#include <string>

CMOBJECT_REGISTER_ABSTRACT(PArrangeSetTimecodeDialog, UModalDialog, 1)

PArrangeSetTimecodeDialog::PArrangeSetTimecodeDialog(PArrangement* document)
    : UModalDialog(URect(FRect{0, 0, 290, 350}), kWindowFlags, FTranslator::instance()->translate(kTitle)),
      document(document), cursor(gSecondsDomain, PArrangement::getSystem().getTransportPosition()) {
    // A missing document or setup does not stop the dialog from opening: the default frame type
    // and a start of zero seconds are used. The cursor time was read once in the initialiser list,
    // so later transport movement does not change it.
    PArrangeSetup* setup = document ? document->getSetup() : nullptr;
    const int32 frameType = setup ? setup->frameType : PArrangeSetup::kDefaultFrameType;
    timeValue = new TTimeValue(TTimeDomain(frameType, 1.0), true);
    timeValue->setNoOffset(true);
    const double startSeconds = setup ? setup->start.convertTo(gSecondsDomain) : 0.0;
    // The value opens at what the cursor shows now: a start of 3600 s with the cursor at 10 s
    // gives 3610 s. This has to come before buildViews, which hands the value to the time control.
    timeValue->setSeconds(startSeconds + cursor.value, false);
    buildViews();
}

PArrangeSetTimecodeDialog::PArrangeSetTimecodeDialog(const PArrangeSetTimecodeDialog& other)
    : UModalDialog(other), document(other.document), timeValue(other.timeValue), cursor(other.cursor) {
    // Original and copy edit the same time value, and each destructor releases it once, so the
    // copy needs a reference of its own.
    if (timeValue) timeValue->addRef();
}

PArrangeSetTimecodeDialog::~PArrangeSetTimecodeDialog() {
    if (timeValue) timeValue->release();
}

void PArrangeSetTimecodeDialog::buildViews() {
    // Without a scheme the layout falls back to fixed metrics, 8 for the margins and 20 for the
    // field height.
    UScheme* scheme = getScheme();
    const int32 m0 = scheme ? scheme->getMetric(0) : 8;
    const int32 m1 = scheme ? scheme->getMetric(1) : 8;
    const int32 m2 = scheme ? scheme->getMetric(2) : 8;
    const int32 m3 = scheme ? scheme->getMetric(3) : 20;
    URect client;
    getClientSize(client);
    auto* frame = new UFrame(URect(FRect{m0, m0, client.rect.right - m0, client.rect.bottom - 2 * m0 - m1}),
                             2, nullptr);
    // A view that its parent refuses still belongs to this code and has to be released here.
    if (!addSubView(frame)) {
        frame->release();
        return;
    }
    // The time control belongs to the editors, above this layer: it is made through its skin
    // class, as a skin description would make it.
    if (UIViewClasses::Factory makeTimeControl = UIViewClasses::find(UIViewClasses::kTimeControlClass)) {
        const std::string title = String(FTranslator::instance()->translate(kStartPositionTitle)).text8();
        UIViewElement element(UIViewClasses::kTimeControlClass, title.c_str(),
                              FRect{m0, m0, frame->getClientWidth() - m0, m0 + m3});
        element.setProperty("style", "border");
        element.setProperty("displaywidth", kStartPositionWidth);
        // The control gets the dialog's own time value, so what is typed there is what
        // applyTimecode reads.
        if (UView* field = makeTimeControl(element, timeValue, nullptr))
            if (!frame->addSubView(field)) field->release();
    }
    // Every view of the frame as wide as the widest, at least three times metric 2.
    int32 width = 3 * m2;
    // The first pass finds the widest view before the second changes any. With metric 2 at 8 the
    // minimum is 24, so a field 120 wide makes every view 120.
    for (int32 i = 0; i < frame->countSubViews(); i++)
        width = std::max(width, frame->getSubViewAt(i)->getFrameRect().rect.getWidth());
    for (int32 i = 0; i < frame->countSubViews(); i++) {
        UView* view = frame->getSubViewAt(i);
        FRect rect = view->getFrameRect().rect;
        rect.right = rect.left + width;
        view->setSize(URect(rect), false);
    }
    // The frame shrinks around its views first, because the dialog is then fitted around the
    // frame.
    frame->sizeToContent(m0, m0);
    sizeToContent(m0, m1 + 2 * m0);
    setButtonRowName(kButtonRowName);
    addStandardButtons(kOkTag, kCancelTag);
}

void PArrangeSetTimecodeDialog::applyTimecode() {
    PArrangeSetup* setup = document ? document->getSetup() : nullptr;
    if (!setup || !timeValue) return;
    // This undoes the sum made in the constructor, with the same stored cursor time: typing 3600 s
    // with the cursor at 10 s gives a start of 3590 s.
    const double seconds = timeValue->getSeconds() - cursor.value;
    // The seconds are converted back to the domain the start already uses, so the setup keeps its
    // time format.
    setup->start = TTime(setup->start.domain, TTime(gSecondsDomain, seconds));
    document->applySetup(true, false);
    document->setModified(true);
}

void PArrangeSetTimecodeDialog::notify(CmObject* sender, int32 message) {
    // The type test has to come before the cast below, since any object can be the sender.
    if (!sender || message != UValue::kChanged || !sender->isTypeOf("UValue")) return;
    const int32 tag = static_cast<UValue*>(sender)->getTag();
    if (tag == kOkTag || tag == kCancelTag) endDialog(tag);
}

void PArrangeSetTimecodeDialog::endDialog(int32 result) {
    // OK by button or by Return: the first result counts, so the start moves once.
    if (!hasEnded() && result == kOkTag) applyTimecode();
    // The base call comes last, so the start is stored while hasEnded is still false. Cancel and
    // repeated results go straight here.
    UModalDialog::endDialog(result);
}
