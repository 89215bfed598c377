// The legacy program converter over the wrapped test plug-in ("Test Legacy", program list "FXPL")
// and the controller device's conversion of its programs into preset files: one file per program
// in the plug-in's preset folder, the question for an existing file with its "don't ask again"
// box, the progress window's cancel, and what a plug-in without the list gives.
#include "sequencer/plugins/device/pluxprogramconverter.h"

#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/modules/fmodule.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/media/imediaattributes.h"
#include "sequencer/plugins/device/pluxctrlinternaleffect.h"
#include "sequencer/plugins/device/pluxlegacyfile.h"
#include "sequencer/plugins/host/pluxaudiocomponent.h"
#include "sequencer/plugins/host/pluxpresetmedium.h"
#include "sequencer/plugins/sdk/pluxpresetarchive.h"
#include "sequencer/ui/presets/fpresetlist.h"
#include "sequencer/ui/presets/fpresetpool.h"
#include "tests/plugins/testplugin/legacyplugin.h"
#include "tests/plugins/testplugin/testplugin.h"
#include "tests/support/plugins/hostedplugin.h"
#include "tests/support/plugins/legacyfiles.h"
#include "tests/support/progressdialogs.h"
#include "tests/support/scopedenv.h"
#include "tests/support/scriptedalerts.h"
#include "tests/support/standardfolders.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Relative to the temporary folder. The trailing slash is needed because file names are appended
// directly.
const std::string kLegacyPresetFolder = "docs/PLX3 Presets/Marrick Live Tests/Test Legacy/";

// Takes the length from the stream's size, so zero bytes inside binary program data do not cut the
// string short.
std::string conversionStreamBytes(FMemoryStream& stream) {
    return std::string(static_cast<const char*>(stream.getData()), size_t(stream.getSize()));
}

// The "Prog" chunk's list id and data of a preset file's bytes; false when it has none.
bool convertedProgramChunk(const std::string& file, int32& listId, std::string& data) {
    FMemoryStream stream;
    int32 written = 0;
    stream.write(file.data(), int32(file.size()), &written);
    // Writing leaves the position at the end of the stream; the archive has to start reading at
    // the first byte.
    stream.rewind();
    Plux::PresetArchive archive(&stream);
    if (!archive.readChunkList()) return false;
    const Plux::PresetArchive::Entry* entry = archive.getEntry(Plux::PresetArchive::kProgramData);
    // The chunk begins with a list id of four bytes, so a shorter entry cannot be split into id
    // and data.
    if (!entry || entry->size < 4) return false;
    const std::string chunk = file.substr(size_t(entry->offset), size_t(entry->size));
    // The id is stored with its lowest byte first: bytes 5, 1, 0, 0 give 5 + 256 = 261. The casts
    // to uint8 keep a byte above 127 from being sign-extended and spilling into the higher bits.
    listId = int32(uint8(chunk[0])) | int32(uint8(chunk[1])) << 8 | int32(uint8(chunk[2])) << 16 |
             int32(uint8(chunk[3])) << 24;
    data = chunk.substr(4);
    return true;
}

