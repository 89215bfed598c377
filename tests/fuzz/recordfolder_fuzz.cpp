// Record folders a project names ("recordDir", a channel's "RecordDir"): the input, read as UTF-8,
// is the stored folder text, relative to the project or absolute. Without the user's yes (the
// default prompt) a folder is only ever used when, after resolving links, it lies inside the
// project; one it keeps is outside. The project holds a subfolder and a link that leads out.
#include "sequencer/audio/device/pluxrecordfolders.h"
#include "sequencer/base/strings/codepage.h"
#include "sequencer/foundation/files/fnpath.h"
#include "tests/fuzz/fuzzsupport.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// The project folder, made once: "project" with "takes" and "link" (to "outside").
const FNPath& project() {
    static const FNPath folder = [] {
        TempFolder& temp = fuzz::folder();
        temp.makeFolder("project");
        temp.makeFolder("project/takes");
        temp.makeFolder("outside");
        (void)::symlink(temp.nativeOf("outside").c_str(), temp.nativeOf("project/link").c_str());
        return temp.path("project", FPath::kFolder);
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 512) return 0;
    const FNPath& base = project();
    std::u16string text;
    utf8ToUtf16(reinterpret_cast<const char8*>(data), text, static_cast<int32>(size));
    FNPath folder(text.c_str(), FPath::kFolder);
    FNPath resolved(FPath::kFolder);
    switch (checkProjectRecordFolder(folder, base, &resolved)) {
    case ProjectRecordFolder::kUse:
        if (!isFolderInside(resolved, base)) fuzz::fail("a folder outside the project is used unconfirmed");
        break;
    case ProjectRecordFolder::kKeepOnly:
        if (isFolderInside(resolved, base)) fuzz::fail("a folder inside the project is only kept");
        break;
    case ProjectRecordFolder::kMissing:
        break;
    }
    return 0;
}
