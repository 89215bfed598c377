// The MIDI Time Code reader over bytes a MIDI input hands it: the input split into chunks (the
// first byte gives the chunk length), each arriving a little later. Properties: a time read is a
// timecode of at most 24 hours, its reference is the position of a chunk handed in, and the frame
// rate is one of the four.
#include "sequencer/model/time/transport/tmtcreader.h"

#include "tests/fuzz/fuzzsupport.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t chunk = size_t(data[0] % 16) + 1;
    auto* reader = new TMtcReader;
    reader->activate();
    double at = 0.0;
    for (size_t from = 1; from < size; from += chunk) {
        const size_t count = std::min(chunk, size - from);
        at += 0.01;
        reader->receiveMidi(data + from, int32(count), at);
        double time = 0.0, reference = 0.0;
        reader->getTimeAndReference(time, reference);
        if (!std::isfinite(time) || time < 0.0 || time > 86400.0 + 1.0)
            fuzz::fail("a time beyond a day was read");
        if (reference < 0.0 || reference > at + 1e-9) fuzz::fail("a reference no chunk arrived at");
        if (reader->getFrameRate() < TMtcReader::k24 || reader->getFrameRate() > TMtcReader::k30)
            fuzz::fail("an unknown frame rate was read");
    }
    reader->deactivate();
    reader->release();
    return 0;
}
