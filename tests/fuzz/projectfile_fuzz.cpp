// The project file reader (`PSequencerApplication::openProject`) on both forms: the first byte
// chooses the file's extension (live, family, sibling product), the rest is the file. A project
// that opens is written again in the XML form and must open again from what was written.
#include "sequencer/app/project/parrangement.h"
#include "sequencer/foundation/files/fnpath.h"
#include "tests/fuzz/projectfileapplication.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ProjectFileApplication& application = fuzz::projectFileApplication();
    fuzz::clearFolder();
    TempFolder& temp = fuzz::folder();
    fuzz::Choices choices(data, size);
    const std::string name = fuzz::projectFileName(choices.byte());
    temp.writeFile(name, std::string(reinterpret_cast<const char*>(data), size));

    FNPath path = temp.path(name);
    PArrangement* document = application.openProject(&path, 0, nullptr);
    if (document) {
        FNPath again = temp.path("Again.rlpr");
        const bool written = application.writeProject(document, again);
        application.removeDocument(document);
        document->release();
        if (written) {
            PArrangement* reread = application.openProject(&again, 0, nullptr);
            if (!reread) fuzz::fail("a project the program wrote does not open again");
            application.removeDocument(reread);
            reread->release();
        }
    }
    while (application.countDocuments() > 0) application.removeDocument(application.getDocument(0));
    return 0;
}
