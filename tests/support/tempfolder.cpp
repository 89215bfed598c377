/*
 * Makes a uniquely named folder, reaches the files in it by relative name and deletes the whole
 * tree in the destructor. An empty native path marks a folder that could not be made, and the
 * destructor then removes nothing. File access uses the native text directly, while path() and
 * folder() convert it for code that takes an FNPath.
 */
#include "tests/support/tempfolder.h"

#include "sequencer/foundation/files/fnfilesystem.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

FNFileSystem& nativeFileSystem() {
    return *FNFileSystem::instance();
}

std::string makeTempFolder(const char* prefix) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/" + prefix + "-XXXXXX";
    // mkdtemp replaces the six X's in place, so pattern holds the real name afterwards.
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

TempFolder::TempFolder(const char* prefix) : native(makeTempFolder(prefix)) {}

TempFolder::~TempFolder() {
    if (native.empty()) return;
    std::error_code error;
    // With an error_code a failed removal is reported below instead of throwing out of the
    // destructor.
    std::filesystem::remove_all(native, error);
    // A folder left behind means a test made something it cannot remove; say so.
    if (error) ADD_FAILURE() << "temporary folder " << native << " not removed: " << error.message();
}

FNPath TempFolder::path(const std::string& relative, int16 kind) const {
    String text = FNFileSystem::fromNativePath(nativeOf(relative).c_str());
    return FNPath(text.text16(), kind);
}

FNPath TempFolder::folder() const {
    String text = FNFileSystem::fromNativePath(native.c_str());
    return FNPath(text.text16(), FPath::kFolder);
}

void TempFolder::writeFile(const std::string& relative, const std::string& content) const {
    FILE* file = std::fopen(nativeOf(relative).c_str(), "wb");
    if (!file) return;
    std::fwrite(content.data(), 1, content.size(), file);
    std::fclose(file);
}

std::string TempFolder::readFile(const std::string& relative) const {
    std::string content;
    FILE* file = std::fopen(nativeOf(relative).c_str(), "rb");
    // A file that cannot be opened reads the same as an empty one; exists() tells them apart.
    if (!file) return content;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) content.append(buffer, n);
    std::fclose(file);
    return content;
}

void TempFolder::makeFolder(const std::string& relative) const {
    mkdir(nativeOf(relative).c_str(), 0777);
}

bool TempFolder::exists(const std::string& relative) const {
    struct stat info;
    // lstat does not follow links, so a dangling symbolic link exists here, while sizeOf() follows
    // it and answers -1.
    return lstat(nativeOf(relative).c_str(), &info) == 0;
}

long long TempFolder::sizeOf(const std::string& relative) const {
    struct stat info;
    return stat(nativeOf(relative).c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}
