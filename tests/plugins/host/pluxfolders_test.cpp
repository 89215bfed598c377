#include "sequencer/plugins/host/pluxfolders.h"

#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/modules/fhostcontext.h"
#include "sequencer/foundation/modules/fmodule.h"
#include "sequencer/foundation/modules/fservicemanager.h"
#include "tests/support/plugins/fakeinfoservice.h"
#include "tests/support/scopedenv.h"
#include "tests/support/standardfolders.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

namespace {

std::vector<std::string> nativeTexts(const PluxPathList& list) {
    std::vector<std::string> texts;
    for (const SharedPtr<FNPath>& path : list) texts.push_back(nativeText(*path));
    return texts;
}

// A description with a vendor of its own, as a module's class has.
class VendorDescription : public FComponentDescription {
public:
    VendorDescription(const char16* name, const char16* vendorName, const FUID& cid)
        : FComponentDescription("Audio Module Class", name, kManyInstances, nullptr, &cid),
          vendor(vendorName) {}
    String getVendor() const override { return vendor; }
    String vendor;
};

// The documents and the XDG data folders of a run inside a temporary folder; the program folder
// there as well.
class PluxFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.ok());
        temp.makeFolder("program");
        temp.makeFolder("docs");
        temp.makeFolder("settings");
    }
    TempFolder temp{"pluxfolders"};
    StandardFoldersAt folders{temp.nativeOf("program"), temp.nativeOf("settings")};
    ScopedEnv documents{"XDG_DOCUMENTS_DIR", temp.nativeOf("docs")};
    ScopedEnv data{"XDG_DATA_HOME", temp.nativeOf("data")};
};

} // namespace

