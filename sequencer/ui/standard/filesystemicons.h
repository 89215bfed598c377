// `FileSystemIcons`: the process-wide provider of the system's file and folder icons, made by the
// file-system views and holding the bitmaps the platform's icon factory gives for the names
// below (each none when the platform has none). Until such a view was made there is no provider
// (`getInstance` answers none) and the tree viewers draw their built-in folder. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class UBitmap;

class FileSystemIcons : public CmObject {
public:
    CMOBJECT_CLASS(FileSystemIcons, CmObject)

    static constexpr const char8* kClosedFolderIcon = "kIconGenericClosedFolder";
    static constexpr const char8* kOpenFolderIcon = "kIconGenericOpenFolder";

    // The provider, none until a file-system view made one.
    static FileSystemIcons* getInstance();

    // The bitmap of a name above (not held for the caller), or none.
    UBitmap* getIcon(const char8* name) const;

    CmObject* clone() const override { return nullptr; }

private:
    UBitmap* closedFolder = nullptr;
    UBitmap* openFolder = nullptr;
};
