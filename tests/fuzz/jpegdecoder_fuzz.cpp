// JPEG files as the drawing core decodes them; the JPEG writer takes a decoded image and its file
// reads back at the same size (the checks are shared: imagedecoderfuzz.h).
#include "tests/fuzz/imagedecoderfuzz.h"

using namespace win32::core;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::limitImagePixels();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const ImageCodec* const decoder = findCodec(u"JPEG");
    static const ImageCodec* const writer = findCodec(u"JPEG");
    return fuzz::decodeImageInput(decoder, writer, fuzz::ReadBack::SameSize,
                                  "the JPEG writer refused a decoded image", data, size);
}
