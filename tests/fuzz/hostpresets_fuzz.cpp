// The host's preset banks loaded from their binary archive form (`PHostPresets::load`), as a
// stored mixer or device keeps them. The bank looks its preset list up in the pool, which lives in
// the harness's own settings folder and is emptied before each input.
//
// Properties: a refused record leaves the bank as it was; a loaded bank saves a record that loads
// back to the same name, storage type and bank ID.
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/mixer/slots/phostpresets.h"
#include "tests/fuzz/fuzzsupport.h"

namespace {

bool sameBank(PHostPresets& a, PHostPresets& b) {
    return a.getBankName().compare(b.getBankName()) == 0 && a.getStorageType() == b.getStorageType() &&
           a.getBankId().compare(b.getBankId()) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::useSettingsFolder();
    fuzz::clearFolder();
    FMemoryStream input;
    fuzz::fill(input, data, size);
    auto* bank = new PHostPresets;
    bank->setName(u"Before");
    bool loaded = false;
    {
        CmBinaryArchive reader(&input, false);
        loaded = bank->load(reader);
    }
    if (!loaded) {
        if (bank->getStorageType() != 0 || std::string(bank->getBankName().text8()) != "Before")
            fuzz::fail("a refused record changed the bank");
        bank->release();
        return 0;
    }
    FMemoryStream saved;
    {
        CmBinaryArchive writer(&saved, true);
        if (!bank->save(writer)) fuzz::fail("a loaded bank does not save");
    }
    saved.rewind();
    auto* again = new PHostPresets;
    {
        CmBinaryArchive reader(&saved, false);
        if (!again->load(reader)) fuzz::fail("a saved bank does not load");
    }
    if (!sameBank(*bank, *again)) fuzz::fail("a saved bank loaded differently");
    again->release();
    bank->release();
    return 0;
}
