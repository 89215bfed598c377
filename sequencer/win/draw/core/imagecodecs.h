// The image codecs of the drawing core: one table of the formats the program reads and writes
// (PNG, JPEG, BMP, GIF), each decoding to straight-alpha BGRA32 with a flag for whether the image
// has alpha, and encoding from it. Formats are detected by their signature, never by the file
// extension. Every input is untrusted: a truncated or crafted file gives false (never a half-
// filled image), and an image of more than 2^28 pixels is refused before anything is allocated
// (so are PNG and Huffman-coded JPEG files too short to hold the pixels their header names).
// When the memory cannot hold an allowed image, its decoder gives false as for a broken file.
// The table itself is built once and only changed by the test hooks; decoding and encoding keep
// no state and may run on any thread.
//
// The codecs: PNG over libpng, JPEG over libjpeg-turbo, GIF (decoding only, its first frame) over
// giflib, BMP our own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace win32::core {

// Decoded pixels: rows top-down, stride 4 x width, straight (not premultiplied) alpha, bytes in
// the order blue, green, red, alpha. An image without alpha has every alpha byte 255. The
// resolution is the file's (dots per inch), 96 when the file names none.
struct DecodedImage {
    int32_t width = 0;
    int32_t height = 0;
    bool hasAlpha = false;
    double dpiX = 96;
    double dpiY = 96;
    std::vector<uint8_t> pixels;
};

// The most pixels an image may have.
constexpr uint64_t kMaxImagePixels = uint64_t(1) << 28;

// True when an image of width x height may be decoded or encoded: both positive and at most
// the pixel limit in all. Decoders ask this with the header's size before allocating.
bool imageSizeAllowed(uint64_t width, uint64_t height);
// Fuzz harnesses and tests only: lowers the pixel limit (kMaxImagePixels until then) so that a
// crafted header cannot make each input allocate and fill a gigabyte; 0 restores the limit.
void setImagePixelLimit(uint64_t pixels);

// One format of the table: its names, the extensions file dialogs offer for it, and the
// functions that detect, decode and encode it.
struct ImageCodec {
    std::u16string name;                    // "PNG", "JPEG", "BMP", "GIF"
    std::vector<std::u16string> extensions; // lower case, without dot: "jpg", "jpeg", ...
    std::u16string mimeType;                // "image/png", ...
    bool canDecode = false;
    bool canEncode = false;
    // Null when the codec does not decode. On false, out is left empty (width and height 0, no
    // pixels).
    bool (*decode)(const uint8_t* data, size_t size, DecodedImage& out) = nullptr;
    // Null when the codec does not encode. Appends the file to out; on false, out keeps what it
    // held before. JPEG writes quality 90 and no alpha; PNG writes RGBA, or RGB when every pixel
    // is opaque; BMP writes 24 bits, or 32 with alpha when the image has alpha. The image's
    // resolution is written where the format has a place for it.
    bool (*encode)(const DecodedImage& image, std::vector<uint8_t>& out) = nullptr;
    // True when the data starts with the format's signature.
    bool (*matches)(const uint8_t* data, size_t size) = nullptr;
};

// The codecs in the order PNG, JPEG, BMP, GIF, then those tests added.
const std::vector<ImageCodec>& imageCodecs();
// The codec whose signature the data carries, null when none does.
const ImageCodec* findDecoder(const uint8_t* data, size_t size);
// The codec of that name (exact, as in the table), null when none has it.
const ImageCodec* findCodec(const std::u16string& name);
// Decodes with the codec the signature names; false (out empty) when none does or it fails.
bool decodeImage(const uint8_t* data, size_t size, DecodedImage& out);
// Tests only: adds a codec to the end of the table (an encoder-only codec for the rule that
// joins the decoder and encoder lists by name); removeTestCodecs takes them away again.
void addTestCodec(const ImageCodec& codec);
void removeTestCodecs();

// The format codecs, one source file each (pngcodec.cpp, jpegcodec.cpp, bmpcodec.cpp,
// gifcodec.cpp); imageCodecs() lists them.
ImageCodec makePngCodec();
ImageCodec makeJpegCodec();
ImageCodec makeBmpCodec();
ImageCodec makeGifCodec();

} // namespace win32::core
