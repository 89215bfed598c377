// The project setup dialog's controller and the frame-rate choice.

#include "sequencer/app/project/parrangesetupdialog.h"

#include "sequencer/app/project/parrangement.h"
#include "sequencer/app/project/parrangesetup.h"
#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/device/pluxdriverswitch.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/slots/editionlimit.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/model/time/values/ttimedomainvalue.h"
#include "sequencer/model/time/values/ttimevalue.h"
#include "sequencer/ui/dialogs/ustandarddialog.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/menus/umenuvalue.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/win/edition/editionstore.h"

#include <cmath>
#include <cstring>
#include <mutex>

//------------------------------------------------------------------------------------------------
// The frame-rate choice

namespace {

constexpr TFrameRateValue::Entry kHdtvRates[] = {
    {12, "23.98 fps"}, {2, "24 fps"}, {13, "24.98 fps"}, {3, "25 fps"},     {4, "29.97 fps"},
    {6, "29.97 dfps"}, {5, "30 fps"}, {7, "30 dfps"},    {14, "59.94 fps"}, {15, "60 fps"}};
constexpr TFrameRateValue::Entry kStandardRates[] = {{2, "24 fps"},     {3, "25 fps"}, {4, "29.97 fps"},
                                                     {6, "29.97 dfps"}, {5, "30 fps"}, {7, "30 dfps"}};

const TFrameRateValue::Entry* gFrameRates = kStandardRates;
int32 gFrameRateCount = static_cast<int32>(std::size(kStandardRates));

const OneTimeProcedure frameRates(true, &TFrameRateValue::chooseFrameRates, "TFrameRateValue", 50);

// The fixed menus, built once.
struct SampleSize {
    const char16* title;
    int32 bits;
};
constexpr SampleSize kSampleSizes[] = {{u"16 Bit", 16}, {u"24 Bit", 24}, {u"32 Bit Float", 32}};
constexpr int32 kSampleSizeCount = static_cast<int32>(std::size(kSampleSizes));

UMenu* sharedMenu(int32 which) {
    static UMenu* menus[3] = {nullptr, nullptr, nullptr};
    static std::once_flag once;
    std::call_once(once, [] {
        menus[0] = new UMenu;
        for (int32 i = 0; i < kSampleSizeCount; ++i)
            menus[0]->addItem(String(FTranslator::instance()->translate(kSampleSizes[i].title)), i, nullptr);
        menus[1] = new UMenu;
        int32 tag = 0;
        for (const char16* title : {u"-6 dB", u"-4.5 dB", u"-3 dB", u"0 dB"})
            menus[1]->addItem(String(title), tag++, nullptr);
        menus[1]->addItem(String(FTranslator::instance()->translate(u"Equal Power")), tag, nullptr);
        menus[2] = new UMenu;
        menus[2]->addItem(String(u"+6 dB"), 0, nullptr);
        menus[2]->addItem(String(u"+12 dB"), 1, nullptr);
    });
    return menus[which];
}

} // namespace

const TFrameRateValue::Entry* TFrameRateValue::getFrameRates(int32& count) {
    count = gFrameRateCount;
    return gFrameRates;
}

bool TFrameRateValue::chooseFrameRates() {
    const bool hdtv = !EditionStore::isEditionValueOff(EditionKey::kHdtvFrameRates);
    gFrameRates = hdtv ? kHdtvRates : kStandardRates;
    gFrameRateCount =
        hdtv ? static_cast<int32>(std::size(kHdtvRates)) : static_cast<int32>(std::size(kStandardRates));
    return true;
}

TFrameRateValue::TFrameRateValue(int32 type) : type(type) {}

void TFrameRateValue::setType(int32 newType) {
    if (newType == type) return;
    type = newType;
    notifyChanged(kChanged);
}

int32 TFrameRateValue::getValue() const {
    for (int32 i = 0; i < gFrameRateCount; ++i)
        if (gFrameRates[i].type == type) return i;
    return kMissingIndex;
}

int32 TFrameRateValue::getMax() const {
    return gFrameRateCount - 1;
}

void TFrameRateValue::setValue(int32 index) {
    if (gFrameRateCount <= 0) return;
    if (index < 0) index = 0;
    if (index > getMax()) index = getMax();
    setType(gFrameRates[index].type);
}

void TFrameRateValue::saveState(State& state) const {
    UValue::saveState(state);
    state.integers[0] = type;
}

void TFrameRateValue::restoreState(const State& state) {
    UValue::restoreState(state);
    type = state.integers[0];
}

