/*
 * Converts lists of file paths between UTF-16 strings and two exchange forms, the uri-list text
 * and the DROPFILES byte block, with one reader and one writer for each. The uri-list reader
 * splits lines, checks scheme and host, undoes the percent escapes and only then converts the
 * bytes to UTF-16; its writer runs the same steps backwards. An entry that does not fit is skipped
 * in a uri-list, while a malformed block gives up all its paths. No state is kept between calls.
 */
#include "sequencer/win/plat/droplist.h"

#include "sequencer/base/strings/codepage.h"

#include "sequencer/win/plat/commandline.h"

#include <cstring>

#include <strings.h>
#include <unistd.h>

namespace plat {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent-decoding; false for a broken escape or a zero byte, raw or escaped, which no path has:
// as a C string such a path would name another file.
bool percentDecode(std::string_view in, std::string& out) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '\0') return false;
        if (in[i] != '%') {
            out += in[i];
            continue;
        }
        if (i + 2 >= in.size()) return false;
        const int high = hexValue(in[i + 1]), low = hexValue(in[i + 2]);
        // A non-digit gives -1 from hexValue, and two zero digits are the escaped zero byte.
        // Otherwise the digits make one byte: "%C3" is 12 * 16 + 3 = 195.
        if (high < 0 || low < 0 || (high == 0 && low == 0)) return false;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

std::string utf8FromUtf16(std::u16string_view text) {
    return utf16ToUtf8(text.data(), static_cast<int32>(text.size()));
}

bool isLocalHost(std::string_view host) {
    if (host.empty() || host == "localhost") return true;
    // The call may fill 255 bytes at most, so the last byte stays zero and ends the name even if
    // it was cut. When the call fails, the host counts as foreign.
    char name[256] = {};
    return gethostname(name, sizeof name - 1) == 0 && host == name;
}

} // namespace

std::vector<std::u16string> pathsFromUriList(std::string_view uriList) {
    std::vector<std::u16string> paths;
    size_t at = 0;
    while (at < uriList.size()) {
        size_t end = uriList.find('\n', at);
        if (end == std::string_view::npos) end = uriList.size();
        std::string_view line = uriList.substr(at, end - at);
        // After a last line without a newline this lies past the size, which ends the loop.
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line[0] == '#') continue;
        constexpr std::string_view kScheme = "file://";
        if (line.size() < kScheme.size() || strncasecmp(line.data(), "file://", kScheme.size()) != 0) {
            // "file:/path" without an authority is a local path too.
            if (line.size() > 6 && strncasecmp(line.data(), "file:/", 6) == 0 && line[6] != '/')
                line = line.substr(5);
            else
                continue;
        } else {
            line.remove_prefix(kScheme.size());
            const size_t slash = line.find('/');
            if (slash == std::string_view::npos || !isLocalHost(line.substr(0, slash))) continue;
            line.remove_prefix(slash);
        }
        std::string path;
        if (!percentDecode(line, path) || path.empty() || path[0] != '/') continue;
        paths.push_back(utf16FromUtf8(path));
    }
    return paths;
}

std::string uriListFromPaths(const std::vector<std::u16string>& paths) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const std::u16string& path : paths) {
        if (path.empty() || path[0] != u'/') continue;
        out += "file://";
        // Unsigned, because a negative char would index outside kHex. Each UTF-8 byte is escaped
        // by itself: é becomes "%C3%A9".
        for (unsigned char c : utf8FromUtf16(path)) {
            // Unreserved characters and the path separator stay; everything else is escaped.
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                c == '.' || c == '_' || c == '~' || c == '/') {
                out += static_cast<char>(c);
            } else {
                out += '%';
                out += kHex[c >> 4];
                out += kHex[c & 15];
            }
        }
        out += "\r\n";
    }
    return out;
}

std::vector<uint8> dropFilesFromPaths(const std::vector<std::u16string>& paths) {
    std::vector<uint8> block(20, 0);
    block[0] = 20; // pFiles
    block[16] = 1; // fWide
    auto putUnit = [&block](char16 unit) {
        block.push_back(static_cast<uint8>(unit & 0xFF));
        block.push_back(static_cast<uint8>(unit >> 8));
    };
    for (const std::u16string& path : paths) {
        // An empty path would write a lone zero, which readers take for the end of the list.
        if (path.empty()) continue;
        for (char16 unit : path) putUnit(unit);
        putUnit(0);
    }
    // With "/a" as the only path the block has 20 + 4 + 2 + 2 = 28 bytes.
    putUnit(0);
    return block;
}

std::vector<std::u16string> pathsFromDropFiles(const uint8* data, size_t size) {
    std::vector<std::u16string> paths;
    // read32(16) below reaches byte 19, so a shorter block is refused first.
    if (!data || size < 20) return paths;
    auto read32 = [data](size_t at) {
        return static_cast<uint32>(data[at]) | (static_cast<uint32>(data[at + 1]) << 8) |
               (static_cast<uint32>(data[at + 2]) << 16) | (static_cast<uint32>(data[at + 3]) << 24);
    };
    const size_t first = read32(0);
    const bool wide = read32(16) != 0;
    if (first < 20 || first > size) return paths;
    std::u16string current;
    if (wide) {
        // Stops before half a unit, so an odd last byte is never read.
        for (size_t at = first; at + 1 < size; at += 2) {
            const char16 unit = static_cast<char16>(data[at] | (data[at + 1] << 8));
            if (unit != 0) {
                current += unit;
                continue;
            }
            if (current.empty()) return paths; // the closing zero
            paths.push_back(current);
            current.clear();
        }
    } else {
        std::string bytes;
        for (size_t at = first; at < size; ++at) {
            if (data[at] != 0) {
                bytes += static_cast<char>(data[at]);
                continue;
            }
            if (bytes.empty()) return paths;
            // The 8-bit form is read as UTF-8.
            paths.push_back(utf16FromUtf8(bytes));
            bytes.clear();
        }
    }
    // No closing zero: the block was cut off.
    return {};
}

} // namespace plat
