// Skin templates built into views: the layout views' attributes ("align", "alternative",
// "exchangeable", "visible-switch", "texture", "render", "hoverpad", "valuedefine") and whatever
// else a template holds reach their views through the view builder. Any text builds or fails
// without a crash, a leak or undefined behaviour; every template the text names is built once,
// for a controller and for none.
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/controllers/fcontroller.h"
#include "sequencer/ui/views/uview.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 18) return 0;
    UpdateHandler::instance(true);
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto* wizard = new UIWizard;
    wizard->addDescription(text.c_str());
    auto* controller = new FController;
    for (const std::string& name : fuzz::nameValuesIn(text)) {
        for (IController* owner : {controller->getController(), static_cast<IController*>(nullptr)}) {
            if (UView* view = wizard->createView(name.c_str(), nullptr, owner)) view->release();
        }
    }
    controller->release();
    wizard->release();
    return 0;
}
