// The plug-in id strings of older projects (`PluxPlugInfoManager::idStringToPluginUID`): the
// input is the id string as a project stores it (narrow text). Whatever the text, the name is
// what stands from index 34 on, a refused text leaves the class id as it was, and an accepted
// one gives the same class id again.
#include "sequencer/plugins/catalog/pluxpluginfomanager.h"
#include "tests/fuzz/fuzzsupport.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));
    String idString(text.c_str());
    const FUID before(0x11111111, 0x22222222, 0x33333333, 0x44444444);
    FUID classId = before;
    String name;
    bool valid = PluxPlugInfoManager::idStringToPluginUID(idString, classId, name);
    if (!valid && !(classId == before)) fuzz::fail("a refused id string changed the class id");
    String expectedName;
    if (idString.length() > 34) idString.extract(expectedName, 34);
    if (name.compare(expectedName) != 0) fuzz::fail("the name is not the text from index 34");
    FUID again = before;
    String secondName;
    if (PluxPlugInfoManager::idStringToPluginUID(idString, again, secondName) != valid || !(again == classId))
        fuzz::fail("the same id string gave another class id");
    return 0;
}
