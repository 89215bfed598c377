// A temporary folder for file-system tests: made under $TMPDIR (or /tmp), removed with all it
// holds when the test ends. Paths are handed out in both forms: native (for the checks done with
// POSIX calls) and as program paths ("\" separators).
#pragma once

#include "sequencer/base/strings/codepage.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

class TempFolder {
public:
    TempFolder() {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/seqfiles-XXXXXX";
        char buffer[4096];
        snprintf(buffer, sizeof(buffer), "%s", pattern.c_str());
        if (mkdtemp(buffer)) native = buffer;
    }
    ~TempFolder() {
        if (!native.empty())
            nftw(
                native.c_str(),
                [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
                FTW_DEPTH | FTW_PHYS);
    }

    bool ok() const { return !native.empty(); }
    // Native text of a relative name ("a/b.txt").
    std::string nativeOf(const std::string& relative) const { return native + "/" + relative; }
    // Program path of a relative name.
    FNPath path(const std::string& relative, int16 kind = FPath::kFile) const {
        String text = FNFileSystem::fromNativePath(nativeOf(relative).c_str());
        return FNPath(text.text16(), kind);
    }
    FNPath folder() const {
        String text = FNFileSystem::fromNativePath(native.c_str());
        return FNPath(text.text16(), FPath::kFolder);
    }

    void writeFile(const std::string& relative, const std::string& content) const {
        FILE* file = fopen(nativeOf(relative).c_str(), "wb");
        if (!file) return;
        fwrite(content.data(), 1, content.size(), file);
        fclose(file);
    }
    std::string readFile(const std::string& relative) const {
        std::string content;
        FILE* file = fopen(nativeOf(relative).c_str(), "rb");
        if (!file) return content;
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0) content.append(buffer, n);
        fclose(file);
        return content;
    }
    void makeFolder(const std::string& relative) const { mkdir(nativeOf(relative).c_str(), 0777); }
    bool exists(const std::string& relative) const {
        struct stat info;
        return lstat(nativeOf(relative).c_str(), &info) == 0;
    }
    long long sizeOf(const std::string& relative) const {
        struct stat info;
        return stat(nativeOf(relative).c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
    }

    std::string native;
};

inline std::string utf8(const ConstString& text) {
    return utf16ToUtf8(text.text16(), text.length());
}
