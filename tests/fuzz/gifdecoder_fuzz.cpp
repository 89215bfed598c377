// GIF files (the first frame) as the drawing core decodes them. A refused file leaves the image empty; a
// decoded one holds exactly width x height pixels within the pixel limit, every alpha byte 255 unless the
// image has alpha, and it reads back equal after the PNG writer.
#include "sequencer/win/draw/core/imagecodecs.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace win32::core;

namespace {

[[noreturn]] void fail(const char* what, const DecodedImage& image) {
    std::fprintf(stderr, "%s (%dx%d, %zu bytes)\n", what, image.width, image.height, image.pixels.size());
    std::abort();
}

} // namespace

// Headers may name up to 2^22 pixels here: enough for every shape of image, and no input spends
// its time filling a gigabyte the format allows.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setImagePixelLimit(uint64_t(1) << 22);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const ImageCodec* const codec = findCodec(u"GIF");
    DecodedImage image;
    if (!codec->decode(data, size, image)) {
        if (image.width || image.height || !image.pixels.empty()) fail("a refused file left pixels", image);
        return 0;
    }
    if (image.width <= 0 || image.height <= 0 ||
        !imageSizeAllowed(static_cast<uint64_t>(image.width), static_cast<uint64_t>(image.height)) ||
        image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
        fail("a decoded image does not hold its size", image);
    if (!image.hasAlpha)
        for (size_t at = 3; at < image.pixels.size(); at += 4)
            if (image.pixels[at] != 0xFF) fail("an image without alpha has a transparent pixel", image);

    // Large images are left out of the round trip, to keep each input quick.
    if (static_cast<uint64_t>(image.width) * static_cast<uint64_t>(image.height) > (1u << 20)) return 0;
    std::vector<uint8_t> file;
    if (!findCodec(u"PNG")->encode(image, file)) fail("the PNG writer refused a decoded image", image);
    DecodedImage again;
    if (!decodeImage(file.data(), file.size(), again)) fail("the written file does not read back", image);
    if (again.width != image.width || again.height != image.height || again.pixels != image.pixels)
        fail("the written file reads back different", again);
    return 0;
}
