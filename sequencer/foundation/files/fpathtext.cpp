/*
 * Tries the operating-system form first and falls back to the full form also when that text does
 * not convert from UTF-8.
 */
#include "sequencer/foundation/files/fpathtext.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fpath.h"

#include <string>

String displayTextOf(const FPath& path) {
    std::string native;
    String text;
    if (FNFileSystem::toNativePath(&path, native) && text.fromUTF8(native.c_str())) return text;
    path.getFullPath(text);
    return text;
}
