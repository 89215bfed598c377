#include "sequencer/ui/ualerttestseam.h"

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/window/core/imainloop.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/win/uapplication.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr const char8* kRaiseMessage = "RaiseTestAlert";

std::vector<std::string> splitSeamFields(const char8* text) {
    std::vector<std::string> fields(1);
    for (const char8* c = text; *c; ++c) {
        if (*c == ';')
            fields.emplace_back();
        else
            fields.back() += *c;
    }
    return fields;
}

// Waits on the idle steps until the start is over, then asks the alert from a posted message, so
// that its modal loop runs from the main loop and not inside an idle step.
class AlertTestSeam : public CmObject {
public:
    CmObject* clone() const override { return nullptr; }

    int32 handleMessage(FMessage* message) override {
        if (!message) return 0;
        if (message->isMessage(IMainLoop::kIdleMessage)) {
            // The start is over once the splash window is gone and a window of ours is active.
            UDesktop* desktop = UDesktop::instance();
            UApplication* application = UApplication::instance();
            if (!raised && desktop && desktop->getActiveWindow() && application &&
                !application->getSplashWindow())
                FMessenger::instance()->postMessage(this, new FMessage(kRaiseMessage), true);
            return 1;
        }
        if (!message->isMessage(kRaiseMessage) || raised) return 0;
        raised = true;
        if (IMainLoop* loop = IMainLoop::instance()) loop->removeIdleListener(this);
        raise();
        return 1;
    }

private:
    void raise() {
        const char8* value = std::getenv(UAlertTestSeam::kVariable);
        const std::vector<std::string> fields = splitSeamFields(value ? value : "");
        String texts[4];
        for (size_t i = 0; i < 4; ++i)
            if (i + 1 < fields.size()) texts[i].fromUTF8(fields[i + 1].c_str());
        auto button = [&](size_t i) { return texts[i].isEmpty() ? nullptr : texts[i].text16(); };
        bool notAgain = false;
        const int32 kind = std::atoi(fields[0].c_str());
        const int32 answer =
            UAlertController::alert(texts[0].text16(), kind, button(1), button(2), button(3), &notAgain);
        std::fprintf(stderr, UAlertTestSeam::kAnswerLine, static_cast<int>(answer), notAgain ? 1 : 0);
        std::fflush(stderr);
    }

    bool raised = false;
};

bool installAlertTestSeam() {
    const char8* value = std::getenv(UAlertTestSeam::kVariable);
    IMainLoop* loop = IMainLoop::instance();
    if (!value || !*value || !loop) return true;
    static AlertTestSeam* seam = new AlertTestSeam; // lives to the end of the process
    loop->addIdleListener(seam);
    return true;
}

const OneTimeProcedure alertTestSeamProcedure(true, &installAlertTestSeam, "UAlertTestSeam", 100);

} // namespace
