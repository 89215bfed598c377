#include "tests/support/text.h"

#include "sequencer/base/strings/codepage.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fpath.h"

#include <gtest/gtest.h>

std::string utf8(const ConstString& text) {
    return utf16ToUtf8(text.text16(), text.length());
}

std::string text8(const ConstString& text) {
    return String(text).text8();
}

std::string text8(const char16* text) {
    return text ? text8(ConstString(text)) : std::string("<null>");
}

std::string nativeText(const FPath& path) {
    std::string native;
    EXPECT_TRUE(FNFileSystem::toNativePath(&path, native)) << utf8(pathText(path)) << " has no native form";
    return native;
}

String pathText(const FPath& path) {
    String out;
    path.getFullPath(out);
    return out;
}
