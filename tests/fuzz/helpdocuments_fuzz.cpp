// The documentation list "helpdocuments.xml": whatever the bytes hold, the list keeps at most its
// bound of entries, each with a title and a file inside the list's folder, and a list that does
// not read leaves no entries.
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/ui/window/application/uonlinehelp.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cstring>

namespace {

// Conditions hold when their text has an even length, so that both answers are taken.
class EvenConditions : public IHelpConditions {
public:
    bool holds(const char8* condition) override { return condition && std::strlen(condition) % 2 == 0; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FNPath folder(u"/opt/marrick/documentation", FPath::kFolder);
    EvenConditions conditions;
    UOnlineHelp help;
    help.setLanguage("de");
    const bool read = help.readDocumentationList(reinterpret_cast<const char8*>(data),
                                                 static_cast<int64>(size), folder, &conditions);
    if (!read && help.countDocumentationEntries() != 0) fuzz::fail("a list that did not read left entries");
    if (help.countDocumentationEntries() > UOnlineHelp::kMaxDocumentationEntries)
        fuzz::fail("more entries than the bound");
    for (int32 i = 0; i < help.countDocumentationEntries(); ++i) {
        UDocumentationEntry* entry = help.getDocumentationEntry(i);
        if (!entry || !entry->path || entry->title.isEmpty()) fuzz::fail("an entry without title or file");
        if (!entry->path->isInside(folder)) fuzz::fail("an entry's file outside the list's folder");
    }
    return 0;
}