TEST_F(PluxFoldersTest, listsTheFoldersOfModulesPresetsAndDescriptionsInTheirOrder) {
    struct Case {
        const char* list;
        int32 (*get)(PluxPathList&);
        int32 count;
        std::vector<std::string> folders;
    };
    const Case cases[] = {
        {"modules",
         &PluxFolders::getPluginFolders,
         2,
         {"/usr/lib/Tolvane/PLX3", temp.nativeOf("program/PLX3")}},
        {"presets",
         &PluxFolders::getPresetFolders,
         3,
         {temp.nativeOf("docs/PLX3 Presets"), temp.nativeOf("data/Tolvane/PLX3 Presets"),
          "/usr/share/Tolvane/PLX3 Presets"}},
        {"descriptions",
         &PluxFolders::getXMLFolders,
         4,
         {temp.nativeOf("docs/PLUX XMLs"), temp.nativeOf("data/Tolvane/PLUX XMLs"),
          "/usr/share/Tolvane/PLUX XMLs", temp.nativeOf("program/PLUX XMLs")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        PluxPathList list;
        EXPECT_EQ(c.get(list), c.count);
        EXPECT_EQ(nativeTexts(list), c.folders);
    }
}

TEST_F(PluxFoldersTest, noEnvironmentVariableMovesOrAddsAModuleFolder) {
    PluxPathList before;
    PluxFolders::getPluginFolders(before);
    ScopedEnv plx3("PLX3_PATH", temp.nativeOf("docs"));
    ScopedEnv plugins("PLUX_PLUGIN_PATH", temp.nativeOf("docs"));
    ScopedEnv dataDirs("XDG_DATA_DIRS", temp.nativeOf("docs"));
    data.set(temp.nativeOf("docs").c_str());
    PluxPathList after;
    EXPECT_EQ(PluxFolders::getPluginFolders(after), 2);
    EXPECT_EQ(nativeTexts(after), nativeTexts(before));
}

TEST_F(PluxFoldersTest, withoutAHomeTheUserDataFolderIsSkipped) {
    ScopedEnv home("HOME", nullptr);
    data.set(nullptr);
    PluxPathList list;
    EXPECT_EQ(PluxFolders::getPresetFolders(list), 2);
    EXPECT_EQ(nativeTexts(list), (std::vector<std::string>{temp.nativeOf("docs/PLX3 Presets"),
                                                           "/usr/share/Tolvane/PLX3 Presets"}));
}

TEST_F(PluxFoldersTest, classSubFoldersComeFromTheVendorAndTheNameWithDotsReplaced) {
    struct Case {
        const char16* vendor;
        const char16* name;
        bool found;
        const char* vendorFolder;
        const char* nameFolder;
    };
    const Case cases[] = {
        {u"A.B Audio", u"Gain 1.2", true, "A_B Audio", "Gain 1_2"},
        {u"Tolvane", u"Echo/Delay", true, "Tolvane", "Echo_Delay"},
        {u"", u"Nameless Vendor", false, "", ""},
    };
    FComponentRegistry registry;
    uint32 word = 0x7E570001;
    for (const Case& c : cases) {
        SCOPED_TRACE(utf8(String(c.name)));
        FUID cid(word++, 0x11112222, 0x33334444, 0x55556666);
        registry.addComponent(new VendorDescription(c.name, c.vendor, cid));
        String vendor;
        String name;
        ASSERT_EQ(PluxFolders::getClassSubFolders(registry, cid, vendor, name), c.found);
        if (!c.found) continue;
        EXPECT_EQ(utf8(vendor), c.vendorFolder);
        EXPECT_EQ(utf8(name), c.nameFolder);
    }
    String vendor;
    String name;
    EXPECT_FALSE(PluxFolders::getClassSubFolders(registry, FUID(1, 2, 3, 4), vendor, name));
}

TEST_F(PluxFoldersTest, theUserPresetFolderAndXmlFilesLieBelowTheClassSubFolders) {
    FUID cid(0x7E570100, 0x11112222, 0x33334444, 0x55556666);
    FComponentRegistry::instance().addComponent(new VendorDescription(u"Test Gain", u"A.B Audio", cid));
    SharedPtr<FNPath> folder = SharedPtr<FNPath>::adopt(PluxFolders::getUserPresetFolder(cid));
    ASSERT_TRUE(folder);
    EXPECT_EQ(nativeText(*folder), temp.nativeOf("docs/PLX3 Presets/A_B Audio/Test Gain"));
    EXPECT_EQ(PluxFolders::getUserPresetFolder(FUID(9, 9, 9, 9)), nullptr);

    FNPath found;
    EXPECT_FALSE(PluxFolders::findXMLFile(cid, u"Layout", true, &found));
    for (const char* folder :
         {"data", "data/Tolvane", "data/Tolvane/PLUX XMLs", "data/Tolvane/PLUX XMLs/A_B Audio",
          "data/Tolvane/PLUX XMLs/A_B Audio/Test Gain", "docs/PLUX XMLs", "docs/PLUX XMLs/A_B Audio",
          "docs/PLUX XMLs/A_B Audio/Test Gain"})
        temp.makeFolder(folder);
    temp.writeFile("data/Tolvane/PLUX XMLs/A_B Audio/Test Gain/Layout.xml", "<x/>");
    temp.writeFile("docs/PLUX XMLs/A_B Audio/Test Gain/Layout.xml", "<x/>");
    ASSERT_TRUE(PluxFolders::findXMLFile(cid, u"Layout", true, &found));
    EXPECT_EQ(nativeText(found), temp.nativeOf("docs/PLUX XMLs/A_B Audio/Test Gain/Layout.xml"));
    ASSERT_TRUE(PluxFolders::findXMLFile(cid, u"Layout", false, &found));
    EXPECT_EQ(nativeText(found), temp.nativeOf("data/Tolvane/PLUX XMLs/A_B Audio/Test Gain/Layout.xml"));
    FComponentRegistry::instance().removeComponent(cid);
}

TEST(PluxFileTypes, nameTheModulePresetAndDescriptionFiles) {
    struct Case {
        const FFileType& type;
        const char* description;
        const char* extension;
        const char* mime;
        const char* uniform;
    };
    const Case cases[] = {
        {PluxFolders::moduleFileType(), "PLX3 Plug-In", "so", "", "com.tolvane.plx3.module"},
        {PluxFolders::presetFileType(), "PLX3 Preset", "pluxpreset", "application/x-plx3-preset",
         "com.tolvane.plx3.preset"},
        {PluxFolders::xmlFileType(), "PLUX XML File", "xml", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        EXPECT_EQ(utf8(c.type.getDescription()), c.description);
        EXPECT_EQ(utf8(c.type.getExtension()), c.extension);
        EXPECT_EQ(utf8(c.type.getSecondExtension()), c.extension);
        EXPECT_EQ(utf8(c.type.getMimeType()), c.mime);
        EXPECT_EQ(utf8(c.type.getUniformTypeId()), c.uniform);
    }
    EXPECT_EQ(countProcedures(true, PluxFolders::kPresetTypeProcedure, 50), 1);
    EXPECT_EQ(countProcedures(true, PluxFolders::kModuleScanProcedure, 50), 1);
}

// The module folder beside the program holds copies of the test module: one that passes the
// ownership check and one that others may write to, which never loads.
TEST_F(PluxFoldersTest, theStartUpScanRegistersTheClassesOfCheckedModulesOnly) {
    temp.makeFolder("program/PLX3");
    auto copyModule = [&](const std::string& relative, mode_t mode) {
        std::ifstream in(SEQ_TEST_MODULE_FILE, std::ios::binary);
        ASSERT_TRUE(in.good());
        std::ofstream out(temp.nativeOf(relative), std::ios::binary);
        out << in.rdbuf();
        out.close();
        chmod(temp.nativeOf(relative).c_str(), mode);
    };
    copyModule("program/PLX3/writable.so", 0777);
    FModule::setHostContext(&FHostContext::instance());
    {
        FComponentRegistry registry;
        EXPECT_EQ(PluxFolders::scanPluginFolders(registry), 0);
        EXPECT_EQ(registry.countComponents("Service"), 0);
        FNPath refused(
            FNFileSystem::fromNativePath(temp.nativeOf("program/PLX3/writable.so").c_str()).text16(),
            FPath::kFile);
        EXPECT_TRUE(registry.hasFailed(&refused));
        registry.unloadAll();
    }
    copyModule("program/PLX3/checked.so", 0755);
    {
        FComponentRegistry registry;
        EXPECT_EQ(PluxFolders::scanPluginFolders(registry), 1);
        EXPECT_EQ(registry.countComponents("Service"), 2);
        registry.unloadAll();
    }
}

namespace {

// The shared plug-in folders come from the information service while it runs; the pointer is
// lent (the service manager keeps the service).
TEST(PluxFolders, theSharedPathServiceIsTheRunningInformationService) {
    FServiceManager* services = FServiceManager::create(true);
    ASSERT_NE(services, nullptr);
    EXPECT_EQ(PluxFolders::getSharedPathService(), nullptr) << "none ships with the program";

    FComponentRegistry& registry = FComponentRegistry::instance();
    FUID serviceId(IPluginInfoService::classId);
    ASSERT_TRUE(registry.registerCompiledIn("Service", u"Plug-in Information",
                                            FComponentDescription::kOneInstance,
                                            &plugininfoservice::createFakeInfoService, &serviceId));
    EXPECT_EQ(PluxFolders::getSharedPathService(), nullptr) << "registered but not started";
    ASSERT_TRUE(services->startService(serviceId));
    IPluginInfoService* paths = PluxFolders::getSharedPathService();
    ASSERT_NE(paths, nullptr);
    char16 shared[128] = {};
    EXPECT_EQ(paths->getSharedPath(shared), kResultFalse) << "the test service knows no folder";
    auto* service = static_cast<plugininfoservice::FakeInfoService*>(paths);
    const int32 held = service->getRefCount();
    EXPECT_EQ(PluxFolders::getSharedPathService(), paths);
    EXPECT_EQ(service->getRefCount(), held) << "no reference is handed out";

    services->stopService(serviceId);
    EXPECT_EQ(PluxFolders::getSharedPathService(), nullptr);
    registry.removeComponent(serviceId);
}

} // namespace
