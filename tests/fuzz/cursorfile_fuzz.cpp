// Windows cursor files as the seam decodes them (`decodeCursorFile`), then the AND and XOR
// planes made from the decoded image for servers without ARGB cursors; and the walk over the
// 1-bit 32 x 32 images that skin cursor resources are read with (`readMonoCursors`), once with
// the file's size known and once without, and once as the skin reads it: a stream of the cursor
// file type through `UCursor::readCursorFile` and `UCursor::loadCursorFile` (headless, so no
// image becomes a cursor and each is offered).
#include "sequencer/ui/graphics/drawing/ucursor.h"
#include "sequencer/win/plat/cursorfile.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Aborts for an image the directory cannot hold or a hot spot a uint16 cannot hold.
void check(const plat::MonoCursor& image, int32 offered, int32 entries) {
    if (offered > entries || image.hotX < 0 || image.hotX > 0xFFFF || image.hotY < 0 || image.hotY > 0xFFFF) {
        std::fprintf(stderr, "image %d of %d entries offered, hot spot %d,%d\n", offered, entries, image.hotX,
                     image.hotY);
        std::abort();
    }
}

void walk(const uint8_t* data, size_t size, bool sizeKnown) {
    auto read = [data, size](int64 offset, uint8* into, size_t n) {
        if (offset < 0 || static_cast<uint64>(offset) > size || n > size - static_cast<size_t>(offset))
            return false;
        std::memcpy(into, data + offset, n);
        return true;
    };
    const int32 entries = size >= plat::kCursorHeaderBytes ? plat::cursorEntryCount(data) : -1;
    int32 offered = 0;
    plat::readMonoCursors(read, sizeKnown ? static_cast<int64>(size) : -1,
                          [&](const plat::MonoCursor& image) {
                              check(image, ++offered, entries);
                              return (image.andPlane[0] & 1) != 0; // sometimes take one, sometimes walk on
                          });
}

void readAsSkin(const uint8_t* data, size_t size) {
    auto* stream = new FMemoryStream;
    fuzz::fill(*stream, data, size);
    stream->setFileType(UCursor::cursorFileType());
    const int32 entries = size >= plat::kCursorHeaderBytes ? plat::cursorEntryCount(data) : -1;
    int32 offered = 0;
    UCursor::readCursorFile(stream, [&](const plat::MonoCursor& image) {
        check(image, ++offered, entries);
        return false;
    });
    if (UCursor* cursor = UCursor::loadCursorFile(stream)) cursor->release();
    stream->release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    walk(data, size, true);
    walk(data, size, false);
    readAsSkin(data, size);
    plat::CursorImage image;
    if (!plat::decodeCursorFile(data, size, image)) return 0;
    if (image.width <= 0 || image.height <= 0 ||
        image.argb.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) {
        std::fprintf(stderr, "a decoded cursor of %dx%d holds %zu pixels\n", image.width, image.height,
                     image.argb.size());
        std::abort();
    }
    std::vector<uint8> andPlane, xorPlane;
    plat::cursorPlanesFromArgb(image, andPlane, xorPlane);
    return 0;
}
