/*
 * Hands out the process-wide icon provider and resolves two folder names to its bitmaps by exact,
 * case-sensitive comparison; a null or unknown name gives null.
 */
#include "sequencer/ui/standard/filesystemicons.h"

#include "sequencer/base/objects/metaclass.h"

#include <cstring>

CMOBJECT_REGISTER(FileSystemIcons, CmObject, 0)

namespace {
FileSystemIcons* installedFileSystemIcons = nullptr;
}

FileSystemIcons* FileSystemIcons::getInstance() {
    return installedFileSystemIcons;
}

UBitmap* FileSystemIcons::getIcon(const char8* name) const {
    if (!name) return nullptr;
    if (std::strcmp(name, kClosedFolderIcon) == 0) return closedFolder;
    if (std::strcmp(name, kOpenFolderIcon) == 0) return openFolder;
    return nullptr;
}
