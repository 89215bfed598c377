// Resource archive files (`FResourceArchive`): the input is an archive file in a folder of its
// own. It is opened, every entry is read whole through the archive's streams, everything is
// extracted into a fresh folder (which must then hold all that was written: nothing may land
// beside it, and no link may be made), the archive is saved into a new file and that file is
// opened and read once more.
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fresourcearchive.h"
#include "sequencer/foundation/streams/fstream.h"
#include "tests/fuzz/fuzzsupport.h"

#include <ftw.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kMaxEntries = 256;

void readEntries(FResourceArchive* archive, FFileArchiveNode* folder, const std::u16string& prefix, int depth,
                 int& entries) {
    if (depth > FResourceArchive::kMaxDepth) return;
    for (FFileArchiveNode* node = folder->getFirstChild(); node && entries < kMaxEntries;
         node = node->getNextSibling()) {
        ++entries;
        String name;
        node->getName(name);
        const std::u16string path = prefix + u"\\" + std::u16string(name.text16());
        if (node->isFolder()) {
            readEntries(archive, node, path, depth + 1, entries);
            continue;
        }
        FPath entryPath(path.c_str(), FPath::kFile);
        int32 error = 0;
        FStream* stream = archive->openStream(&entryPath, FFileSystem::kRead, &error);
        if (!stream) continue;
        char buffer[4096];
        for (int i = 0; i < 1024 && stream->readRaw(buffer, sizeof(buffer)) > 0; ++i) {
        }
        archive->closeStream(stream);
    }
}

// Everything in the folder is one of the archive files or lies inside out/, and no link was made.
void checkContained() {
    nftw(
        fuzz::folder().native.c_str(),
        [](const char* p, const struct stat*, int kind, struct FTW* walk) {
            if (walk->level == 0) return 0;
            const std::string relative = std::string(p).substr(fuzz::folder().native.size() + 1);
            const bool archiveFile = relative == "in.trf" || relative == "saved.trf";
            const bool inside = relative == "out" || relative.rfind("out/", 0) == 0;
            if ((!archiveFile && !inside) || kind == FTW_SL) {
                std::fprintf(stderr, "extraction wrote %s outside its folder or as a link\n",
                             relative.c_str());
                std::abort();
            }
            return 0;
        },
        16, FTW_PHYS);
}

void readArchive(const std::string& file, bool extract, bool saveCopy) {
    FNPath path = fuzz::folder().path(file);
    auto* archive = new FResourceArchive(&path);
    if (archive->open()) {
        int entries = 0;
        readEntries(archive, archive->getRoot(), u"", 0, entries);
        if (extract) {
            fuzz::folder().makeFolder("out");
            FNPath out = fuzz::folder().path("out", FPath::kFolder);
            archive->extractAll(&out, nullptr);
            checkContained();
        }
        if (saveCopy) {
            FNPath target = fuzz::folder().path("saved.trf");
            archive->save(0, &target, nullptr);
        }
        archive->close();
    }
    archive->release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::clearFolder();
    fuzz::folder().writeFile("in.trf", std::string(reinterpret_cast<const char*>(data), size));
    readArchive("in.trf", true, true);
    if (fuzz::folder().exists("saved.trf")) readArchive("saved.trf", false, false);
    return 0;
}
