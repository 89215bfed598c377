// Project names from outside (scripting, the event interface): the input, read as UTF-16 (two
// bytes per unit, little-endian), is given to a root whose document has a project file. Whatever
// the name, the file must stay inside its folder: afterwards that folder holds exactly one file
// and nothing else exists beside the folder; a rename that answers true leaves the document a
// path in the same folder, one that answers false leaves the file as it was.
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/model/project/iroot.h"
#include "sequencer/model/project/mroot.h"
#include "tests/fuzz/fuzzsupport.h"

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace {

class Document : public IProjectDocument {
public:
    void rootChanged(IRoot*, int32) override {}
    const char16* getTitle() override { return u"Fuzz"; }
    void setTitle(const char16*) override {}
    const FNPath* getFilePath() override { return file.get(); }
    void setChanged() override {}
    void filePathChanged(const FNPath& path) override { file = std::make_unique<FNPath>(path); }

    std::unique_ptr<FNPath> file;
};

int countEntries(const std::string& native) {
    std::error_code error;
    int count = 0;
    for (auto it = std::filesystem::recursive_directory_iterator(native, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        count++;
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TempFolder& temp = fuzz::folder();
    if (!temp.ok()) return 0;
    fuzz::clearFolder();
    temp.makeFolder("project");
    temp.writeFile("project/song.mrp", "project");

    std::u16string name;
    for (size_t i = 0; i + 1 < size && name.size() < 512; i += 2) {
        const char16 unit = char16(data[i] | data[i + 1] << 8);
        if (unit == 0) break;
        name += unit;
    }

    Document document;
    document.file = std::make_unique<FNPath>(temp.path("project/song.mrp"));
    const String folder(document.file->getFolder());
    auto* root = new MRoot;
    root->setOwnerDocument(&document);
    const bool renamed = root->getRootInterface()->setName(name.c_str());
    root->release();

    // The folder and its one file: two entries in the whole temporary tree.
    if (countEntries(temp.native) != 2) fuzz::fail("a file appeared or left its folder");
    if (countEntries(temp.nativeOf("project")) != 1) fuzz::fail("the project folder lost its file");
    if (renamed && !(document.file->getFolder() == folder)) fuzz::fail("renamed into another folder");
    if (!renamed && !temp.exists("project/song.mrp")) fuzz::fail("a refused name moved the file");
    return 0;
}
