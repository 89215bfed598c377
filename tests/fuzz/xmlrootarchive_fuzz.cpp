// The XML root archive (`FXmlRootArchive`): the input read as a tree document (`readTree`) and
// as a root-object archive (`read`), both under the root element "Archive". Every root name the
// document mentions is asked for with `getRootReference` and `restoreRoot`; what was made is
// written again as a document and read back.
#include "sequencer/foundation/archives/fxmlrootarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "tests/fuzz/fuzzsupport.h"

#include <string>
#include <vector>

namespace {

constexpr const char8* kRootElement = "Archive";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FMemoryStream input;
    fuzz::fill(input, data, size);
    {
        auto* tree = new FAttributes;
        FXmlRootArchive reader(&input, false);
        if (reader.readTree(kRootElement, tree)) {
            FMemoryStream copy;
            FXmlRootArchive writer(&copy, true);
            if (writer.writeTree(kRootElement, tree)) {
                copy.rewind();
                auto* again = new FAttributes;
                FXmlRootArchive rereader(&copy, false);
                rereader.readTree(kRootElement, again);
                again->release();
            }
        }
        tree->release();
    }

    input.rewind();
    FXmlRootArchive reader(&input, false);
    if (!reader.read(kRootElement)) return 0;
    std::vector<std::string> names =
        fuzz::nameValuesIn(std::string(reinterpret_cast<const char*>(data), size));
    std::vector<CmObject*> objects;
    std::vector<FAttributes*> restored;
    FMemoryStream copy;
    {
        FXmlRootArchive writer(&copy, true);
        for (const std::string& name : names) {
            if (CmObject* object = reader.getRootReference(name.c_str())) {
                objects.push_back(object);
                writer.addRootReference(name.c_str(), object);
            }
            auto* state = new FAttributes;
            if (reader.restoreRoot(name.c_str(), state)) {
                restored.push_back(state);
                writer.addRoot(name.c_str(), state);
            } else {
                state->release();
            }
        }
        writer.write(kRootElement);
    }
    for (CmObject* object : objects) object->release();
    for (FAttributes* state : restored) state->release();
    copy.rewind();
    FXmlRootArchive rereader(&copy, false);
    rereader.read(kRootElement);
    return 0;
}
