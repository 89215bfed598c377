// The GIF codec over giflib: decoding only, of the first frame. The image is the logical screen
// (grown to hold the frame when the frame reaches past it); the frame is drawn at its place in
// it through its local colour table, or the global one. The graphics control extension before
// the frame names the transparent index; pixels of that index, and those of the screen the frame
// does not cover, are transparent, and such an image has alpha. Interlaced frames are put back
// in row order. Later frames are not read, so a file that breaks after the first frame still
// gives it.
//
// The file is read record by record (never giflib's whole-file read, which would allocate every
// frame by the sizes the file names); the size is checked before any pixel memory exists.
#include "sequencer/win/draw/core/imagecodecs.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace win32::core {

namespace {

bool matchesGif(const uint8_t* data, size_t size) {
    return size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0);
}

struct GifMemoryInput {
    const uint8_t* data;
    size_t size;
    size_t position;
};

// giflib's reader: answers fewer bytes than asked at the end of the data, which giflib takes as
// a read error.
int readGifFromMemory(GifFileType* file, GifByteType* target, int length) {
    auto* input = static_cast<GifMemoryInput*>(file->UserData);
    if (length <= 0) return 0;
    const size_t count = std::min(static_cast<size_t>(length), input->size - input->position);
    std::memcpy(target, input->data + input->position, count);
    input->position += count;
    return static_cast<int>(count);
}

// Closes the file however the decoding ends.
struct OpenGif {
    GifFileType* file = nullptr;
    ~OpenGif() {
        int error = 0;
        if (file) DGifCloseFile(file, &error);
    }
};

constexpr int kGraphicsControl = GRAPHICS_EXT_FUNC_CODE;

// Reads the frame the file's image descriptor has just announced into image.
bool readFrame(GifFileType* file, int transparent, DecodedImage& image) {
    const GifImageDesc& frame = file->Image;
    const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : file->SColorMap;
    if (!colours || !colours->Colors || colours->ColorCount <= 0 || colours->ColorCount > 256) return false;
    if (frame.Width <= 0 || frame.Height <= 0 || frame.Left < 0 || frame.Top < 0) return false;
    const int64_t width = std::max<int64_t>(file->SWidth, int64_t(frame.Left) + frame.Width);
    const int64_t height = std::max<int64_t>(file->SHeight, int64_t(frame.Top) + frame.Height);
    if (!imageSizeAllowed(static_cast<uint64_t>(width), static_cast<uint64_t>(height))) return false;

    image.width = static_cast<int32_t>(width);
    image.height = static_cast<int32_t>(height);
    const bool covered = frame.Left == 0 && frame.Top == 0 && frame.Width == width && frame.Height == height;
    image.hasAlpha = transparent >= 0 || !covered;
    image.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);

    // The palette as BGRA; the transparent index and those past the table's end are cleared.
    uint8_t palette[256][4];
    for (int i = 0; i < 256; ++i) {
        if (i < colours->ColorCount) {
            const GifColorType& colour = colours->Colors[i];
            palette[i][0] = colour.Blue, palette[i][1] = colour.Green, palette[i][2] = colour.Red;
            palette[i][3] = 0xFF;
        } else {
            palette[i][0] = palette[i][1] = palette[i][2] = 0, palette[i][3] = 0xFF;
        }
    }
    if (transparent >= 0 && transparent < 256) std::memset(palette[transparent], 0, 4);

    // Interlaced rows come in four passes: every 8th row from 0, every 8th from 4, every 4th from
    // 2, every 2nd from 1.
    static constexpr int kPassStart[4] = {0, 4, 2, 1};
    static constexpr int kPassStep[4] = {8, 8, 4, 2};
    std::vector<GifPixelType> line(static_cast<size_t>(frame.Width));
    auto putRow = [&](int row) {
        uint8_t* target =
            image.pixels.data() +
            (static_cast<size_t>(frame.Top + row) * static_cast<size_t>(width) + frame.Left) * 4;
        for (int x = 0; x < frame.Width; ++x, target += 4) std::memcpy(target, palette[line[x]], 4);
    };
    if (frame.Interlace) {
        for (int pass = 0; pass < 4; ++pass) {
            for (int row = kPassStart[pass]; row < frame.Height; row += kPassStep[pass]) {
                if (DGifGetLine(file, line.data(), frame.Width) != GIF_OK) return false;
                putRow(row);
            }
        }
    } else {
        for (int row = 0; row < frame.Height; ++row) {
            if (DGifGetLine(file, line.data(), frame.Width) != GIF_OK) return false;
            putRow(row);
        }
    }
    return true;
}

bool decodeGif(const uint8_t* data, size_t size, DecodedImage& out) {
    out = DecodedImage();
    if (!matchesGif(data, size)) return false;
    GifMemoryInput input{data, size, 0};
    int error = 0;
    OpenGif gif;
    gif.file = DGifOpen(&input, readGifFromMemory, &error);
    if (!gif.file) return false;
    int transparent = -1;
    while (true) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.file, &record) != GIF_OK) return false;
        if (record == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif.file) != GIF_OK) return false;
            DecodedImage image;
            try {
                if (!readFrame(gif.file, transparent, image)) return false;
            } catch (const std::bad_alloc&) {
                // An image the memory cannot hold is refused like a broken file.
                return false;
            }
            out = std::move(image);
            return true;
        }
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.file, &code, &block) != GIF_OK) return false;
            // The graphics control block: 4 bytes, flags first, the transparent index last.
            if (code == kGraphicsControl && block && block[0] >= 4)
                transparent = (block[1] & 1) ? block[4] : -1;
            while (block) {
                if (DGifGetExtensionNext(gif.file, &block) != GIF_OK) return false;
            }
            continue;
        }
        // The trailer, or a record giflib does not know, before any frame: no image.
        return false;
    }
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
