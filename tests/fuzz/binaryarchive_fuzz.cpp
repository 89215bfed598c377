// Binary object archive: objects of any registered class read from the input one after another
// (as pool and project chunks hold them), then written with the archive's writer and read back.
#include "tests/fuzz/fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FMemoryStream input;
    fuzz::fill(input, data, size);
    fuzz::roundTripObjects(input);
    return 0;
}
