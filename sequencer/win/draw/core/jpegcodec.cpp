#include "sequencer/win/draw/core/imagecodecs.h"

namespace win32::core {

namespace {

bool matchesJpeg(const uint8_t*, size_t) {
    return false;
}
bool decodeJpeg(const uint8_t*, size_t, DecodedImage& out) {
    out = DecodedImage();
    return false;
}

bool encodeJpeg(const DecodedImage&, std::vector<uint8_t>&) {
    return false;
}

} // namespace

ImageCodec makeJpegCodec() {
    ImageCodec codec;
    codec.name = u"JPEG";
    codec.extensions = {u"jpg", u"jpeg", u"jpe", u"jfif"};
    codec.mimeType = u"image/jpeg";
    codec.canDecode = true;
    codec.decode = decodeJpeg;
    codec.matches = matchesJpeg;
    codec.canEncode = true;
    codec.encode = encodeJpeg;
    return codec;
}

} // namespace win32::core
