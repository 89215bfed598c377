// PNG files as the drawing core decodes them; a decoded image reads back equal after the PNG
// writer (the checks are shared: imagedecoderfuzz.h).
#include "tests/fuzz/imagedecoderfuzz.h"

using namespace win32::core;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::limitImagePixels();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const ImageCodec* const decoder = findCodec(u"PNG");
    static const ImageCodec* const writer = findCodec(u"PNG");
    return fuzz::decodeImageInput(decoder, writer, fuzz::ReadBack::Equal,
                                  "the PNG writer refused a decoded image", data, size);
}
