// Description text a module hands the skin service component in memory: any bytes answer
// success or failure; a text that loads leaves a private description whose templates can be
// asked for by the names the text mentions, and the global skin manager untouched.
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/skin/uiwizardservice.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    auto* service = new UIWizardService;
    const tresult result = service->loadSkinFromMemory(bytes.data(), static_cast<int32>(bytes.size()));
    if (result != UIWizardService::kOk && result != UIWizardService::kFailed)
        fuzz::fail("a status outside 0 and 1");
    if (result == UIWizardService::kOk) {
        UIDescription* loaded = service->getWizard()->getDescription();
        for (const std::string& name : fuzz::nameValuesIn(bytes)) {
            loaded->findTemplate(name.c_str());
            uint32 argb = 0;
            int32 index = 0;
            service->findColorEntry(name.c_str(), &argb, &index);
        }
    }
    service->release();
    return 0;
}