class ProgramConversion : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.ok());
        temp.makeFolder("program");
        temp.makeFolder("docs");
        temp.makeFolder("settings");
        registry = new FComponentRegistry;
        // Two plug-ins are registered: the wrapped legacy one has the program list the converter
        // looks for, the other one serves as the counterpart without it.
        ASSERT_TRUE(hostedplugin::addModule(*registry, SEQ_TEST_PLUGIN_FILE));
        ASSERT_TRUE(hostedplugin::addModule(*registry, SEQ_TEST_LEGACY_PLUGIN_FILE));
    }
    // Unloading takes the plug-ins' code away, so a test has to release its devices before its
    // body ends.
    void TearDown() override {
        registry->unloadAll();
        delete registry;
    }

    // Returns a device whose reference belongs to the caller. A failed instantiation is recorded,
    // but the device is still returned and the test goes on.
    PluxCtrlInternalEffect* loaded(const TUID& cid) {
        auto* device = new PluxCtrlInternalEffect;
        device->setComponentRegistry(registry);
        EXPECT_TRUE(device->instantiateClass(registry->findComponent(FUID(cid)), nullptr));
        return device;
    }

    // The older program the plug-in gives for program index.
    static std::string programData(PluxCtrlInternalEffect& device, int32 index) {
        // Asks the processor directly, past the converter, which makes the result an independent
        // reference for the converted bytes. A refusal gives an empty string.
        FMemoryStream stream;
        if (!device.getProcessor()->getProgramData(testlegacy::kProgramListId, index, &stream)) return {};
        return conversionStreamBytes(stream);
    }

    // Members are initialised in the order of declaration, so temp has to stay first: the folders
    // and environment variables below take their paths from it. They point the documents and data
    // folders into the temporary folder, which keeps converted presets out of the user's own.
    TempFolder temp{"programconversion"};
    StandardFoldersAt folders{temp.nativeOf("program"), temp.nativeOf("settings")};
    ScopedEnv documents{"XDG_DOCUMENTS_DIR", temp.nativeOf("docs")};
    ScopedEnv data{"XDG_DATA_HOME", temp.nativeOf("data")};
    FComponentRegistry* registry = nullptr;
};

} // namespace

TEST_F(ProgramConversion, theConverterCountsNamesAndReadsTheProgramsOfTheListFxpl) {
    PluxCtrlInternalEffect* legacy = loaded(testlegacy::kProcessorClass);
    // No mode is given here; the default is the program list, as the clone's getMode confirms
    // further down.
    PluxLegacyProgramConverter converter(legacy);
    EXPECT_TRUE(converter.isTypeOf("PluxLegacyProgramConverter", true));
    EXPECT_TRUE(converter.isTypeOf("CmObject", true));
    ASSERT_EQ(converter.count(), testlegacy::kProgramCount);
    for (int32 i = 0; i < testlegacy::kProgramCount; i++) {
        SCOPED_TRACE(i);
        String name;
        ASSERT_TRUE(converter.getProgramName(i, name));
        EXPECT_EQ(utf8(name), testlegacy::kProgramNames[i]);
        // A new stream for each program, so the comparison sees the bytes of this program alone.
        FMemoryStream stream;
        ASSERT_TRUE(converter.getProgramData(i, &stream));
        EXPECT_EQ(conversionStreamBytes(stream), programData(*legacy, i));
        const std::string bytes = conversionStreamBytes(stream);
        PluxLegacyFile::Header header;
        // Equal bytes alone would not show that the data is in the older format, so the legacy
        // file reader also has to get through it.
        EXPECT_EQ(PluxLegacyFile::walk(reinterpret_cast<const uint8*>(bytes.data()), int64(bytes.size()),
                                       false, header),
                  PluxLegacyFile::kOk)
            << "the wrapped plug-in's program data is an older program";
    }
    String name;
    // Valid indexes run from 0 to kProgramCount - 1, which makes kProgramCount the first one
    // refused.
    EXPECT_FALSE(converter.getProgramName(testlegacy::kProgramCount, name)) << "past the list";
    // The clone refers to the same controller and keeps the mode, so it counts the same programs;
    // it is a separate object with its own release.
    CmObject* copy = converter.clone();
    ASSERT_TRUE(copy && copy->isTypeOf("PluxLegacyProgramConverter", true));
    auto* cloned = static_cast<PluxLegacyProgramConverter*>(copy);
    EXPECT_EQ(cloned->getController(), legacy);
    EXPECT_EQ(cloned->getMode(), PluxLegacyProgramConverter::kProgramList);
    EXPECT_EQ(cloned->count(), testlegacy::kProgramCount);
    copy->release();

    // Without the list, without a controller, and the XML source without a preset pool.
    PluxCtrlInternalEffect* gain = loaded(testplugin::kProcessorClass);
    PluxLegacyProgramConverter noList(gain);
    EXPECT_EQ(noList.count(), 0) << "a program list of another id";
    PluxLegacyProgramConverter none;
    EXPECT_EQ(none.count(), 0);
    EXPECT_FALSE(none.getProgramData(0, nullptr));
    // The pool is shared by the whole process and another test may have created it already. This
    // case can be checked just while there is none, and existingInstance asks without assuming
    // one.
    if (!FPresetPool::existingInstance()) {
        PluxLegacyProgramConverter xml(legacy, PluxLegacyProgramConverter::kXmlPresets);
        EXPECT_EQ(xml.count(), 0);
    }
    gain->release();
    legacy->release();
}

