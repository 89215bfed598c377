// Seeds of the preset files harness (presets_fuzz.cpp), written with the pool's own writers: the
// pool file "RAMPresets.xml" with a list of presets (texts, an attribute set, a multi-preset, a
// read-only preset and a sub-list), an own-file list "<ID>.pxml", and preset files of a folder
// list, and the older single binary file "Presets2.bin". The first byte of each seed is the harness's choice
// of where the rest goes. Included by the seed generator, which passes its writer of one seed file.
#pragma once

#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/presets/ffilepresetlist.h"
#include "sequencer/ui/presets/fmultipreset.h"
#include "sequencer/ui/presets/fpresetlist.h"
#include "sequencer/ui/presets/fpresetpool.h"
#include "tests/support/tempfolder.h"

#include <string>

namespace presetseeds {

// The harness's first byte: which file the rest of the input is.
enum Choice : uint8_t { kPoolFile = 0, kOwnFile = 1, kFolderFile = 2, kOldPoolFile = 3, kChoices = 4 };

// The names the harness files the input under.
constexpr const char16* kOwnFileId = u"Own Bank";
constexpr const char* kOwnFileName = "Own Bank.pxml";
constexpr const char16* kFolderListName = u"Fuzz Bank";
constexpr const char* kFolderPresetFile = "Patch.xml";

using SeedWriter = void (*)(const std::string& harness, const std::string& name, const std::string& bytes);

inline void fillList(FPresetList& list) {
    list.addPreset(new CmString(u"lead"), u"Lead", true, -1);
    list.addPreset(new CmString(u"factory"), u"Factory", false, -1);
    auto* settings = new FAttributes;
    settings->setInt("Level", 7);
    settings->setString("Label", u"Bright");
    list.addPreset(settings, u"Settings", true, -1);
    auto* multi = new FMultiPreset;
    multi->addMember(new CmString(u"first"));
    multi->addMember(new CmString(u"second"));
    list.addPreset(multi, u"Both", true, -1);
    list.addSubList(u"Inner")->addPreset(new CmString(u"inner"), u"Inner Preset", true, -1);
}

inline void write(SeedWriter seed) {
    TempFolder temp("presetseeds");
    if (!temp.ok()) return;
    auto withChoice = [](Choice choice, const std::string& bytes) {
        return std::string(1, char(choice)) + bytes;
    };
    {
        FPresetPool pool;
        fillList(*pool.getPoolList(u"Synths", false));
        pool.getPoolList(u"Empty", false);
        fillList(*pool.getPoolList(kOwnFileId, true));
        if (pool.writePresets(temp.folder())) {
            seed("presets", "poolfile", withChoice(kPoolFile, temp.readFile("RAMPresets.xml")));
            seed("presets", "ownfile", withChoice(kOwnFile, temp.readFile(kOwnFileName)));
        }
    }
    temp.makeFolder("bank");
    FFilePresetList* list = new FFilePresetList(temp.path("bank/Fuzz Bank", FPath::kFolder), nullptr);
    CmString text(u"patch");
    if (list->addPreset(&text, u"Patch", true, -1) >= 0)
        seed("presets", "folderfile", withChoice(kFolderFile, temp.readFile("bank/Fuzz Bank/Patch.xml")));
    auto* settings = new FAttributes;
    settings->setInt("Level", 3);
    if (list->addPreset(settings, u"Level", false, -1) >= 0)
        seed("presets", "folderattributes",
             withChoice(kFolderFile, temp.readFile("bank/Fuzz Bank/Level.xml")));
    settings->release();
    list->release();

    // The older single file: a container of lists in their binary form (user presets only).
    FPresetList old(u"Synths");
    fillList(old);
    CmArray container(0, 10);
    container.add(&old);
    FMemoryStream stream;
    {
        CmBinaryArchive archive(&stream, true);
        if (!archive.writeObject(&container, false)) return;
    }
    seed("presets", "oldpoolfile",
         withChoice(kOldPoolFile,
                    std::string(static_cast<const char*>(stream.getData()), size_t(stream.getSize()))));
}

} // namespace presetseeds
