// The file types of project files and their companions, and `detectProjectXml`, the content
// recogniser of the XML form.
//
// The types are process-wide constants, registered with the file-type list and the recogniser
// with the content detectors while static data is initialised, so that a path of one of these
// extensions knows its type and a stream of XML form content is recognised. Read from any thread.
//
// ".rlpr" shares the MIME type of "Tolvane Project", so `FFileType::matches` takes every live
// project for the XML form; "Marrick Project File" and "Brevant Project File" share theirs too,
// which is why `PProjectFileTypes::isBrevantProject` looks at the extension.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class FFileType;

class PProjectFileTypes {
public:
    // "Marrick Live Project", "rlpr": the live application's document type.
    static const FFileType& liveProject();
    // "Tolvane Project", "TVPR", "tolvane-project": a project file in the XML form.
    static const FFileType& tolvaneProject();
    // "Marrick Project File", "MKPR", "mpr": the family's project files (chunk form).
    static const FFileType& marrickProject();
    // "Brevant Project File", "MKPR", "bpr": the sibling product's project files (chunk form).
    static const FFileType& brevantProject();
    // "Tolvane Project Pack", "TVPP", "tolvane-project-pack": a packed project.
    static const FFileType& projectPack();
    // "Backup File", "BAK ", "bak": automatic backups of a project.
    static const FFileType& backupFile();
    // "Cache File", "MCSH", "csh": the pool's cache file beside a project.
    static const FFileType& cacheFile();

    // True for a type with the extension "bpr" (the MIME type alone does not tell the two
    // chunk-form products apart).
    static bool isBrevantProject(const FFileType& type);
};

// The "Tolvane Project" type when the bytes hold "<" directly followed by "TolvaneProject",
// else null (always null for fewer than two bytes). The registry hands it the first 1024 bytes
// of a stream.
FFileType* detectProjectXml(const void* bytes, int32 count);