void TFrameRateValue::toString(String& out) {
    out = "";
    for (int32 i = 0; i < gFrameRateCount; ++i)
        if (gFrameRates[i].type == type) out = gFrameRates[i].name;
}

//------------------------------------------------------------------------------------------------
// The controller

int32 PArrangeSetupController::panLawIndexOf(int32 code) {
    switch (code) {
    case 1:
        return 0;
    case 5:
        return 1;
    // Both -3 dB codes.
    case 2:
    case 3:
        return 2;
    case 4:
        return 3;
    default:
        return 4;
    }
}

int32 PArrangeSetupController::panLawCodeOf(int32 index) {
    static constexpr int32 kCodes[] = {1, 5, 2, 4, 6};
    return index >= 0 && index < 5 ? kCodes[index] : 6;
}

void PArrangeSetupController::formatRate(double rate, String& out) {
    formatSampleRate(rate, out);
}

PArrangeSetupController::PArrangeSetupController(PArrangement* document)
    : document(document), deck(PluxDeck::instance()) {
    PArrangeSetup fallback;
    const PArrangeSetup& setup = document && document->getSetup() ? *document->getSetup() : fallback;

    addStringValue(this, kTagAuthor, "authorname")
        ->setString(document ? document->getAuthor().text16() : nullptr);
    addStringValue(this, kTagCompany, "companyname")
        ->setString(document ? document->getCompany().text16() : nullptr);

    start = new TTimeValue(TTime(gSecondsDomain, setup.start.convertTo(gSecondsDomain)), true);
    addValue(start, this, kTagStart, "start");
    start->setNoOffset(true);
    start->setMin(-start->getMaxValue());

    length = new TTimeValue(TTime(gSecondsDomain, setup.length.convertTo(gSecondsDomain)));
    addValue(length, this, kTagLength, "length");
    length->setNoOffset(true);
    length->setMax(kMaxLength);
    length->setMin(kMinLength);

    displayOffset =
        new TTimeValue(TTime(gSecondsDomain, setup.displayOffset.convertTo(gSecondsDomain)), true);
    addValue(displayOffset, this, kTagDisplayOffset, "displayoffset");
    displayOffset->setNoOffset(true);
    displayOffset->setSigned(true);

    UIntValue* bars = addIntValue(-5000, 5000, this, kTagBarOffset, "baroffset");
    bars->setStepwise(true);
    bars->setValue(-setup.barOffset);

    frameRate = new TFrameRateValue(setup.frameType);
    addValue(frameRate, this, kTagFrameRate, "framerate");

    TGTransport* transport = TGTransport::getTransport();
    auto* format = transport ? new TTimeFormatValue(transport->getTimeFormat()) : new TTimeFormatValue;
    addValue(format, this, kTagTimeFormat, "timeformat");
    format->setDomainType(setup.timeType);

    addBoolValue(this, kTagSampleRateWarning, "sampleratewarning")->setValue(1);

    sampleRate = new UMenuValue(nullptr, UMenuValue::kTagMode);
    addValue(sampleRate, this, kTagSampleRate, "samplerate");
    buildRateMenu(sampleRate, setup.sampleRate);

    addBoolValue(this, kTagFilmPullFactor, "filmPullFactor")
        ->setValue(std::fabs(setup.filmPullFactor - kFilmPullFactor) <= 1e-6 ? 1 : 0);

    sampleSize = new UMenuValue(sharedMenu(0));
    addValue(sampleSize, this, kTagSampleSize, "samplesize");
    sampleSize->setMin(-1);
    int32 sizeIndex = -1;
    for (int32 i = 0; i < kSampleSizeCount; ++i)
        if (kSampleSizes[i].bits == setup.sampleSize) sizeIndex = i;
    sampleSize->setValue(sizeIndex);

    if (deck) {
        recordFileType = addStringListValue(this, kTagRecordFileType, "recordfiletype");
        CmArray types(0, 8);
        types.ownership = CmContainer::kNotOwning;
        deck->collectRecordFileTypes(types);
        for (int32 i = 0; i < types.count(); ++i) {
            CmObject* entry = types.at(i);
            if (entry && entry->isTypeOf("FFileType"))
                recordFileType->append(static_cast<FFileType*>(entry)->getDescription().text16());
        }
        recordFileType->setValue(setup.recordFileType);
    }

    panLaw = new UMenuValue(sharedMenu(1));
    addValue(panLaw, this, kTagPanLaw, "panlaw");
    panLaw->setValue(panLawIndexOf(setup.panLaw));

    volumeMax = new UMenuValue(sharedMenu(2));
    addValue(volumeMax, this, kTagVolumeMax, "volumeMax");
    volumeMax->setValue(setup.volumeMax == 1 ? 1 : 0);

    addBoolValue(this, kTagUserModified, "usermodified");
    addBoolValue(this, kTagApplyChanges, "applychanges");
    enableValue(kTagApplyChanges, false);

    updateSampleRateWarning();
    updateSampleSizes();
    updateTimeDomains();
    followDevice(true);
}

