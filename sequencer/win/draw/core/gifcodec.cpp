#include "sequencer/win/draw/core/imagecodecs.h"

namespace win32::core {

namespace {

bool matchesGif(const uint8_t*, size_t) {
    return false;
}
bool decodeGif(const uint8_t*, size_t, DecodedImage& out) {
    out = DecodedImage();
    return false;
}

} // namespace

ImageCodec makeGifCodec() {
    ImageCodec codec;
    codec.name = u"GIF";
    codec.extensions = {u"gif"};
    codec.mimeType = u"image/gif";
    codec.canDecode = true;
    codec.decode = decodeGif;
    codec.matches = matchesGif;
    return codec;
}

} // namespace win32::core
