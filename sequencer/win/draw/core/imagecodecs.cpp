/*
 * Picks a codec by asking each table entry in order whether it matches the data, and runs the
 * first that does. The table is built on first use and read without a lock, so the test hooks must
 * not run during a lookup or decode. The pixel limit is a separate atomic, checked through
 * imageSizeAllowed.
 */
#include "sequencer/win/draw/core/imagecodecs.h"

#include <atomic>

namespace win32::core {

namespace {

std::atomic<uint64_t> pixelLimit{kMaxImagePixels};

// The built-in codecs and the number of them; test codecs follow.
struct CodecTable {
    std::vector<ImageCodec> codecs;
    size_t builtIn = 0;
};

CodecTable& table() {
    static CodecTable instance = [] {
        CodecTable made;
        made.codecs.push_back(makePngCodec());
        made.codecs.push_back(makeJpegCodec());
        made.codecs.push_back(makeBmpCodec());
        made.codecs.push_back(makeGifCodec());
        made.builtIn = made.codecs.size();
        return made;
    }();
    return instance;
}

} // namespace

bool imageSizeAllowed(uint64_t width, uint64_t height) {
    const uint64_t limit = pixelLimit.load(std::memory_order_relaxed);
    if (width == 0 || height == 0) return false;
    // Bounding each side first keeps the product from wrapping: both are at most 2^28, so it is at
    // most 2^56.
    if (width > limit || height > limit) return false;
    return width * height <= limit;
}

void setImagePixelLimit(uint64_t pixels) {
    pixelLimit.store(pixels == 0 || pixels > kMaxImagePixels ? kMaxImagePixels : pixels,
                     std::memory_order_relaxed);
}

const std::vector<ImageCodec>& imageCodecs() {
    return table().codecs;
}

const ImageCodec* findDecoder(const uint8_t* data, size_t size) {
    // Null with size 0 still reaches the matchers, so they must check the size before reading.
    if (!data && size) return nullptr;
    for (const ImageCodec& codec : table().codecs) {
        if (codec.canDecode && codec.decode && codec.matches && codec.matches(data, size)) return &codec;
    }
    return nullptr;
}

const ImageCodec* findCodec(const std::u16string& name) {
    for (const ImageCodec& codec : table().codecs) {
        if (codec.name == name) return &codec;
    }
    return nullptr;
}

bool decodeImage(const uint8_t* data, size_t size, DecodedImage& out) {
    out = DecodedImage();
    const ImageCodec* codec = findDecoder(data, size);
    if (!codec) return false;
    if (codec->decode(data, size, out)) return true;
    out = DecodedImage();
    return false;
}

void addTestCodec(const ImageCodec& codec) {
    // May reallocate the table, leaving pointers from findDecoder and findCodec dangling.
    table().codecs.push_back(codec);
}

void removeTestCodecs() {
    CodecTable& codecs = table();
    codecs.codecs.resize(codecs.builtIn);
}

} // namespace win32::core
