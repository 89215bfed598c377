// Drop lists: the input is read both as a "text/uri-list" offered by a drag source
// (`pathsFromUriList`) and as a DROPFILES block (`pathsFromDropFiles`). The paths read are
// written in both forms again and must read back the same; no path may hold a zero.
#include "sequencer/win/plat/droplist.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void mustEqual(const std::vector<std::u16string>& a, const std::vector<std::u16string>& b, const char* form) {
    if (a == b) return;
    std::fprintf(stderr, "%zu paths read back as %zu through the %s form\n", a.size(), b.size(), form);
    std::abort();
}

// Absolute paths of well-formed UTF-16: those a uri-list carries unchanged.
bool carriedByUriList(const std::u16string& path) {
    if (path.empty() || path[0] != u'/') return false;
    for (size_t i = 0; i < path.size(); ++i) {
        const char16_t unit = path[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < path.size() && path[i + 1] >= 0xDC00 &&
            path[i + 1] <= 0xDFFF)
            ++i;
        else if (unit >= 0xD800 && unit <= 0xDFFF)
            return false;
    }
    return true;
}

void check(const std::vector<std::u16string>& paths) {
    // The readers promise paths without zero bytes: such a path would name another file once it
    // becomes a C string.
    for (const std::u16string& path : paths) {
        if (path.find(u'\0') != std::u16string::npos) {
            std::fprintf(stderr, "a dropped path holds a zero\n");
            std::abort();
        }
    }
    // Written again in either form, every path must come back.
    std::vector<std::u16string> carried;
    for (const std::u16string& path : paths)
        if (carriedByUriList(path)) carried.push_back(path);
    mustEqual(carried, plat::pathsFromUriList(plat::uriListFromPaths(carried)), "uri-list");
    const std::vector<uint8> block = plat::dropFilesFromPaths(paths);
    mustEqual(paths, plat::pathsFromDropFiles(block.data(), block.size()), "DROPFILES");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    check(plat::pathsFromUriList(std::string_view(reinterpret_cast<const char*>(data), size)));
    check(plat::pathsFromDropFiles(data, size));
    return 0;
}
