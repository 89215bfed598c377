/*
 * Builds the dialog's views from the stored settings, hands the choices to the pool as
 * PConvertOptions and writes them back on OK. The constructor runs buildViews, which reads the
 * settings and gives them to the format selector and the replace menu; from then on those two hold
 * the choices. Both buttons arrive through notify, which calls endDialog, and endDialog runs
 * accept before the base class ends the dialog. A caller checks isCancelled first and then calls
 * fillOptions while the dialog still exists.
 */
#include "sequencer/editors/media/ppoolconvertoptionsdialog.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/editors/media/paudioformatselector.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/model/media/iaudioservices.h"
#include "sequencer/model/media/ipoolwindows.h"
#include "sequencer/ui/dialogs/uframe.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/ui/window/popups/uoptionmenu.h"
#include "sequencer/win/urect.h"

#include <iterator>

CMOBJECT_REGISTER_ABSTRACT(PPoolConvertOptionsDialog, UModalDialog, 0)

namespace {

using Dialog = PPoolConvertOptionsDialog;

// Reads one integer of the group. Without a settings pool, or when the read fails, the result is
// exactly `missing`, even if the failed call wrote to the variable.
int32 convertSettingInt(const char8* key, int32 missing) {
    int32 value = missing;
    if (FDefaultPool* pool = FDefaultPool::instance())
        if (!pool->getInt(Dialog::kSettingsGroup, key, &value)) value = missing;
    return value;
}

// Same rule for floats, with -1.0 as the fixed answer for a missing key; accept stores the same
// number when no sample rate is chosen.
double convertSettingFloat(const char8* key) {
    double value = -1.0;
    if (FDefaultPool* pool = FDefaultPool::instance())
        if (!pool->getFloat(Dialog::kSettingsGroup, key, &value)) value = -1.0;
    return value;
}

// The conversion targets: writable types that are not encoded, then "Broadcast Wave File".
CmLinkedList* collectConvertFileTypes() {
    // The caller owns the list and must delete it. It is never null, only empty when there are no
    // audio services.
    auto* list = new CmLinkedList;
    IAudioServices* services = IAudioServices::instance();
    if (!services) return list;
    services->collectFileTypes(*list, IAudioServices::kWritableKind, IAudioServices::kEncodedKind);
    auto* broadcast = const_cast<FFileType*>(services->getBroadcastWaveType());
    // The find keeps the type from appearing twice when the collected types already include it.
    if (broadcast && !list->find(broadcast)) list->add(broadcast);
    return list;
}

// Taken from the text table, so the range checks below follow when a text is added; with three
// texts the valid options are 0 to 2.
constexpr int32 kReplaceCount = int32(std::size(Dialog::kReplaceTexts));

} // namespace

// The 300 x 120 frame is only a start: buildViews sets the real size, which depends on the
// scheme's metrics.
PPoolConvertOptionsDialog::PPoolConvertOptionsDialog()
    : UModalDialog(URect(FRect(0, 0, 300, 120)), kWindowFlags, FTranslator::instance()->translate(kTitle)) {
    buildViews();
}

PPoolConvertOptionsDialog::PPoolConvertOptionsDialog(const PPoolConvertOptionsDialog& other)
    : PPoolConvertOptionsDialog() {
    cancelled = other.cancelled;
}

// Gives back the dialog's reference on the replace value and deletes the type list it owns. The
// selector is not released here, because the view tree took it over when it was added.
PPoolConvertOptionsDialog::~PPoolConvertOptionsDialog() {
    if (replaceValue) replaceValue->release();
    delete fileTypes;
}

