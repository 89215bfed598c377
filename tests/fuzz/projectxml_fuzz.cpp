// The content recogniser of the XML form (`detectProjectXml`) and the version-only read of a
// project file (`canLoadProjectFile`). The recogniser answers exactly when "<TolvaneProject"
// occurs in the bytes; the version read takes the file whatever its form (the first byte chooses
// its extension).
#include "sequencer/app/project/pprojectfiletypes.h"
#include "sequencer/foundation/files/fnpath.h"
#include "tests/fuzz/projectfileapplication.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const bool named = bytes.find("<TolvaneProject") != std::string::npos;
    if ((detectProjectXml(data, int32(size)) != nullptr) != named)
        fuzz::fail("the recogniser disagrees with the bytes");

    fuzz::ProjectFileApplication& application = fuzz::projectFileApplication();
    fuzz::clearFolder();
    TempFolder& temp = fuzz::folder();
    fuzz::Choices choices(data, size);
    const std::string name = fuzz::projectFileName(choices.byte());
    temp.writeFile(name, std::string(reinterpret_cast<const char*>(data), size));
    application.canLoadProjectFile(temp.path(name));
    return 0;
}
