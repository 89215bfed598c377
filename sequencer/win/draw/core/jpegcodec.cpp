// The JPEG codec over libjpeg(-turbo). Reading takes baseline and progressive files in YCbCr,
// RGB or greyscale to opaque BGRA; CMYK and YCCK files are refused (nothing here converts them).
// Writing makes a baseline YCbCr file of quality 90 with a JFIF header carrying the resolution;
// alpha is dropped.
//
// libjpeg reports errors through its error manager, whose error_exit never returns: ours
// longjmps to the setjmp of the call that reads or writes. Those functions hold only trivially
// destructible locals, so that no destructor is skipped. A file that ends early is a warning to
// libjpeg (it pads the data and goes on); here it is an error, so that a truncated file never
// gives a half-grey image.
#include "sequencer/win/draw/core/imagecodecs.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include <jerror.h>

#include <cmath>
#include <new>

namespace win32::core {

namespace {

constexpr int kQuality = 90;
// A progressive file may hold many scans, each a pass over the whole image; more than this is
// not a real image but an attempt to keep the decoder busy.
constexpr int kMostScans = 1000;
// A Huffman-coded file spends at least one bit on each 8 x 8 block of its most finely sampled
// component, so its data after the header holds at most 512 pixels a byte; a file claiming more
// cannot be whole and is refused before the pixel memory is allocated. (Arithmetic coding can
// go below a bit a block and is not bounded this way.)
constexpr uint64_t kMostPixelsPerHuffmanByte = 512;

bool matchesJpeg(const uint8_t* data, size_t size) {
    return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

struct ErrorManager {
    jpeg_error_mgr base;
    jmp_buf jump;
};

[[noreturn]] void onJpegError(j_common_ptr info) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    std::longjmp(manager->jump, 1);
}

// Warnings are ignored, except a file that ends before its image does.
void onMessage(j_common_ptr info, int level) {
    if (level == -1 && info->err->msg_code == JWRN_JPEG_EOF) onJpegError(info);
}

void onProgress(j_common_ptr info) {
    if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMostScans)
        onJpegError(info);
}

void setUpErrors(ErrorManager& errors) {
    jpeg_std_error(&errors.base);
    errors.base.error_exit = onJpegError;
    errors.base.emit_message = onMessage;
}

struct JpegHeader {
    JDIMENSION width;
    JDIMENSION height;
    bool plausible; // the rest of the file can hold the pixels
    double dpiX;
    double dpiY;
};

// Reads the markers up to the first scan and asks for BGRA output. False for a file libjpeg
// refuses or one in a colour space not read here.
bool readJpegHeader(jpeg_decompress_struct& info, ErrorManager& errors, const uint8_t* data, size_t size,
                    JpegHeader& header) {
    if (setjmp(errors.jump)) return false;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
    switch (info.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
        break;
    default:
        return false;
    }
    info.out_color_space = JCS_EXT_BGRA;
    header.width = info.image_width;
    header.height = info.image_height;
    const uint64_t pixels = static_cast<uint64_t>(header.width) * header.height;
    header.plausible =
        info.arith_code || pixels <= (info.src->bytes_in_buffer + 1) * kMostPixelsPerHuffmanByte;
    header.dpiX = header.dpiY = 96;
    if (info.saw_JFIF_marker && info.X_density && info.Y_density) {
        if (info.density_unit == 1) {
            header.dpiX = info.X_density;
            header.dpiY = info.Y_density;
        } else if (info.density_unit == 2) {
            header.dpiX = info.X_density * 2.54;
            header.dpiY = info.Y_density * 2.54;
        }
    }
    return true;
}

// Decodes every row into pixels (stride 4 x width) and reads up to the end of the file.
bool readJpegRows(jpeg_decompress_struct& info, ErrorManager& errors, uint8_t* pixels) {
    if (setjmp(errors.jump)) return false;
    if (!jpeg_start_decompress(&info)) return false;
    if (info.output_components != 4) return false;
    const size_t stride = static_cast<size_t>(info.output_width) * 4;
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels + static_cast<size_t>(info.output_scanline) * stride;
        if (jpeg_read_scanlines(&info, &row, 1) != 1) return false;
    }
    jpeg_finish_decompress(&info);
    return true;
}

bool decodeJpeg(const uint8_t* data, size_t size, DecodedImage& out) {
    out = DecodedImage();
    if (!matchesJpeg(data, size)) return false;
    jpeg_decompress_struct info;
    std::memset(&info, 0, sizeof info);
    ErrorManager errors;
    setUpErrors(errors);
    info.err = &errors.base;
    jpeg_progress_mgr progress;
    std::memset(&progress, 0, sizeof progress);
    progress.progress_monitor = onProgress;

    bool done = false;
    JpegHeader header{};
    if (readJpegHeader(info, errors, data, size, header) && imageSizeAllowed(header.width, header.height) &&
        header.plausible) {
        info.progress = &progress;
        DecodedImage image;
        image.width = static_cast<int32_t>(header.width);
        image.height = static_cast<int32_t>(header.height);
        image.dpiX = header.dpiX;
        image.dpiY = header.dpiY;
        // An image the memory cannot hold is refused like a broken file.
        bool allocated = true;
        try {
            image.pixels.resize(static_cast<size_t>(header.width) * header.height * 4);
        } catch (const std::bad_alloc&) {
            allocated = false;
        }
        if (allocated && readJpegRows(info, errors, image.pixels.data()) &&
            info.output_width == header.width && info.output_height == header.height) {
            out = std::move(image);
            done = true;
        }
    }
    jpeg_destroy_decompress(&info);
    return done;
}

// Compresses the image into the memory buffer libjpeg allocates (buffer, bytes).
bool writeJpeg(jpeg_compress_struct& info, ErrorManager& errors, const DecodedImage& image,
               unsigned char** buffer, unsigned long* bytes) {
    if (setjmp(errors.jump)) return false;
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, buffer, bytes);
    info.image_width = static_cast<JDIMENSION>(image.width);
    info.image_height = static_cast<JDIMENSION>(image.height);
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, kQuality, TRUE);
    const double dpiX = std::round(image.dpiX), dpiY = std::round(image.dpiY);
    if (dpiX >= 1 && dpiX <= 65535 && dpiY >= 1 && dpiY <= 65535) {
        info.density_unit = 1;
        info.X_density = static_cast<UINT16>(dpiX);
        info.Y_density = static_cast<UINT16>(dpiY);
    }
    jpeg_start_compress(&info, TRUE);
    const size_t stride = static_cast<size_t>(image.width) * 4;
    while (info.next_scanline < info.image_height) {
        JSAMPROW row =
            const_cast<JSAMPROW>(image.pixels.data() + static_cast<size_t>(info.next_scanline) * stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

bool encodeJpeg(const DecodedImage& image, std::vector<uint8_t>& out) {
    // JPEG holds at most 65535 pixels a side.
    if (image.width <= 0 || image.height <= 0 || image.width > 65535 || image.height > 65535) return false;
    if (!imageSizeAllowed(static_cast<uint64_t>(image.width), static_cast<uint64_t>(image.height)))
        return false;
    if (image.pixels.size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
        return false;
    jpeg_compress_struct info;
    std::memset(&info, 0, sizeof info);
    ErrorManager errors;
    setUpErrors(errors);
    info.err = &errors.base;
    unsigned char* buffer = nullptr;
    unsigned long bytes = 0;
    const bool written = writeJpeg(info, errors, image, &buffer, &bytes);
    jpeg_destroy_compress(&info);
    if (written) out.insert(out.end(), buffer, buffer + bytes);
    std::free(buffer);
    return written;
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