void PPoolConvertOptionsDialog::buildViews() {
    UScheme* scheme = getScheme();
    // The fallbacks 8 and 4 serve when there is no scheme. With them the size is 4 * 8 + 300 = 332
    // by 5 * 8 + 2 * 4 + 120 = 168.
    const int32 margin = scheme ? scheme->getMetric(0) : 8;
    const int32 spacing = scheme ? scheme->getMetric(1) : 4;
    const int32 width = 4 * margin + 300;
    const int32 height = 5 * margin + 2 * spacing + 120;
    setSize(UPoint(width, height));
    setHelpKey(kHelpAnchor);

    // One margin lies outside the frame and one inside it, on both sides, which uses up the four
    // margins of the width: from left = 16 to right = 316 the selector gets exactly 300.
    const FRect inner(margin, margin, width - margin, height - margin);
    auto* frame = new UFrame(URect(inner), 2, nullptr);
    // A view that could not be added still belongs to this function, so it is released here.
    if (!addSubView(frame)) frame->release();

    // Must be filled before the selector is made, which receives the list by pointer; the dialog
    // stays its owner.
    fileTypes = collectConvertFileTypes();
    const int32 left = inner.left + margin;
    const int32 right = inner.right - margin;
    const int32 selectorHeight = 4 * (PAudioFormatSelector::kRowHeight + PAudioFormatSelector::kRowSpacing);
    const int32 top = inner.top + margin;
    selector = new PAudioFormatSelector(
        URect(FRect(left, top, right, top + selectorHeight)), convertSettingInt(kFrameFormatKey, -1),
        convertSettingInt(kChannelsKey, -1), convertSettingInt(kSampleWidthKey, -1),
        convertSettingFloat(kSampleRateKey), fileTypes, convertSettingInt(kFileFormatKey, -1));
    if (!addSubView(selector)) {
        // Nulled after the release, because fillOptions and accept test this pointer before using
        // it.
        selector->release();
        selector = nullptr;
    }

    replaceValue = new UStringListValue;
    for (const char16* text : kReplaceTexts) replaceValue->append(text);
    const int32 stored = convertSettingInt(kReplaceOptionKey, 0);
    // A stored number outside the table, such as -1 or 3, falls back to 0, the first text.
    replaceValue->setValue(stored >= 0 && stored < kReplaceCount ? stored : 0);
    const int32 menuTop = top + selectorHeight + spacing;
    const int32 menuWidth = (inner.right - inner.left) * 2 / 3;
    // The menu works on replaceValue itself, so getReplaceOption sees the user's choice without
    // asking the menu. Its width is two thirds of the frame: 316 * 2 / 3 = 210 with the fallback
    // metrics.
    auto* menu = new UOptionMenu(
        URect(FRect(left, menuTop, left + menuWidth, menuTop + PAudioFormatSelector::kRowHeight)), 0,
        replaceValue, u"Options", 0);
    if (!addSubView(menu)) menu->release();

    setButtonRowName("convert options");
    addStandardButtons(kOkTag, kCancelTag);
}

// Checks the range again on the way out, so callers get a valid index into kReplaceTexts whatever
// the value holds.
int32 PPoolConvertOptionsDialog::getReplaceOption() const {
    const int32 option = replaceValue ? replaceValue->getValue() : 0;
    return option >= 0 && option < kReplaceCount ? option : 0;
}

void PPoolConvertOptionsDialog::fillOptions(PConvertOptions& options) const {
    // Starts from a fresh object so that nothing of the caller's earlier options survives. Without
    // a selector only the replace option is filled in and the rest keeps its defaults.
    options = PConvertOptions();
    options.replaceOption = getReplaceOption();
    if (!selector) return;
    options.fileType = selector->getFileType();
    // -1 stands for "not chosen" here, and likewise for the bit depth and the sample rate below.
    options.channels = selector->hasChannels() ? selector->getChannels() : -1;
    options.bitDepth = selector->hasBitDepth() ? selector->getBitDepth() : -1;
    options.sampleFormat = selector->getSampleFormat();
    options.sampleRate = selector->hasSampleRate() ? selector->getSampleRate() : -1.0;
    options.valid = selector->isValid();
}

void PPoolConvertOptionsDialog::accept() {
    if (FDefaultPool* pool = FDefaultPool::instance()) {
        pool->setInt(kSettingsGroup, kFrameFormatKey, -1);
        if (selector) {
            // Stores the selector's entry, not the channel count that fillOptions reports, as this
            // key is what buildViews passes back to the selector. The file format is handled the
            // same way.
            pool->setInt(kSettingsGroup, kChannelsKey, selector->getChannelEntry());
            pool->setFloat(kSettingsGroup, kSampleRateKey,
                           selector->hasSampleRate() ? selector->getSampleRate() : -1.0);
            pool->setInt(kSettingsGroup, kSampleWidthKey,
                         selector->hasBitDepth() ? selector->getBitDepth() : -1);
            pool->setInt(kSettingsGroup, kFileFormatKey, selector->getFileTypeEntry());
        }
        pool->setInt(kSettingsGroup, kReplaceOptionKey, getReplaceOption());
    }
    // Outside the settings block on purpose: OK counts as confirmed even when there is no pool to
    // store the choices in.
    cancelled = false;
}

void PPoolConvertOptionsDialog::notify(CmObject* sender, int32 message) {
    // The type test has to come before the cast to UValue below. Messages other than a change are
    // dropped.
    if (!sender || message != UValue::kChanged || !sender->isTypeOf("UValue")) return;
    const int32 tag = static_cast<UValue*>(sender)->getTag();
    if (tag == kOkTag || tag == kCancelTag) endDialog(tag);
}

void PPoolConvertOptionsDialog::endDialog(int32 result) {
    // Only the first ending counts: an OK that comes after a Cancel neither stores anything nor
    // clears `cancelled`. Accepting comes before the base call, so the state is settled by the
    // time the dialog ends.
    if (!hasEnded() && result == kOkTag) accept();
    UModalDialog::endDialog(result);
}