void PArrangeSetupController::updateSampleSizes() {
    UMenu* menu = sampleSize ? sampleSize->getMenu() : nullptr;
    if (!deck || !recordFileType || !menu) return;
    for (int32 i = 0; i < menu->countItems(); ++i) menu->getItem(i)->setEnabled(false);
    CmArray types(0, 8);
    types.ownership = CmContainer::kNotOwning;
    deck->collectRecordFileTypes(types);
    const int32 index = recordFileType->getValue();
    CmObject* entry = index >= 0 && index < types.count() ? types.at(index) : nullptr;
    if (!entry || !entry->isTypeOf("FFileType")) return;
    // No record file type of this system limits its sample sizes by codec settings: each one
    // records every size.
    for (int32 i = 0; i < menu->countItems(); ++i) menu->getItem(i)->setEnabled(true);
}

PArrangeSetupController::~PArrangeSetupController() {
    followDevice(false);
}

void PArrangeSetupController::followDevice(bool on) {
    if (!deck || on == followingDevice) return;
    if (on)
        deck->addDependent(this);
    else
        deck->removeDependent(this);
    followingDevice = on;
}

UMenu* PArrangeSetupController::getRateMenu() const {
    return sampleRate ? sampleRate->getMenu() : nullptr;
}

void PArrangeSetupController::buildRateMenu(UMenuValue* value, double rate) {
    auto* menu = new UMenu(String(FTranslator::instance()->translate(u"Rates")));
    IArrangementSystem& system = PArrangement::getSystem();
    const bool device = system.hasAudioDevice();
    if (device) {
        const double limit = editionLevel(EditionKey::kMaxSampleRate, 384000.0f);
        const int32 count = countStandardSampleRates();
        // Supported rates first, then a separator and the rest, each group in table order; an
        // item's tag is its index in the table, so its place in the menu does not matter.
        for (int32 pass = 0; pass < 2; ++pass) {
            if (pass == 1) menu->addItem(String(UMenuItem::kSeparatorTitle), -1, nullptr);
            for (int32 i = 0; i < count; ++i) {
                const double standard = standardSampleRate(i);
                if (standard > limit) continue;
                if (system.isSampleRateSupported(standard) != (pass == 0)) continue;
                String title;
                formatSampleRate(standard, title);
                menu->addItem(title, i, nullptr);
            }
        }
    }
    value->setMenu(menu);
    menu->release();
    if (!device) {
        value->setValue(0);
        return;
    }
    const int32 index = findStandardSampleRate(rate);
    value->setValue(index < 0 ? 0 : index);
}

void PArrangeSetupController::selectRate(double rate) {
    for (int32 i = 0; i < countStandardSampleRates(); ++i)
        if (standardSampleRate(i) == rate) {
            sampleRate->setValue(i);
            return;
        }
}

void PArrangeSetupController::updateSampleRateWarning() {
    if (!deck) return;
    const double rate = standardSampleRate(sampleRate->getValue());
    setIntValue(kTagSampleRateWarning, deck->checkSampleRate(rate, checkHardwareRate, nullptr) ? 1 : 0);
}

void PArrangeSetupController::updateTimeDomains() {
    TGTransport* transport = TGTransport::getTransport();
    const int32 type = frameRate->getType();
    TTimeDomain domain;
    if (type == TTimeDomain::kMusicalTicks)
        domain = transport ? TTimeDomain(transport->getTempoTrack(), transport->getSignatureTrack())
                           : TTimeDomain(nullptr, nullptr);
    else if (type == TTimeDomain::kSamples)
        domain = TTimeDomain(type, transport ? transport->getSampleRate() : 44100.0);
    else
        domain = TTimeDomain(type, 1.0);
    for (TTimeValue* value : {start, length, displayOffset}) value->setDomain(domain);
}

