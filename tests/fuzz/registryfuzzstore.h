// The registry store the registry harnesses read: the registry keeps its store files in
// "registry" of the harness folder, emptied before each input, and the input is written as the
// store file of one root. Main thread.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/settings/fregistry.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cstdio>
#include <string>

namespace fuzz {

// Writes the input as the store file of root (under the earlier line form's name with
// lineForm); false when the registry names no store file for root.
inline bool writeRegistryStore(int32 root, const uint8_t* data, size_t size, bool lineForm = false) {
    static const bool folderSet = [] {
        folder().makeFolder("registry");
        FRegistry::setStoreFolder(folder().nativeOf("registry").c_str());
        return true;
    }();
    (void)folderSet;
    clearFolder();
    folder().makeFolder("registry");

    String file;
    if (!FRegistry::getStoreFile(root, file)) return false;
    std::string name = file.text8();
    if (lineForm) name = name.substr(0, name.size() - 4) + ".registry";
    if (FILE* out = std::fopen(name.c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    return true;
}

} // namespace fuzz
