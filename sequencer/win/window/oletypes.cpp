/*
 * Empties media and hands out ids for named clipboard formats from a table that lasts as long as
 * the process.
 */
#include "sequencer/win/window/oletypes.h"

#include <string>

namespace ole {

void releaseStgMedium(STGMEDIUM& medium) {
    medium.tymed = TYMED_NULL;
    // Swapping with an empty vector gives the memory back, which clear() need not do.
    std::vector<uint8>().swap(medium.hGlobal);
    if (medium.pUnkForRelease) medium.pUnkForRelease->release();
    medium.pUnkForRelease = nullptr;
}

uint16 registerClipboardFormat(const char* name) {
    // Main thread only, as every caller: the table needs no lock.
    static std::vector<std::string> names;
    if (!name || !*name) return 0;
    for (size_t i = 0; i < names.size(); i++)
        if (names[i] == name) return static_cast<uint16>(kFirstRegisteredFormat + i);
    names.emplace_back(name);
    // The first name gets 0xC000, the second 0xC001.
    return static_cast<uint16>(kFirstRegisteredFormat + names.size() - 1);
}

uint16 richTextFormat() {
    static const uint16 id = registerClipboardFormat(kRichTextFormatName);
    return id;
}

} // namespace ole
