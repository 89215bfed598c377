// The preset files through the pool: the input is (after its first byte, which chooses) the pool
// file "RAMPresets.xml", an own-file list "<ID>.pxml", a folder list's preset file or the older
// single file "Presets2.bin" read at start-up. Whatever it
// holds, the lists read hold only presets and lists, every preset object is read and released,
// and writing the pool back names no file outside its folder.
#include "sequencer/ui/presets/ffilepresetlist.h"
#include "sequencer/ui/presets/fpresetlist.h"
#include "sequencer/ui/presets/fpresetpool.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tests/fuzz/presetseeds.h"

#include <filesystem>
#include <string>

namespace {

void checkList(FPresetList& list, int32 depth) {
    if (depth > FPresetList::kMaxStoredDepth + 1) fuzz::fail("lists nested deeper than their bound");
    for (int32 i = 0; i < list.countAllItems(); ++i) {
        FPresetItem* item = list.itemAt(i);
        if (!item || !item->isTypeOf("FPresetItem")) fuzz::fail("a list holds something else than presets");
        if (item->isList()) checkList(*item->asList(), depth + 1);
    }
    for (int32 i = 0; i < list.countPresets(false); ++i) {
        CmObject* object = list.getPresetObject(i);
        if (list.getStorageKind() == FPresetList::kFolder && object) object->release();
    }
}

// Every file the pool wrote lies directly inside folder.
void checkWrittenFiles(const std::string& folder) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (!entry.is_regular_file(error)) fuzz::fail("the pool wrote something else than a file");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::clearFolder();
    TempFolder& temp = fuzz::folder();
    if (!temp.ok()) return 0;
    fuzz::Choices choices(data, size);
    const uint8_t choice = choices.byte() % presetseeds::kChoices;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    temp.makeFolder("in");
    temp.makeFolder("out");
    {
        FPresetPool pool;
        if (choice == presetseeds::kPoolFile || choice == presetseeds::kOwnFile) {
            temp.writeFile(choice == presetseeds::kPoolFile ? "in/RAMPresets.xml"
                                                            : std::string("in/") + presetseeds::kOwnFileName,
                           bytes);
            pool.readPresets(temp.path("in", FPath::kFolder));
            for (int32 i = 0; i < pool.countPoolLists(); ++i) checkList(*pool.getPoolListAt(i), 0);
            pool.writePresets(temp.path("out", FPath::kFolder));
            checkWrittenFiles(temp.nativeOf("out"));
            FPresetPool again;
            again.readPresets(temp.path("out", FPath::kFolder));
        } else if (choice == presetseeds::kOldPoolFile) {
            temp.makeFolder("in/user");
            temp.makeFolder("in/program");
            temp.writeFile("in/program/Presets2.bin", bytes);
            pool.startUp(temp.path("in/user", FPath::kFolder), temp.path("in/program", FPath::kFolder));
            for (int32 i = 0; i < pool.countPoolLists(); ++i) checkList(*pool.getPoolListAt(i), 0);
            pool.writePresets(temp.path("out", FPath::kFolder));
            checkWrittenFiles(temp.nativeOf("out"));
        } else {
            temp.makeFolder("in/Presets");
            temp.makeFolder("in/Presets/Fuzz Bank");
            temp.writeFile(std::string("in/Presets/Fuzz Bank/") + presetseeds::kFolderPresetFile, bytes);
            const FNPath base = temp.path("in", FPath::kFolder);
            FPresetList* list = pool.getPresetList(presetseeds::kFolderListName, FPresetList::kFolder, &base);
            list->countPresets(false);
            checkList(*list, 0);
            // What a preset file held is stored again as a preset of its own.
            if (CmObject* object = list->getPresetObject(0)) {
                list->addPreset(object, u"Again", true, -1);
                object->release();
            }
            list->releaseList();
        }
    }
    // Nothing was written beside the folders the pool was given.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(temp.native, error)) {
        const std::string name = entry.path().filename().string();
        if (name != "in" && name != "out") fuzz::fail("a file was written outside the preset folders");
    }
    return 0;
}
