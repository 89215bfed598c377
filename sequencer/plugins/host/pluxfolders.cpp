#include "sequencer/plugins/host/pluxfolders.h"

#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/modules/fservicemanager.h"
#include "sequencer/plugins/catalog/pluxpluginfomanager.h"

#include <cstdlib>
#include <string>

namespace PluxFolders {

namespace {

// A folder path from a program-form text and a last component.
SharedPtr<FNPath> folderBelow(const String& base, const char16* name) {
    String text(base);
    while (text.endsWith(ConstString(u"\\")) && text.length() > 1) text.remove(text.length() - 1);
    if (!text.endsWith(ConstString(u"\\"))) text.append(u"\\");
    text.append(name);
    auto* path = new FNPath(text.text16(), FPath::kFolder);
    SharedPtr<FNPath> held(path);
    path->release();
    return held;
}

// The standard folder in program form (made when missing, as the shell does with its special
// folders); false when it cannot be had.
bool standardFolder(int32 which, String& out, bool create = true) {
    FNPath folder(FPath::kFolder);
    if (!folder.setStandardFolder(which, nullptr, create)) return false;
    return folder.getFullPath(out) && !out.isEmpty();
}

// The user's XDG data folder + the maker's folder: $XDG_DATA_HOME when it is absolute, else
// ~/.local/share.
bool userDataFolder(String& out) {
    std::string native;
    const char* value = std::getenv("XDG_DATA_HOME");
    if (value && value[0] == '/') {
        native = value;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/') return false;
        native = std::string(home) + "/.local/share";
    }
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    out = FNFileSystem::fromNativePath(native.c_str());
    if (!out.endsWith(ConstString(u"\\"))) out.append(u"\\");
    out.append(kMakerFolderName);
    return true;
}

// The documents, user data and shared data folders with name appended; answers how many.
int32 dataFolders(PluxPathList& list, const char16* name) {
    int32 count = 0;
    String base;
    if (standardFolder(FNPath::kDocumentsFolder, base)) {
        list.push_back(folderBelow(base, name));
        count++;
    }
    if (userDataFolder(base)) {
        list.push_back(folderBelow(base, name));
        count++;
    }
    list.push_back(folderBelow(String(kSharedDataFolder), name));
    return count + 1;
}

String subFolderName(const String& text) {
    String name(text);
    FNFileSystem::instance()->makeValidName(name, u'_', true);
    name.replaceChars(u".", u'_');
    return name;
}

} // namespace

const FFileType& moduleFileType() {
    static FFileType type(u"PLX3 Plug-In", nullptr, u"so", u"so", nullptr, kModuleTypeId);
    return type;
}

const FFileType& presetFileType() {
    static FFileType type(u"PLX3 Preset", nullptr, u"pluxpreset", u"pluxpreset", u"application/x-plx3-preset",
                          kPresetTypeId);
    return type;
}

const FFileType& xmlFileType() {
    static FFileType type(u"PLUX XML File", nullptr, u"xml", u"xml");
    return type;
}

int32 getPluginFolders(PluxPathList& list) {
    auto* system = new FNPath(kSystemModuleFolder, FPath::kFolder);
    list.push_back(SharedPtr<FNPath>(system));
    system->release();
    String program;
    int32 count = 1;
    if (standardFolder(FNPath::kProgramFolder, program, false)) {
        list.push_back(folderBelow(program, kModuleFolderName));
        count++;
    }
    return count;
}

int32 getPresetFolders(PluxPathList& list) {
    return dataFolders(list, kPresetFolderName);
}

int32 getXMLFolders(PluxPathList& list) {
    int32 found = dataFolders(list, kXmlFolderName);
    String program;
    if (standardFolder(FNPath::kProgramFolder, program, false))
        list.push_back(folderBelow(program, kXmlFolderName));
    return found + 1;
}

bool getClassSubFolders(FComponentRegistry& registry, const FUID& classID, String& vendor, String& name) {
    FComponentDescription* description = registry.findComponent(classID);
    if (!description) return false;
    String vendorText = description->getVendor();
    String nameText = description->getName();
    if (vendorText.isEmpty() || nameText.isEmpty()) return false;
    vendor = subFolderName(vendorText);
    name = subFolderName(nameText);
    return !vendor.isEmpty() && !name.isEmpty();
}

bool getClassSubFolders(const FUID& classID, String& vendor, String& name) {
    return getClassSubFolders(FComponentRegistry::instance(), classID, vendor, name);
}

FNPath* getUserPresetFolder(const FUID& classID) {
    return getUserPresetFolder(FComponentRegistry::instance(), classID);
}

FNPath* getUserPresetFolder(FComponentRegistry& registry, const FUID& classID) {
    String base;
    String vendor;
    String name;
    if (!standardFolder(FNPath::kDocumentsFolder, base)) return nullptr;
    if (!getClassSubFolders(registry, classID, vendor, name)) return nullptr;
    SharedPtr<FNPath> folder = folderBelow(base, kPresetFolderName);
    folder->append(vendor.text16(), FPath::kFolder);
    folder->append(name.text16(), FPath::kFolder);
    folder->addRef();
    return folder.get();
}

bool findXMLFile(const FUID& classID, const char16* fileName, bool includeDocuments, FNPath* found) {
    if (!fileName || !fileName[0]) return false;
    String vendor;
    String name;
    if (!getClassSubFolders(classID, vendor, name)) return false;
    String documents;
    bool hasDocuments = standardFolder(FNPath::kDocumentsFolder, documents);
    PluxPathList folders;
    getXMLFolders(folders);
    for (size_t i = 0; i < folders.size(); i++) {
        if (i == 0 && hasDocuments && !includeDocuments) continue;
        FNPath file(*folders[i]);
        file.append(vendor.text16(), FPath::kFolder);
        file.append(name.text16(), FPath::kFolder);
        file.append(fileName, FPath::kFile);
        file.setFileType(xmlFileType());
        file.appendFileTypeExtension(true);
        if (FNFileSystem::instance()->fileExists(&file)) {
            if (found) found->assign(file);
            return true;
        }
    }
    return false;
}

IPluginInfoService* getSharedPathService() {
    FServiceManager* services = FServiceManager::instance();
    IPluginBase* service = services ? services->getService(FUID(IPluginInfoService::classId)) : nullptr;
    if (!service) return nullptr;
    void* answer = nullptr;
    if (service->queryInterface(IPluginInfoService::iid, &answer) != kResultOk || !answer) return nullptr;
    auto* paths = static_cast<IPluginInfoService*>(answer);
    // The service manager holds the service while it runs; the caller borrows it.
    paths->release();
    return paths;
}

int32 scanPluginFolders(FComponentRegistry& registry) {
    PluxPathList folders;
    getPluginFolders(folders);
    int32 count = 0;
    for (SharedPtr<FNPath>& folder : folders) count += registry.scanFolder(folder.get(), &moduleFileType());
    return count;
}

namespace {

bool registerPresetType() {
    registerFileType(const_cast<FFileType*>(&presetFileType()));
    return true;
}

bool scanModulesAtStart() {
    scanPluginFolders(FComponentRegistry::instance());
    return true;
}

const OneTimeProcedure presetTypeProcedure(true, &registerPresetType, kPresetTypeProcedure, 50);
const OneTimeProcedure moduleScanProcedure(true, &scanModulesAtStart, kModuleScanProcedure, 50);

} // namespace

} // namespace PluxFolders
