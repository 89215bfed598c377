#include "sequencer/win/draw/core/imagecodecs.h"

namespace win32::core {

namespace {

bool matchesPng(const uint8_t*, size_t) {
    return false;
}
bool decodePng(const uint8_t*, size_t, DecodedImage& out) {
    out = DecodedImage();
    return false;
}

bool encodePng(const DecodedImage&, std::vector<uint8_t>&) {
    return false;
}

} // namespace

ImageCodec makePngCodec() {
    ImageCodec codec;
    codec.name = u"PNG";
    codec.extensions = {u"png"};
    codec.mimeType = u"image/png";
    codec.canDecode = true;
    codec.decode = decodePng;
    codec.matches = matchesPng;
    codec.canEncode = true;
    codec.encode = encodePng;
    return codec;
}

} // namespace win32::core
