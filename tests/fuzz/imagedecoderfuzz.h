// The check the image decoder harnesses share: one input through one decoder of the drawing core.
// A refused file leaves the image empty; a decoded one holds exactly width x height pixels within
// the pixel limit, every alpha byte 255 unless the image has alpha, and a writer takes it and its
// file reads back (equal, or at the same size for a lossy writer).
#pragma once

#include "sequencer/win/draw/core/imagecodecs.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace fuzz {

// What the written file must read back as.
enum class ReadBack {
    Equal,    // the same size and the same pixels (a lossless writer)
    SameSize, // the same size and no alpha (a lossy writer)
};

[[noreturn]] inline void failImage(const char* what, const win32::core::DecodedImage& image) {
    std::fprintf(stderr, "%s (%dx%d, %zu bytes)\n", what, image.width, image.height, image.pixels.size());
    std::abort();
}

// Headers may name up to 2^22 pixels here: enough for every shape of image, and no input spends
// its time filling a gigabyte the format allows.
inline void limitImagePixels() {
    win32::core::setImagePixelLimit(uint64_t(1) << 22);
}

// Decodes the input with `decoder`, checks the image, then writes it with `writer` and reads the
// file back. `writerRefused` names the fault when the writer refuses a decoded image.
inline int decodeImageInput(const win32::core::ImageCodec* decoder, const win32::core::ImageCodec* writer,
                            ReadBack readBack, const char* writerRefused, const uint8_t* data, size_t size) {
    using namespace win32::core;
    DecodedImage image;
    if (!decoder->decode(data, size, image)) {
        if (image.width || image.height || !image.pixels.empty())
            failImage("a refused file left pixels", image);
        return 0;
    }
    if (image.width <= 0 || image.height <= 0 ||
        !imageSizeAllowed(static_cast<uint64_t>(image.width), static_cast<uint64_t>(image.height)) ||
        image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
        failImage("a decoded image does not hold its size", image);
    if (!image.hasAlpha)
        for (size_t at = 3; at < image.pixels.size(); at += 4)
            if (image.pixels[at] != 0xFF) failImage("an image without alpha has a transparent pixel", image);

    // Large images are left out of the round trip, to keep each input quick.
    if (static_cast<uint64_t>(image.width) * static_cast<uint64_t>(image.height) > (1u << 20)) return 0;
    std::vector<uint8_t> file;
    if (!writer->encode(image, file)) failImage(writerRefused, image);
    DecodedImage again;
    if (!decodeImage(file.data(), file.size(), again))
        failImage("the written file does not read back", image);
    if (readBack == ReadBack::Equal) {
        if (again.width != image.width || again.height != image.height || again.pixels != image.pixels)
            failImage("the written file reads back different", again);
    } else {
        if (again.width != image.width || again.height != image.height || again.hasAlpha)
            failImage("the written file reads back at another size", again);
    }
    return 0;
}

} // namespace fuzz
