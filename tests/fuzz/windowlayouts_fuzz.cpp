// The window layouts of a project file ("WindowLayouts"): the input is the layouts object's own
// binary record. A record that reads is written again and must read back the same.
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/ui/window/application/uwindowmanager.h"
#include "tests/fuzz/fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FMemoryStream stream;
    fuzz::fill(stream, data, size);
    UWindowLayouts* layouts = nullptr;
    {
        CmBinaryArchive reader(&stream, false);
        layouts = UWindowManager::instance()->readWindowLayouts(reader);
    }
    if (!layouts) return 0;
    if (layouts->countEntries() > UWindowLayouts::kMaxEntries) fuzz::fail("more entries than the bound");
    FMemoryStream copy;
    {
        CmBinaryArchive writer(&copy, true);
        if (!layouts->save(writer)) fuzz::fail("a read layout does not write");
    }
    copy.rewind();
    UWindowLayouts again;
    {
        CmBinaryArchive reader(&copy, false);
        if (!again.load(reader)) fuzz::fail("a written layout does not read back");
    }
    if (!again.isEqual(layouts)) fuzz::fail("the layout changed on its way through");
    layouts->release();
    return 0;
}
