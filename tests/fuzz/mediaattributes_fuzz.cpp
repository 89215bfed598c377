// Media attribute sets in their binary form inside an object archive (`PAttributes::load`), as
// audio files and pool media store them in projects: what was read is walked, cloned, copied,
// saved and loaded once more.
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/model/media/pattributes.h"
#include "tests/fuzz/fuzzsupport.h"

using TolMedia::PAttributes;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FMemoryStream input;
    fuzz::fill(input, data, size);
    auto* set = new PAttributes;
    {
        CmBinaryArchive reader(&input, false);
        set->load(reader);
    }
    for (int32 i = 0; i < set->countAttributes(); i++) {
        int32 flags = 0;
        FTaggedValue value;
        if (const char8* id = set->getAttributeAt(i, flags, &value)) set->hasAttribute(id);
    }
    CmObject* copy = set->clone();
    set->compare(copy);
    auto* plain = new PAttributes;
    PAttributes::copyAttributes(*plain, *set, false);
    PAttributes::mergeAttributes(*set, *plain, PAttributes::kMergeAdd | PAttributes::kMergeOverwrite);
    PAttributes::DiffHandlers none;
    PAttributes::diffAttributes(*set, *plain, none);
    plain->release();
    copy->release();

    FMemoryStream saved;
    bool written = false;
    {
        CmBinaryArchive writer(&saved, true);
        written = set->save(writer);
    }
    set->release();
    if (written) {
        saved.rewind();
        auto* again = new PAttributes;
        CmBinaryArchive reader(&saved, false);
        again->load(reader);
        again->release();
    }
    return 0;
}
