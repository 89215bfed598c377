// A temporary folder for tests that touch files: made under $TMPDIR (or /tmp) when the object is
// made, removed with everything in it when the object goes, without a shell. Paths are handed
// out in both forms: native (for checks done with POSIX calls) and as program paths ("\"
// separators). Any thread; one object per test.
#pragma once

#include "sequencer/foundation/files/fnpath.h"

#include <string>

class FNFileSystem;

// The native file system the temporary folders live on.
FNFileSystem& nativeFileSystem();

// Makes a fresh folder "<prefix>-XXXXXX" under $TMPDIR (or /tmp) and answers its native path;
// empty when it could not be made. The caller removes it.
std::string makeTempFolder(const char* prefix);

class TempFolder {
public:
    // prefix starts the folder's name, so that a left-over folder says which suite made it.
    explicit TempFolder(const char* prefix = "seqtest");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // False when the folder could not be made; every test using it should assert this first.
    bool ok() const { return !native.empty(); }
    // Native text of a relative name ("a/b.txt").
    std::string nativeOf(const std::string& relative) const { return native + "/" + relative; }
    // Program path of a relative name.
    FNPath path(const std::string& relative, int16 kind = FPath::kFile) const;
    FNPath folder() const;

    // Plain POSIX file access for preparing and checking a test's files.
    void writeFile(const std::string& relative, const std::string& content) const;
    std::string readFile(const std::string& relative) const;
    void makeFolder(const std::string& relative) const;
    bool exists(const std::string& relative) const;
    long long sizeOf(const std::string& relative) const; // -1 when missing

    std::string native;
};
