// The defaults pool (`FDefaultPool::load`): the input is the settings file "Defaults" that a
// pool of its own loads; the pool is then saved (after `afterLoad` allows it) and a second pool
// loads what was saved.
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "tests/fuzz/fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::useSettingsFolder();
    fuzz::clearFolder();
    fuzz::writeSettingsFile("Defaults.xml", data, size);
    auto* pool = new FDefaultPool;
    if (pool->load() && pool->afterLoad() && pool->save(false)) {
        auto* again = new FDefaultPool;
        again->load();
        again->release();
    }
    pool->release();
    return 0;
}