void PArrangeSetupController::notify(CmObject* sender, int32 message) {
    if (!sender) return;
    if (sender->isTypeOf("PluxDeck")) {
        auto* device = static_cast<PluxDeck*>(sender);
        PArrangeSetup* setup = document ? document->getSetup() : nullptr;
        const double rate = device->getSampleRate();
        if (setup && setup->sampleRate != static_cast<float>(rate)) {
            setup->sampleRate = static_cast<float>(rate);
            selectRate(rate);
            document->applySetup(false, true);
        }
        updateSampleRateWarning();
        return;
    }
    if (!sender->isTypeOf("UValue") || message != UValue::kChanged) return;
    auto* value = static_cast<UValue*>(sender);
    const int32 tag = value->getTag();
    if (tag == kTagUserModified || tag == kTagSampleRateWarning) return;
    setIntValue(kTagUserModified, 1);
    enableValue(kTagApplyChanges, true);
    switch (tag) {
    case kTagFrameRate:
        updateTimeDomains();
        break;
    case kTagSampleRate:
        checkHardwareRate = false;
        updateSampleRateWarning();
        break;
    case kTagRecordFileType:
        updateSampleSizes();
        break;
    case kTagApplyChanges:
        apply();
        break;
    default:
        break;
    }
}

int32 PArrangeSetupController::handleMessage(FMessage* message) {
    if (!message) return 0;
    if (message->isMessage("apply") || message->isMessage("Apply")) {
        if (getIntValue(kTagUserModified) > 0) apply();
        return 1;
    }
    if (message->isMessage(UControl::kGetToolTipMessage)) {
        // The control that asks is handed over, not its value: the sample rate's control gets the
        // check's text.
        CmObject* asking = message->getObject(UControl::kToolTipControlKey);
        const auto* control =
            asking && asking->isTypeOf("UControl") ? static_cast<UControl*>(asking) : nullptr;
        if (deck && control && control->getValue() == sampleRate) {
            String text;
            deck->checkSampleRate(standardSampleRate(sampleRate->getValue()), checkHardwareRate, &text);
            message->setString(UControl::kToolTipResultKey, text);
        }
        return 1;
    }
    return UValueContainer::handleMessage(message);
}

bool PArrangeSetupController::checkCondition(const char8*) {
    return false;
}

void PArrangeSetupController::apply() {
    PArrangeSetup* setup = document ? document->getSetup() : nullptr;
    if (!setup) return;
    followDevice(false);

    String text;
    getValueText(kTagAuthor, text);
    document->setAuthor(text);
    getValueText(kTagCompany, text);
    document->setCompany(text);

    if (length->getSeconds() <= kMinLength) length->setSeconds(kMinLength, false);
    setup->start = start->getTime();
    setup->length = length->getTime();
    if (PArrangement::getSystem().hasAudioDevice())
        setup->sampleRate = static_cast<float>(standardSampleRate(sampleRate->getValue()));
    setup->filmPullFactor = getIntValue(kTagFilmPullFactor) ? kFilmPullFactor : 1.0;
    const int32 size = sampleSize->getValue();
    if (size >= 0 && size < kSampleSizeCount) setup->sampleSize = kSampleSizes[size].bits;
    // A pan law left as it was keeps its code (a menu entry stands for more than one code).
    const int32 law = panLaw->getValue();
    if (law != panLawIndexOf(setup->panLaw)) setup->panLaw = panLawCodeOf(law);
    setup->volumeMax = volumeMax->getValue() == 1 ? 1 : 0;
    setup->frameType = frameRate->getType();
    int32 display = TTimeDomain::kSeconds;
    if (UValue* format = findValueByTag(kTagTimeFormat))
        display = static_cast<TTimeFormatValue*>(format)->getDomain().type;
    const bool timecode = (display >= 2 && display <= 7) || (display >= 12 && display <= 15);
    setup->timeType = timecode ? setup->frameType : display;
    if (recordFileType) setup->recordFileType = recordFileType->getValue();
    setup->storeDefaults();

    MProject* manager = MProject::instance();
    if (manager && document->getRoot() && manager->getActiveProject() == document->getRoot()) {
        document->applySetup(true, false);
        if (PArrangement::getSystem().hasAudioDevice() &&
            setup->sampleRate != static_cast<float>(standardSampleRate(sampleRate->getValue())))
            selectRate(setup->sampleRate);
    }
    document->setModified(true);

    followDevice(true);
    setIntValue(kTagUserModified, 0);
    enableValue(kTagApplyChanges, false);
}

bool PArrangeSetupController::runProjectSetupDialog(PArrangement* document, const char8* templateName) {
    if (!document) return false;
    auto* controller = new PArrangeSetupController(document);
    const bool confirmed =
        UStandardDialog::runDialog(templateName, controller, 0, FTranslator::instance()->translate(kTitle));
    if (confirmed) controller->apply();
    controller->followDevice(false);
    controller->release();
    return confirmed;
}
