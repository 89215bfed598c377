// The setup a customisable view keeps in the defaults pool: the input is an attribute tree in its
// binary form (as the pool's file holds it) with one entry per item ("Hidden", "DynamicSize",
// "Order") and "Variant". It is restored into fresh settings through the pool, stored and taken
// back once more. Every item must stay in the list exactly once, sizes within their bounds, and
// the current variant one the settings offer.
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "tests/fuzz/customsetupseeds.h"
#include "tests/fuzz/fuzzsupport.h"

#include <set>

namespace {

void check(const UCustomViewSettings& settings, int32 count) {
    if (settings.countItems() != count) fuzz::fail("the item list changed its length");
    std::set<const UCustomSettingsItem*> seen;
    for (int32 i = 0; i < settings.countItems(); i++) {
        const UCustomSettingsItem* item = settings.getItem(i);
        if (!seen.insert(item).second) fuzz::fail("an item twice in the list");
        if (item->getSize() < 0 || item->getSize() > UCustomViewSettings::kMaxItemSize)
            fuzz::fail("a size out of bounds");
        if (item->isFixed() && item->isHidden()) fuzz::fail("a fixed item hidden");
    }
    if (settings.getCurrentVariant() < -1 || settings.getCurrentVariant() >= settings.countVariantItems())
        fuzz::fail("a variant the settings do not offer");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FMemoryStream input;
    fuzz::fill(input, data, size);
    auto* stored = new FAttributes;
    {
        CmBinaryArchive reader(&input, false);
        stored->load(reader);
    }
    UCustomViewSettings* settings = customsetupseeds::makeSettings();
    if (!settings) {
        stored->release();
        return 0;
    }
    const int32 count = settings->countItems();
    settings->restoreItems(*stored);
    check(*settings, count);
    FDefaultPool* pool = FDefaultPool::instance();
    pool->setObject(customsetupseeds::kName, UCustomViewSettings::kSetupObject, stored, 0);
    settings->loadSetup();
    check(*settings, count);
    settings->saveSetup();
    settings->loadSetup();
    check(*settings, count);
    pool->removeDefaults(customsetupseeds::kName);
    settings->release();
    return 0;
}
