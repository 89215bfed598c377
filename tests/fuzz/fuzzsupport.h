// Helpers of the fuzz harnesses: the fuzz input as a memory stream, a process-wide temporary
// folder for the readers that take files (emptied before each input, removed at exit), and a
// small cursor over the input for harnesses that take a few choices from its first bytes.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "tests/support/tempfolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace fuzz {

// Stops the run at once when a property a harness checks does not hold, saying which one.
[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// The input's bytes in a stream of its own, positioned at the start.
inline void fill(FMemoryStream& stream, const uint8_t* data, size_t size) {
    stream.reset();
    if (size) stream.writeRaw(data, static_cast<int64>(size));
    stream.rewind();
}

// The bytes a memory stream holds.
inline std::string bytesOf(FMemoryStream& stream) {
    return std::string(static_cast<const char*>(stream.getData()), static_cast<size_t>(stream.getSize()));
}

// The values of name="..." in a document, at most 16: the names of the entries or roots a
// reader may be asked for.
inline std::vector<std::string> nameValuesIn(const std::string& text) {
    std::vector<std::string> names;
    const std::string marker = "name=\"";
    for (size_t at = text.find(marker); at != std::string::npos && names.size() < 16;
         at = text.find(marker, at + 1)) {
        const size_t begin = at + marker.size();
        const size_t end = text.find('"', begin);
        if (end == std::string::npos) break;
        names.push_back(text.substr(begin, end - begin));
    }
    return names;
}

// A bound on the objects taken from one input, so that a long input of tiny records stays fast.
constexpr int kMaxObjects = 64;

// Objects of any registered class read from the stream one after another (as pool and project
// chunks hold them); a record that fails is skipped until the stream itself fails.
inline std::vector<CmObject*> readObjects(FMemoryStream& stream) {
    std::vector<CmObject*> objects;
    CmBinaryArchive reader(&stream, false);
    for (int i = 0; i < kMaxObjects && stream.tell() < stream.getSize(); ++i) {
        CmObject* object = reader.readObject(nullptr, true);
        if (!object) {
            if (reader.checkStream() == CmArchive::kStreamError) break;
            reader.resetStatus();
            continue;
        }
        objects.push_back(object);
    }
    return objects;
}

inline void releaseObjects(std::vector<CmObject*>& objects) {
    for (CmObject* object : objects) object->release();
    objects.clear();
}

// Reads every object of the stream, writes them with the archive's writer and reads that back.
inline void roundTripObjects(FMemoryStream& input) {
    std::vector<CmObject*> objects = readObjects(input);
    FMemoryStream copy;
    {
        CmBinaryArchive writer(&copy, true);
        for (CmObject* object : objects)
            if (!writer.writeObject(object, true)) break;
    }
    releaseObjects(objects);
    copy.rewind();
    std::vector<CmObject*> again = readObjects(copy);
    releaseObjects(again);
}

// One temporary folder for the whole run of a harness.
inline TempFolder& folder() {
    static TempFolder temp;
    return temp;
}

// Removes everything inside the folder, keeping the folder itself; links are removed, never
// followed.
inline void clearFolder() {
    TempFolder& temp = folder();
    if (!temp.ok()) return;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(temp.native, error))
        std::filesystem::remove_all(entry.path(), error);
}

// Settings files go to $XDG_CONFIG_HOME/Tolvane/Fuzz_64/ inside the folder.
inline void useSettingsFolder() {
    static const bool done = [] {
        setenv("XDG_CONFIG_HOME", folder().nativeOf("config").c_str(), 1);
        FNPath::setApplicationFolderNames(u"Tolvane", u"Fuzz");
        return true;
    }();
    (void)done;
}

// Writes the input as a file of the settings folder (made when missing).
inline void writeSettingsFile(const std::string& name, const uint8_t* data, size_t size) {
    TempFolder& temp = folder();
    for (const char* part : {"config", "config/Tolvane", "config/Tolvane/Fuzz_64"}) temp.makeFolder(part);
    temp.writeFile("config/Tolvane/Fuzz_64/" + name, std::string(reinterpret_cast<const char*>(data), size));
}

// Empties the defaults, so that nothing of an earlier input stays in the pool.
inline void emptyDefaults() {
    auto* empty = new FAttributes;
    FDefaultPool::instance()->restoreAttributes(*empty);
    empty->release();
}

// The input as the defaults' file "Defaults.xml", read into the emptied pool.
inline void loadDefaults(const uint8_t* data, size_t size) {
    useSettingsFolder();
    clearFolder();
    writeSettingsFile("Defaults.xml", data, size);
    emptyDefaults();
    FDefaultPool::instance()->load();
}

// Takes choices from the front of the input; answers 0 once it is used up.
class Choices {
public:
    Choices(const uint8_t*& data, size_t& size) : data(data), size(size) {}
    uint8_t byte() {
        if (!size) return 0;
        --size;
        return *data++;
    }

private:
    const uint8_t*& data;
    size_t& size;
};

} // namespace fuzz
