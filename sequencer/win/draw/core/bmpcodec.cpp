#include "sequencer/win/draw/core/imagecodecs.h"

namespace win32::core {

namespace {

bool matchesBmp(const uint8_t*, size_t) {
    return false;
}
bool decodeBmp(const uint8_t*, size_t, DecodedImage& out) {
    out = DecodedImage();
    return false;
}

bool encodeBmp(const DecodedImage&, std::vector<uint8_t>&) {
    return false;
}

} // namespace

ImageCodec makeBmpCodec() {
    ImageCodec codec;
    codec.name = u"BMP";
    codec.extensions = {u"bmp", u"dib"};
    codec.mimeType = u"image/bmp";
    codec.canDecode = true;
    codec.decode = decodeBmp;
    codec.matches = matchesBmp;
    codec.canEncode = true;
    codec.encode = encodeBmp;
    return codec;
}

} // namespace win32::core
