// The channel EQ's layout A of older channel settings (`PluxCtrlEQ::loadOldChannelSettings`), read from the
// input as readLayout (eqlayoutcheck.h) reads it: the read ends within the input, and the EQ's controls stay
// normalized with finite frequencies.
#include "tests/fuzz/eqlayoutcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return eqlayoutcheck::readLayout(
        data, size, [](PluxCtrlEQ& eq, CmBinaryArchive& archive) { eq.loadOldChannelSettings(archive); });
}
