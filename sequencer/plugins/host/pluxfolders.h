// Where the host finds plug-in modules, plug-in presets and plug-in XML descriptions, and the
// three file types involved.
//
// Modules come only from folders the system owns: the program folder + "PLX3" and
// "/usr/lib/Tolvane/PLX3". No environment variable, setting, project or preset adds a module
// folder, and every file found there still passes the module loader's ownership check before it
// runs. Presets and XML descriptions are data: they are looked for in the user's documents, the
// user's XDG data folder ($XDG_DATA_HOME, else ~/.local/share, + "Tolvane") and
// "/usr/share/Tolvane"; XML descriptions also in the program folder. Folder names are used as
// written. Main thread only.
#pragma once

#include "sequencer/base/objects/fuid.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/base/strings/fstring.h"

#include <vector>

class FComponentRegistry;
class FFileType;
class FNPath;
class IPluginInfoService;

using PluxPathList = std::vector<SharedPtr<FNPath>>;

namespace PluxFolders {

inline constexpr const char16* kModuleFolderName = u"PLX3";
inline constexpr const char16* kSystemModuleFolder = u"\\usr\\lib\\Tolvane\\PLX3";
inline constexpr const char16* kPresetFolderName = u"PLX3 Presets";
inline constexpr const char16* kXmlFolderName = u"PLUX XMLs";
// The maker's folder inside the user's XDG data folder, and the shared data folder of all users.
inline constexpr const char16* kMakerFolderName = u"Tolvane";
inline constexpr const char16* kSharedDataFolder = u"\\usr\\share\\Tolvane";
// The uniform type identifiers of module and preset files.
inline constexpr const char16* kModuleTypeId = u"com.tolvane.plx3.module";
inline constexpr const char16* kPresetTypeId = u"com.tolvane.plx3.preset";
// The start-up procedure that adds the preset type to the program's file types.
inline constexpr const char8* kPresetTypeProcedure = "PLX3PresetType";
// The start-up procedure that scans the module folders and registers their classes.
inline constexpr const char8* kModuleScanProcedure = "PLX3Modules";

// "PLX3 Plug-In", extension "so": plug-in module files.
const FFileType& moduleFileType();
// "PLX3 Preset", "pluxpreset", MIME type "application/x-plx3-preset".
const FFileType& presetFileType();
// "PLUX XML File", "xml".
const FFileType& xmlFileType();

// Append the folders to the list in their order. Module folders: the system one, then the
// program folder's; answers the number added (2). Preset folders: documents, user data, shared
// data, each + "PLX3 Presets", skipping one that cannot be had; answers the number added. XML
// folders: the same three + "PLUX XMLs", then the program folder's; answers the number of the
// first three found + 1.
int32 getPluginFolders(PluxPathList& list);
int32 getPresetFolders(PluxPathList& list);
int32 getXMLFolders(PluxPathList& list);

// The class's vendor and name from its registry description, each made a legal file name with
// every '.' replaced by '_'; false (nothing appended) when the class is not registered or lacks
// either.
bool getClassSubFolders(const FUID& classID, String& vendor, String& name);
bool getClassSubFolders(FComponentRegistry& registry, const FUID& classID, String& vendor, String& name);
// Documents + "PLX3 Presets" + vendor + name (one reference for the caller); null without the
// documents folder or without class sub-folders.
FNPath* getUserPresetFolder(const FUID& classID);
// The same for a class of that registry.
FNPath* getUserPresetFolder(FComponentRegistry& registry, const FUID& classID);
// For each XML folder in order (the documents one only with includeDocuments): folder + class
// sub-folders + fileName with the XML type's extension; true at the first that exists, with its
// path in found when given.
bool findXMLFile(const FUID& classID, const char16* fileName, bool includeDocuments, FNPath* found = nullptr);

// The running plug-in information service that knows the shared plug-in folders (the catalogue
// asks it for them), without a reference: the service manager keeps it alive. Null when no such
// service runs; none ships with the program.
IPluginInfoService* getSharedPathService();

// Scans the module folders and registers the classes of the modules found there with the
// registry; answers how many modules were added.
int32 scanPluginFolders(FComponentRegistry& registry);

} // namespace PluxFolders
