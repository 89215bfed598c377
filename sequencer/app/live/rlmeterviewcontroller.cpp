/*
 * Turns button presses and the meters-per-page choice into a page index and a row of the size
 * table, then has the bridge view rebuild itself from them. User edits arrive through notify; the
 * bridge in turn calls back to refresh the buttons and the label. The choice is read from the
 * settings on construction and written back only on destruction. Without a view the choice is
 * still taken, while paging and resetting do nothing.
 */
#include "sequencer/app/live/rlmeterviewcontroller.h"

#include "sequencer/app/live/meterbridgeview.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/values/controllers/uvaluecontainer.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalue.h"

#include <cstdio>

// The row index is what the settings store and what the string list selects, so inserting or
// reordering rows changes the meaning of stored choices.
const RLMeterViewController::PageChoice RLMeterViewController::kChoices[kChoiceCount] = {
    {u"32", 32, 2}, {u"64", 64, 2}, {u"96", 96, 2}, {u"128", 128, 4}, {u"160", 160, 4},
};

namespace {

// Compares in 64 bits before narrowing: a stored 4294967297 becomes 4, where a plain cast would
// give 1. Negative values become 0.
int32 clampChoice(int64 index) {
    if (index < 0) return 0;
    if (index >= RLMeterViewController::kChoiceCount) return RLMeterViewController::kChoiceCount - 1;
    return static_cast<int32>(index);
}

FDefaults* meterSettingsGroup() {
    FDefaultPool* pool = FDefaultPool::instance();
    return pool ? pool->getDefaults(RLMeterViewController::kSettingsGroup, 0, true) : nullptr;
}

} // namespace

RLMeterViewController::RLMeterViewController(MeterBridgeView* bridge) : view(bridge) {
    makeValues();
    // Preset to the default, so without a settings group index 1 is used: 64 meters in 2 rows.
    int64 stored = kDefaultChoice;
    if (FDefaults* group = meterSettingsGroup()) {
        group->initInt(kMetersPerPageKey, int64(kDefaultChoice));
        group->getInt(kMetersPerPageKey, stored);
    }
    // Outside data: only the table's rows are taken.
    values->setIntValue(kTagMetersPerPage, clampChoice(stored));
    takeChoice(getChoice());
    page = 0;
}

RLMeterViewController::RLMeterViewController(const RLMeterViewController& other)
    : FController(other), values(static_cast<UValueContainer*>(other.values->clone())), view(other.view),
      page(other.page), pageMeters(other.pageMeters), pageRows(other.pageRows) {
    // The cloned values must report to this copy, so that edits of them change its own page and
    // row.
    for (int32 i = 0; i < values->countValues(); ++i)
        if (UValue* value = values->getValueAt(i)) value->setController(this, value->getTag(), false);
}

RLMeterViewController::~RLMeterViewController() {
    // Has to come before the values are released, because getChoice reads the index from them.
    if (FDefaults* group = meterSettingsGroup()) group->setInt(kMetersPerPageKey, getChoice());
    view = nullptr;
    values->release();
}

void RLMeterViewController::makeValues() {
    values = new UValueContainer;
    values->addBoolValue(this, kTagPreviousPage, "previousPage");
    values->addBoolValue(this, kTagNextPage, "nextPage");
    values->addStringValue(this, kTagSelectedPage, "selectedPage");
    values->addBoolValue(this, kTagResetMeters, "resetMeters");
    UStringListValue* choice = values->addStringListValue(this, kTagMetersPerPage, "metersPerPage");
    for (const PageChoice& row : kChoices) choice->append(row.label);
}

UValue* RLMeterViewController::findValue(const char8* name) {
    return values->findValue(name);
}

int32 RLMeterViewController::getChoice() const {
    return clampChoice(values->getIntValue(kTagMetersPerPage));
}

// Only copies the row, for example index 3 gives 128 meters in 4 rows. Resetting the page and
// rebuilding the bridge are left to the caller.
void RLMeterViewController::takeChoice(int32 index) {
    const PageChoice& row = kChoices[clampChoice(index)];
    pageMeters = row.meters;
    pageRows = row.rows;
}

uint32 RLMeterViewController::bridgePageCount() const {
    return view ? view->getPageCount() : 0;
}

void RLMeterViewController::rebuildView(bool removeSubViews) {
    if (!view) return;
    if (removeSubViews) view->removeAllSubViews();
    view->rebuild();
}

// With three pages, page 2 steps to 3 and wraps to 0. A page count of zero also ends at page 0.
void RLMeterViewController::nextPageWrapping() {
    if (!view) return;
    ++page;
    if (uint32(page) >= bridgePageCount()) page = 0;
    rebuildView(false);
}

void RLMeterViewController::resetMeters() {
    if (!view) return;
    if (PLUXMixerDevice* mixer = view->getMixer()) mixer->resetMeters(true, true);
}

// With three pages and channels present, page 0 enables only "nextPage", page 1 both and page 2
// only "previousPage".
void RLMeterViewController::updatePageButtons(bool haveChannels) {
    const uint32 pages = bridgePageCount();
    values->enableValue(kTagPreviousPage, page != 0 && haveChannels);
    // Unsigned, as the page count: with no pages the last page index wraps and never limits.
    values->enableValue(kTagNextPage, uint32(page) < pages - 1u && haveChannels);
}

// first counts from zero and end is exclusive, so the printed range counts from one: first 64, end
// 128 of 200 channels gives ": 65 - 128 (200)", and first 128, end 200 gives ": 129 - 200".
void RLMeterViewController::updatePageLabel(uint32 first, uint32 end, uint32 channelCount) {
    String label(FTranslator::instance()->translate(u"Channel"));
    char range[64];
    if (end == channelCount)
        std::snprintf(range, sizeof(range), ": %u - %u", first + 1, end);
    else
        std::snprintf(range, sizeof(range), ": %u - %u (%u)", first + 1, end, channelCount);
    label.append(String(range));
    label.toWideString();
    values->setStringValue(kTagSelectedPage, label.text16());
}

void RLMeterViewController::notify(CmObject* sender, int32 message) {
    if (message != UValue::kChanged || !sender || !sender->isTypeOf("UValue")) {
        FController::notify(sender, message);
        return;
    }
    auto* value = static_cast<UValue*>(sender);
    // The tags are small numbers that other controllers' values may share, so membership in this
    // container is checked before the tag is trusted.
    if (values->indexOfValue(value) < 0) return;
    switch (value->getTag()) {
    case kTagPreviousPage:
        if (view && page > 0) {
            --page;
            rebuildView(false);
        }
        break;
    case kTagNextPage:
        // Adding to the page instead of subtracting from the count keeps a count of zero from
        // wrapping: 1 < 0 is false and the page stays.
        if (view && uint32(page) + 1u < bridgePageCount()) {
            ++page;
            rebuildView(false);
        }
        break;
    case kTagResetMeters:
        resetMeters();
        break;
    case kTagMetersPerPage:
        // A page that exists at 32 meters may lie past the last one at 160, so paging restarts
        // before the rebuild.
        page = 0;
        takeChoice(getChoice());
        rebuildView(true);
        break;
    default:
        break;
    }
}
