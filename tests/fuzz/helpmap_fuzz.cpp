// The help map "help map.txt": whatever the bytes hold, the map keeps at most its bound of
// documents, every topic's page stays inside its document's folder below the help folder, and a
// second reading of the same bytes gives the same answers.
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/ui/window/application/uonlinehelp.h"
#include "tests/fuzz/fuzzsupport.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FNPath folder(u"/opt/marrick/Help", FPath::kFolder);
    UOnlineHelp help;
    help.setHelpFolder(folder);
    const auto* bytes = reinterpret_cast<const char8*>(data);
    const bool read = help.readHelpMap(bytes, static_cast<int64>(size));
    if (help.countDocuments() > UOnlineHelp::kMaxDocuments) fuzz::fail("more documents than the bound");
    if (help.countMapEntries() > UOnlineHelp::kMaxMapEntries) fuzz::fail("more entries than the bound");
    for (int32 i = 0; i < help.countDocuments(); ++i)
        if (help.getDocumentName(i).size() > size_t(UOnlineHelp::kMaxMapText))
            fuzz::fail("a document name too long");
    // Every line's key, looked up, names a page inside the help folder or none.
    std::string line;
    for (size_t i = 0; i <= size; ++i) {
        if (i < size && data[i] != '\n' && data[i] != '\r') {
            line.push_back(static_cast<char>(data[i]));
            continue;
        }
        const size_t colon = line.find(':');
        if (colon != std::string::npos) {
            int32 document = -1;
            std::string topic;
            if (help.lookUp(line.substr(0, colon).c_str(), document, topic)) {
                if (document < 0 || (help.countDocuments() > 0 && document >= help.countDocuments()))
                    fuzz::fail("a document index out of range");
                if (topic.size() > size_t(UOnlineHelp::kMaxMapText)) fuzz::fail("a topic too long");
                FNPath page(FPath::kFile);
                if (help.getTopicPage(document, topic, page) && !page.isInside(folder))
                    fuzz::fail("a topic's page outside the help folder");
            }
        }
        line.clear();
    }
    UOnlineHelp again;
    if (again.readHelpMap(bytes, static_cast<int64>(size)) != read ||
        again.countMapEntries() != help.countMapEntries())
        fuzz::fail("a second reading differs");
    return 0;
}
