// The device manager's older project data read from outside (`PHalyxManager::load`: int32
// version, int32 size, int32, then the rest of the record skipped). The manager is made without
// the audio component, as it must work without one.
//
// Properties: a record that loads ends inside the input, exactly size bytes after its version;
// one that does not load is a record the reader refused (version below 2, a size that does not
// fit, a cut stream) and never moves past the input.
#include "sequencer/mixer/halyx/phalyxmanager.h"
#include "tests/fuzz/fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FMemoryStream input;
    fuzz::fill(input, data, size);
    auto* manager = new PHalyxManager(nullptr);
    bool loaded = false;
    {
        CmBinaryArchive reader(&input, false);
        loaded = manager->load(reader);
    }
    const int64 stoppedAt = input.tell();
    if (stoppedAt < 0 || stoppedAt > static_cast<int64>(size)) fuzz::fail("the reader left the input");
    if (loaded) {
        if (size < 12) fuzz::fail("a record shorter than its three fields loaded");
        int32 version = 0;
        int32 length = 0;
        input.rewind();
        input.readInt32(version);
        input.readInt32(length);
        if (version < 2) fuzz::fail("a record of version below 2 loaded");
        if (stoppedAt != 4 + static_cast<int64>(length))
            fuzz::fail("the reader did not stop at the record end");
    }
    manager->release();
    return 0;
}
