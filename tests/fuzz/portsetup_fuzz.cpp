// The port registry's "Port Setup" file: the input is the user's file in a settings folder of its
// own. It is loaded by a fresh registry, "system" ports "I|Card|Out 1".. are registered (so that
// settings stored for those IDs are applied), the setup is saved again, and a second fresh
// registry must read the saved file whole with the same settings and mappings. The same tree is
// also read as a project's "PortDescriptors" list, which keeps at most what the list holds.
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/settings/fsettingsfile.h"
#include "sequencer/mixer/ports/pportdescriptor.h"
#include "sequencer/mixer/ports/pportregistry.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tests/mixer/ports/typedport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::useSettingsFolder();
    fuzz::clearFolder();
    fuzz::writeSettingsFile("Port Setup.xml", data, size);
    PPortRegistry::destroyInstance();
    PPortRegistry* registry = PPortRegistry::instance();
    FAttributes project;
    if (loadSettingsTree(PPortRegistry::kSettingsName, PPortRegistry::kSettingsRoot, &project)) {
        registry->restorePortDescriptors(project);
        PPortDescriptorList* list = registry->getProjectDescriptors();
        if (list && list->count() > project.getListCount("PortDescriptors"))
            fuzz::fail("more descriptors than entries");
        registry->releasePortDescriptors();
    }
    registry->loadPortSetup();

    auto* device = new TypedPortDevice("Card");
    for (int32 i = 0; i < registry->countPortSettings() && i < 8; i++) {
        String name;
        name.printf("Out %d", i + 1);
        device->output(name.text8(), "audio", "system");
    }
    const int32 mappings = registry->countIDMappings();
    if (!registry->savePortSetup()) fuzz::fail("a loaded setup could not be saved");
    const int32 savedSettings = registry->countPortSettings();
    device->release();

    PPortRegistry::destroyInstance();
    registry = PPortRegistry::instance();
    const bool whole = registry->loadPortSetup();
    // The saved file leaves out empty sets only; with nothing at all it is deleted.
    if ((savedSettings > 0 || mappings > 0) && !whole)
        fuzz::fail("a saved port setup does not read back whole");
    if (registry->countIDMappings() != mappings) fuzz::fail("the mappings changed on the way");
    if (registry->countPortSettings() != savedSettings) fuzz::fail("the settings changed on the way");
    PPortRegistry::destroyInstance();
    return 0;
}
