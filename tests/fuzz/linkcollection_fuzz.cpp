// The link collections of the Help menu ("urls.xml", "help-urls.xml", the credits list): the input
// is the file. The first byte chooses the language asked for. Whatever the file holds, the menu is
// built from at most the bounded number of entries, and a relative link never leads out of the
// program's folder.
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/window/application/ulinkcollection.h"
#include "tests/fuzz/fuzzsupport.h"

#include <string>

namespace {

class Folder : public ILinkPathProvider {
public:
    bool getBaseFolder(FNPath& folder) override {
        folder = FNPath(u"/opt/marrick", FPath::kFolder);
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Choices choices(data, size);
    const char* languages[] = {"us", "de", "jp", "fr"};
    Folder folder;
    LinkCollectionMenuController controller(1003, &folder);
    ULinkCollection& collection = controller.getCollection();
    collection.setLanguage(languages[choices.byte() % 4]);
    FMemoryStream stream;
    fuzz::fill(stream, data, size);
    if (!collection.load(&stream)) {
        if (collection.countEntries() != 0) fuzz::fail("a refused file left entries");
        return 0;
    }
    if (collection.countEntries() > ULinkCollection::kMaxEntries) fuzz::fail("more entries than the bound");
    UMenu menu(String("Help"));
    controller.fillMenu(&menu);
    for (int32 i = 0; i < collection.countEntries(); ++i) {
        String target;
        if (!controller.getLinkTarget(i, target)) continue;
        // An address is taken as it is; anything else is a file below the folder.
        if (target == collection.getEntry(i)->url) continue;
        const std::u16string text(target.text16());
        if (text.rfind(u"\\opt\\marrick\\", 0) != 0) fuzz::fail("a relative link outside the program folder");
        if (text.find(u"\\..\\") != std::u16string::npos ||
            (text.size() >= 3 && text.substr(text.size() - 3) == u"\\.."))
            fuzz::fail("a relative link climbs up");
    }
    return 0;
}
