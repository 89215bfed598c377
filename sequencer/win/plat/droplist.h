// File lists between the X desktop and the program's Windows form: "text/uri-list" (RFC
// 2483, what X drag sources and file managers offer) and the DROPFILES block of CF_HDROP
// (a 20-byte header, then UTF-16 paths each ending in a zero, then one more zero).
//
// Pure functions; any thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The local paths of a uri-list: comment lines are skipped, and so is every URI that is no
// "file:" URI of this machine (another host, another scheme) or whose path does not decode
// to an absolute path without zero bytes.
std::vector<std::u16string> pathsFromUriList(std::string_view uriList);
// A uri-list (CRLF after each line) of absolute paths, percent-encoded; relative or empty
// paths are left out.
std::string uriListFromPaths(const std::vector<std::u16string>& paths);

// The DROPFILES block of the paths, with the header's point and fNC zero and fWide 1.
std::vector<uint8> dropFilesFromPaths(const std::vector<std::u16string>& paths);
// The paths of a DROPFILES block (wide or 8-bit); empty when the block is malformed.
std::vector<std::u16string> pathsFromDropFiles(const uint8* data, size_t size);

} // namespace plat
