/*
 * Turns the arguments of main into one quoted command line and keeps it in a function-local
 * string. setCommandLine makes the program and document paths absolute, decodes them from UTF-8
 * and joins them. getCommandLine hands out a reference to that same string, so a second set would
 * change the text under anyone still holding it.
 */
#include "sequencer/win/plat/commandline.h"

#include <climits>
#include <string_view>

#include <unistd.h>

namespace plat {
namespace {

std::u16string& commandLine() {
    static std::u16string text;
    return text;
}

// Joins a relative path to the current working directory, so it must run before the program
// changes that: "./a/b" in "/home" gives "/home/a/b". Parts like ".." stay in the text. When the
// directory cannot be read, the path comes back relative.
std::string absolute(const char* path) {
    std::string p = path ? path : "";
    if (p.empty() || p[0] == '/') return p;
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return p;
    std::string folder = cwd;
    while (p.rfind("./", 0) == 0) p.erase(0, 2);
    return folder == "/" ? "/" + p : folder + "/" + p;
}

} // namespace

std::u16string utf16FromUtf8(std::string_view text) {
    std::u16string out;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        uint32_t cp = 0xFFFD;
        size_t extra = 0;
        if (c < 0x80) {
            cp = c;
        } else if (c >= 0xC2 && c < 0xE0) {
            extra = 1, cp = c & 0x1F;
        } else if (c >= 0xE0 && c < 0xF0) {
            extra = 2, cp = c & 0x0F;
        } else if (c >= 0xF0 && c < 0xF5) {
            extra = 3, cp = c & 0x07;
        }
        // A broken sequence uses up its first byte only, so the bytes after it are decoded afresh:
        // E2 41 gives U+FFFD, then "A".
        size_t used = 1;
        if (extra) {
            bool ok = true;
            for (size_t k = 1; ok && k <= extra; ++k) {
                if (i + k >= n || (s[i + k] & 0xC0) != 0x80)
                    ok = false;
                else
                    cp = (cp << 6) | (s[i + k] & 0x3F);
            }
            // Overlong forms, surrogates and values past U+10FFFF are broken text too.
            const uint32_t minimum = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
            if (!ok || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) {
                cp = 0xFFFD;
            } else {
                used = extra + 1;
            }
        }
        i += used;
        if (cp >= 0x10000) {
            // Splits the value into a surrogate pair: U+1F600 leaves 0xF600, which gives 0xD83D
            // and 0xDE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

void setCommandLine(int argc, const char* const* argv) {
    std::u16string& text = commandLine();
    text.clear();
    if (argc < 1 || !argv || !argv[0]) return;
    text = u"\"" + utf16FromUtf8(absolute(argv[0])) + u"\"";
    if (argc >= 2 && argv[1] && *argv[1]) text += u" \"" + utf16FromUtf8(absolute(argv[1])) + u"\"";
}

const std::u16string& getCommandLine() {
    return commandLine();
}

} // namespace plat