TEST_F(ProgramConversion, xmlPresetsOfThePluginsNameAreCountedNamedAndDeliveredThroughTheReceiver) {
    PluxCtrlInternalEffect* legacy = loaded(testlegacy::kProcessorClass);
    FPresetPool* pool = FPresetPool::instance();
    ASSERT_NE(pool, nullptr);
    {
        // The count is the highest index plus one, so -1 gives 0 and not an error.
        PluxLegacyProgramConverter empty(legacy, PluxLegacyProgramConverter::kXmlPresets);
        EXPECT_EQ(empty.count(), 0) << "no presets: highest index -1";
    }
    // The list is found by the plug-in's name together with the preset kind, so the name must
    // match that of the loaded plug-in for the converter to see these presets.
    FPresetList* list = pool->getPresetList(u"Test Legacy", PluxLegacyProgramConverter::kXmlPresetKind);
    ASSERT_NE(list, nullptr);
    const std::vector<std::string> bytes = {"first preset", "second preset", "third"};
    for (size_t i = 0; i < bytes.size(); i++) {
        auto* stored = new FMemoryStream;
        int32 written = 0;
        stored->write(bytes[i].data(), int32(bytes[i].size()), &written);
        // Names run Xml A, Xml B, Xml C. Adding with index -1 keeps them in that order, which is
        // why index 1 is expected to be Xml B below.
        const std::u16string name = u"Xml " + std::u16string(1, char16(u'A' + i));
        list->addPreset(stored, name.c_str(), true, -1);
        stored->release();
    }
    list->releaseList();

    PluxLegacyProgramConverter converter(legacy, PluxLegacyProgramConverter::kXmlPresets);
    ASSERT_EQ(converter.count(), 3);
    String name;
    ASSERT_TRUE(converter.getProgramName(1, name));
    EXPECT_EQ(utf8(name), "Xml B");
    FMemoryStream out;
    ASSERT_TRUE(converter.getProgramData(1, &out));
    EXPECT_EQ(conversionStreamBytes(out), bytes[1]);

    // Data handed in while no output stream is set reaches nobody.
    auto* data = new FMemoryStream;
    int32 written = 0;
    data->write("late", 4, &written);
    // The output stream is set just while getProgramData runs. After that call has returned, data
    // pushed into the receiver must be refused and not appended to the stream of the earlier call.
    EXPECT_FALSE(converter.receiveData(data));
    EXPECT_EQ(conversionStreamBytes(out), bytes[1]) << "the caller's stream is untouched";
    data->release();
    legacy->release();
}

