// The PNG codec over libpng. Reading takes every colour type (palette, grey, grey with alpha,
// RGB, RGBA; 1 to 16 bits, interlaced or not) to 8-bit BGRA: a palette or grey image is
// expanded, tRNS becomes alpha, 16-bit samples keep their high byte. Gamma and colour-profile
// chunks are not applied, so the samples stay as stored. Writing makes RGBA, or RGB when every
// pixel is opaque, 8 bits, not interlaced, with the resolution as pHYs.
//
// libpng reports errors by longjmp to the setjmp of the call that reads or writes: the functions
// that call setjmp hold only trivially destructible locals, so that no destructor is skipped.
#include "sequencer/win/draw/core/imagecodecs.h"

#include <png.h>

#include <cmath>
#include <cstring>
#include <new>

namespace win32::core {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr double kPngMetresPerInch = 0.0254;
// libpng refuses a single chunk larger than this while reading (a crafted length field would
// otherwise make it allocate that much); image data chunks are streamed and not bounded by it.
constexpr png_alloc_size_t kMaxChunkBytes = 16u << 20;
// Ancillary chunks (text, unknown) kept in memory at most while reading.
constexpr png_uint_32 kMaxCachedChunks = 128;
// Deflate cannot expand its input more than 1032 times (a 258-byte match in 2 bits), so a file
// whose rest is shorter than its scan lines over this cannot hold them: it is refused before the
// pixel memory is allocated, not after.
constexpr uint64_t kMostInflation = 1032;

bool matchesPng(const uint8_t* data, size_t size) {
    return size >= sizeof kSignature && std::memcmp(data, kSignature, sizeof kSignature) == 0;
}

// The input while reading: libpng pulls its bytes through readPngFromMemory.
struct PngMemoryInput {
    const uint8_t* data;
    size_t size;
    size_t position;
};

void readPngFromMemory(png_structp png, png_bytep target, size_t length) {
    auto* input = static_cast<PngMemoryInput*>(png_get_io_ptr(png));
    if (length > input->size - input->position) png_error(png, "truncated file");
    std::memcpy(target, input->data + input->position, length);
    input->position += length;
}

// Errors end the call through the setjmp of the function that reads or writes; warnings (an
// ancillary chunk with a bad checksum, say) are left out silently.
void onPngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void onWarning(png_structp, png_const_charp) {}

// What the header says, before any pixel memory exists.
struct PngHeader {
    png_uint_32 width;
    png_uint_32 height;
    bool hasAlpha;
    double dpiX;
    double dpiY;
    int passes; // 7 when interlaced, else 1
    // The scan lines' bytes with their filter bytes (without interlacing, which only adds).
    uint64_t rawBytes;
};

// Reads the signature and the chunks up to the first image data and sets up the transforms to
// 8-bit BGRA. False when libpng refused the header.
bool readPngHeader(png_structp png, png_infop info, PngHeader& header) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_set_chunk_cache_max(png, kMaxCachedChunks);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
    header.width = width;
    header.height = height;
    const uint64_t bitsPerPixel = static_cast<uint64_t>(depth) * png_get_channels(png, info);
    header.rawBytes = static_cast<uint64_t>(height) * (1 + (width * bitsPerPixel + 7) / 8);
    header.hasAlpha =
        (colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    header.dpiX = 96;
    header.dpiY = 96;
    png_uint_32 resX = 0, resY = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &resX, &resY, &unit) && unit == PNG_RESOLUTION_METER && resX && resY) {
        header.dpiX = resX * kPngMetresPerInch;
        header.dpiY = resY * kPngMetresPerInch;
    }

    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    header.passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return png_get_rowbytes(png, info) == static_cast<size_t>(width) * 4;
}

// Reads every row into pixels, once per pass (libpng puts each pass's pixels into the row it is
// given, keeping those of earlier passes), then the chunks after the image data up to IEND, so
// that a file cut short anywhere is refused. Row by row, so that no table of row pointers as
// long as the image is high is needed.
bool readPngRows(png_structp png, png_infop info, const PngHeader& header, uint8_t* pixels) {
    if (setjmp(png_jmpbuf(png))) return false;
    const size_t stride = static_cast<size_t>(header.width) * 4;
    for (int pass = 0; pass < header.passes; ++pass)
        for (png_uint_32 y = 0; y < header.height; ++y) png_read_row(png, pixels + y * stride, nullptr);
    png_read_end(png, info);
    return true;
}

bool decodePng(const uint8_t* data, size_t size, DecodedImage& out) {
    out = DecodedImage();
    if (!matchesPng(data, size)) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngMemoryInput input{data, size, 0};
    png_set_read_fn(png, &input, readPngFromMemory);

    bool done = false;
    PngHeader header{};
    if (readPngHeader(png, info, header) && imageSizeAllowed(header.width, header.height) &&
        header.rawBytes <= (size - input.position) * kMostInflation) {
        DecodedImage image;
        image.width = static_cast<int32_t>(header.width);
        image.height = static_cast<int32_t>(header.height);
        image.hasAlpha = header.hasAlpha;
        image.dpiX = header.dpiX;
        image.dpiY = header.dpiY;
        // An image the memory cannot hold is refused like a broken file.
        bool allocated = true;
        try {
            image.pixels.resize(static_cast<size_t>(header.width) * 4 * header.height);
        } catch (const std::bad_alloc&) {
            allocated = false;
        }
        if (allocated && readPngRows(png, info, header, image.pixels.data())) {
            out = std::move(image);
            done = true;
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return done;
}

void writeToVector(png_structp png, png_bytep bytes, size_t length) {
    auto* target = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    target->insert(target->end(), bytes, bytes + length);
}
void flushNothing(png_structp) {}

png_uint_32 pixelsPerMetre(double dpi) {
    if (!(dpi > 0) || dpi > 1e6) return 0;
    return static_cast<png_uint_32>(std::lround(dpi / kPngMetresPerInch));
}

// Writes the whole file, row by row from the image (libpng only reads the rows).
bool writePng(png_structp png, png_infop info, const DecodedImage& image, bool opaque) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    const png_uint_32 resX = pixelsPerMetre(image.dpiX), resY = pixelsPerMetre(image.dpiY);
    if (resX && resY) png_set_pHYs(png, info, resX, resY, PNG_RESOLUTION_METER);
    png_write_info(png, info);
    png_set_bgr(png);
    // The fourth byte of each pixel is left out of an RGB file.
    if (opaque) png_set_filler(png, 0, PNG_FILLER_AFTER);
    const size_t stride = static_cast<size_t>(image.width) * 4;
    for (size_t y = 0; y < static_cast<size_t>(image.height); ++y)
        png_write_row(png, image.pixels.data() + y * stride);
    png_write_end(png, info);
    return true;
}

bool encodePng(const DecodedImage& image, std::vector<uint8_t>& out) {
    if (image.width <= 0 || image.height <= 0) return false;
    if (!imageSizeAllowed(static_cast<uint64_t>(image.width), static_cast<uint64_t>(image.height)))
        return false;
    const size_t stride = static_cast<size_t>(image.width) * 4;
    if (image.pixels.size() < stride * static_cast<size_t>(image.height)) return false;
    bool opaque = true;
    for (size_t at = 3; at < stride * static_cast<size_t>(image.height) && opaque; at += 4)
        opaque = image.pixels[at] == 0xFF;

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    const size_t kept = out.size();
    png_set_write_fn(png, &out, writeToVector, flushNothing);
    const bool written = writePng(png, info, image, opaque);
    png_destroy_write_struct(&png, &info);
    if (!written) out.resize(kept);
    return written;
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
