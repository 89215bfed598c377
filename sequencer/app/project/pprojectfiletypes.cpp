#include "sequencer/app/project/pprojectfiletypes.h"

#include "sequencer/foundation/files/ffiletype.h"

#include <cstring>

namespace {

constexpr const char8* kProjectXmlRootStart = "<TolvaneProject";

FFileType& liveProjectType() {
    static FFileType type(u"Marrick Live Project", nullptr, u"rlpr", nullptr, u"audio/x-vnd.Tolvane-Project",
                          u"com.tolvane.marrick-live.project");
    return type;
}

FFileType& tolvaneProjectType() {
    static FFileType type(u"Tolvane Project", u"TVPR", u"tolvane-project", nullptr,
                          u"audio/x-vnd.Tolvane-Project", u"com.tolvane.project");
    return type;
}

FFileType& marrickProjectType() {
    static FFileType type(u"Marrick Project File", u"MKPR", u"mpr", nullptr,
                          u"audio/x-vnd.Tolvane-Brevant-Project", u"com.tolvane.marrick.project");
    return type;
}

FFileType& brevantProjectType() {
    static FFileType type(u"Brevant Project File", u"MKPR", u"bpr", nullptr,
                          u"audio/x-vnd.Tolvane-Brevant-Project", u"com.tolvane.brevant.project");
    return type;
}

FFileType& projectPackType() {
    static FFileType type(u"Tolvane Project Pack", u"TVPP", u"tolvane-project-pack", nullptr,
                          u"audio/x-vnd.Tolvane-Packed-Project", u"com.tolvane.project-pack");
    return type;
}

FFileType& backupFileType() {
    static FFileType type(u"Backup File", u"BAK ", u"bak", u"BAK", u"audio/x-vnd.Tolvane-Backup-File");
    return type;
}

FFileType& cacheFileType() {
    static FFileType type(u"Cache File", u"MCSH", u"csh", nullptr,
                          u"application/x-vnd.Tolvane-Brevant-Cachefile");
    return type;
}

// Registers the types and the recogniser once, while static data is initialised, so that paths
// and streams know them before anything reads a project.
struct Registration {
    Registration() {
        registerFileType(&liveProjectType());
        registerFileType(&tolvaneProjectType());
        registerFileType(&marrickProjectType());
        registerFileType(&brevantProjectType());
        registerFileType(&projectPackType());
        registerFileType(&backupFileType());
        registerFileType(&cacheFileType());
        registerFileTypeDetector(&detectProjectXml);
    }
} registration;

} // namespace

const FFileType& PProjectFileTypes::liveProject() {
    return liveProjectType();
}

const FFileType& PProjectFileTypes::tolvaneProject() {
    return tolvaneProjectType();
}

const FFileType& PProjectFileTypes::marrickProject() {
    return marrickProjectType();
}

const FFileType& PProjectFileTypes::brevantProject() {
    return brevantProjectType();
}

const FFileType& PProjectFileTypes::projectPack() {
    return projectPackType();
}

const FFileType& PProjectFileTypes::backupFile() {
    return backupFileType();
}

const FFileType& PProjectFileTypes::cacheFile() {
    return cacheFileType();
}

bool PProjectFileTypes::isBrevantProject(const FFileType& type) {
    return type.getExtension() == brevantProjectType().getExtension();
}

FFileType* detectProjectXml(const void* bytes, int32 count) {
    if (!bytes || count < 2) return nullptr;
    const auto* data = static_cast<const char8*>(bytes);
    const size_t length = std::strlen(kProjectXmlRootStart);
    if (size_t(count) < length) return nullptr;
    for (size_t i = 0; i + length <= size_t(count); i++)
        if (data[i] == '<' && std::memcmp(data + i, kProjectXmlRootStart, length) == 0)
            return &tolvaneProjectType();
    return nullptr;
}