TEST_F(ProgramConversion, eachProgramBecomesAPresetFileThatLoadsBackIntoItsProgram) {
    PluxCtrlInternalEffect* legacy = loaded(testlegacy::kProcessorClass);
    ProgressDialogs dialogs;
    dialogs.cancelAt = -1; // never cancelled
    // The result is the number of presets written, here one for each program.
    EXPECT_EQ(legacy->convertPrograms(PluxCtrlInternalEffect::kConvertProgramList), 3);
    EXPECT_EQ(dialogs.titles, std::vector<std::string>{"Convert Program List To PLUX Presets"});
    for (int32 i = 0; i < testlegacy::kProgramCount; i++) {
        SCOPED_TRACE(i);
        const std::string file = kLegacyPresetFolder + testlegacy::kProgramNames[i] + ".pluxpreset";
        ASSERT_TRUE(temp.exists(file));
        int32 listId = 0;
        std::string data;
        ASSERT_TRUE(convertedProgramChunk(temp.readFile(file), listId, data));
        EXPECT_EQ(listId, testlegacy::kProgramListId);
        // After the list id the chunk holds the program's bytes unchanged, so they must equal what
        // the processor gives for the same index.
        EXPECT_EQ(data, programData(*legacy, i));
        FNPath path = temp.path(file);
        PluxPresetMedium medium(&path);
        // The preset carries the class id of the processor, although the conversion was started
        // from the controller device.
        EXPECT_EQ(medium.getClassID(), FUID(testlegacy::kProcessorClass));
        FTaggedValue name;
        medium.getAttributes()->getAttribute(PluxPresetMedium::kPlugInName, name);
        // The kind is asserted first because the next line reads the 16-bit string member, which
        // is meaningful for that kind alone.
        ASSERT_EQ(name.getKind(), FTaggedValue::kString16);
        EXPECT_EQ(utf8(String(name.value.string16)), "Test Legacy");
    }

    // A converted program loads into another program of the list.
    auto* path = new FNPath(temp.path(kLegacyPresetFolder + "Deep Bass.pluxpreset"));
    const int32 list = testlegacy::kProgramListId;
    // Deep Bass is program 2 and is loaded into program 0 of the same list, so afterwards both
    // programs must give identical data.
    ASSERT_TRUE(legacy->loadPresetFile(path, &list, 0));
    EXPECT_EQ(programData(*legacy, 0), programData(*legacy, 2));
    path->release();
    legacy->release();
}

