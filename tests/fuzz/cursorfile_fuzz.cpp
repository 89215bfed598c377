// Windows cursor files as the seam decodes them (`decodeCursorFile`), then the AND and XOR
// planes made from the decoded image for servers without ARGB cursors.
#include "sequencer/win/plat/cursorfile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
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