// Two of the three files exist already. The user's answer, and whether the box is ticked, decide
// what happens to each.
TEST_F(ProgramConversion, anExistingPresetIsOverwrittenMadeUniqueOrLeftAsTheUserAnswers) {
    // Answers and ticks are read in pairs, one pair for each question. The field written counts
    // the presets converted, which includes those saved under a new name.
    struct Case {
        const char* what;
        std::vector<int32> answers;
        std::vector<bool> ticks;
        size_t questions;
        int32 written;
        bool originalsKept;
        std::vector<std::string> extraFiles;
    };
    // Warm Pad and Bright Lead exist, Deep Bass does not. A ticked answer is reused, so one
    // question settles both files; an unticked one is asked again for the second file. Without an
    // answer a file is left as it is and nothing is remembered, hence two questions and one preset
    // written, Deep Bass.
    const Case cases[] = {
        {"overwrite, ticked at once", {PluxCtrlInternalEffect::kOverwriteAnswer}, {true}, 1, 3, false, {}},
        {"make unique, asked each time",
         {PluxCtrlInternalEffect::kMakeUniqueAnswer, PluxCtrlInternalEffect::kMakeUniqueAnswer},
         {false, false},
         2,
         3,
         true,
         {"Warm Pad-01.pluxpreset", "Bright Lead-01.pluxpreset"}},
        {"don't convert, ticked at once",
         {PluxCtrlInternalEffect::kDontConvertAnswer},
         {true},
         1,
         1,
         true,
         {}},
        {"no answer (no window side)", {}, {}, 2, 1, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one temporary folder, so each pass has to rebuild the starting state.
        // The folders are made parent first.
        temp.makeFolder("docs/PLX3 Presets");
        temp.makeFolder("docs/PLX3 Presets/Marrick Live Tests");
        temp.makeFolder(kLegacyPresetFolder);
        // Deep Bass is written in each pass; left in place, it would raise a third question in the
        // next one.
        for (const char* name : {"Warm Pad", "Bright Lead", "Deep Bass"}) {
            const std::string file = kLegacyPresetFolder + name + ".pluxpreset";
            if (temp.exists(file)) std::remove(temp.nativeOf(file).c_str());
        }
        for (const std::string& extra : c.extraFiles)
            if (temp.exists(kLegacyPresetFolder + extra))
                std::remove(temp.nativeOf(kLegacyPresetFolder + extra).c_str());
        // The contents are plain markers and not valid presets, so an overwritten file can be told
        // from a kept one by comparing the text.
        temp.writeFile(kLegacyPresetFolder + "Warm Pad.pluxpreset", "mine");
        temp.writeFile(kLegacyPresetFolder + "Bright Lead.pluxpreset", "mine too");

        PluxCtrlInternalEffect* legacy = loaded(testlegacy::kProcessorClass);
        // Supplies the answers for as long as it exists, so it has to be created before the
        // conversion starts.
        ScriptedAlerts alerts(c.answers, c.ticks);
        EXPECT_EQ(legacy->convertPrograms(PluxCtrlInternalEffect::kConvertProgramList), c.written);
        // Asserted and not merely expected, because the next checks read the first question.
        ASSERT_EQ(alerts.getQuestions().size(), c.questions);
        EXPECT_EQ(alerts.getQuestions()[0].text,
                  "There is already a preset with the name 'Warm Pad.pluxpreset'.");
        EXPECT_EQ(alerts.getQuestions()[0].buttons,
                  (std::vector<std::string>{"Overwrite", "Make unique name", "Don't convert"}));
        // Comparing the two booleans tests both directions: the marker must still be there when
        // originals are kept and must be gone after an overwrite.
        EXPECT_EQ(temp.readFile(kLegacyPresetFolder + "Warm Pad.pluxpreset") == "mine", c.originalsKept);
        EXPECT_EQ(temp.readFile(kLegacyPresetFolder + "Bright Lead.pluxpreset") == "mine too",
                  c.originalsKept);
        EXPECT_TRUE(temp.exists(kLegacyPresetFolder + "Deep Bass.pluxpreset"));
        for (const std::string& extra : c.extraFiles)
            EXPECT_TRUE(temp.exists(kLegacyPresetFolder + extra)) << extra;
        legacy->release();
    }
}

// Cancelling does not break off the program being converted: its file is completed and counted,
// and the next program is not started.
TEST_F(ProgramConversion, aCancelStopsAfterTheCurrentProgramAndAPluginWithoutTheListConvertsNothing) {
    PluxCtrlInternalEffect* legacy = loaded(testlegacy::kProcessorClass);
    {
        // The block ends the recording of progress windows before the second plug-in is tried.
        ProgressDialogs dialogs;
        dialogs.cancelAt = 0; // cancelled while the first program is converted
        EXPECT_EQ(legacy->convertPrograms(PluxCtrlInternalEffect::kConvertProgramList), 1);
        // The window has to have been shown at all before its counters are read through the
        // pointer.
        ASSERT_NE(dialogs.shown, nullptr);
        EXPECT_EQ(dialogs.shown->begun, 1);
        EXPECT_FALSE(dialogs.shown->isActive()) << "the window was closed";
    }
    EXPECT_TRUE(temp.exists(kLegacyPresetFolder + "Warm Pad.pluxpreset"));
    EXPECT_FALSE(temp.exists(kLegacyPresetFolder + "Bright Lead.pluxpreset"));
    legacy->release();

    // This plug-in is loaded and working, but it has neither the program list nor XML presets
    // under its name, so both kinds of conversion end with 0.
    PluxCtrlInternalEffect* gain = loaded(testplugin::kProcessorClass);
    EXPECT_EQ(gain->convertPrograms(PluxCtrlInternalEffect::kConvertProgramList), 0);
    EXPECT_EQ(gain->convertPrograms(PluxCtrlInternalEffect::kConvertXmlPresets), 0);
    EXPECT_FALSE(temp.exists("docs/PLX3 Presets/Marrick Live Tests/Test Gain")) << "no folder made";
    gain->release();
}
