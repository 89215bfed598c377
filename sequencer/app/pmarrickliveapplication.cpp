#include "sequencer/app/pmarrickliveapplication.h"

#include "sequencer/mixer/engine/pluxchannel.h"
#include "sequencer/ui/views/ulabel.h"
#include "sequencer/ui/window/ucontroller.h"
#include "sequencer/ui/window/udocumentwindow.h"
#include "sequencer/win/applicationentry.h"
#include "sequencer/win/urect.h"

namespace {

constexpr char16 kProductName[] = u"Marrick Live";

// The document window: closing it ends the program, as long as it is the only window.
class TestDocumentWindow : public UDocWindow {
public:
    TestDocumentWindow(const URect& frame, const char16* title) : UDocWindow(frame, 0, title) {}

    void close() override {
        UDocWindow::close();
        if (UController* controller = UController::instance()) controller->postQuit();
    }
};

} // namespace

PMarrickLiveApplication::PMarrickLiveApplication() : UApplication(1, kProductName) {}

void PMarrickLiveApplication::started() {
    // The product's channel layouts: audio channels with one send, input and output channels
    // without inserts or sends.
    PLUXChannel::installChannelSetups();
    URect frame;
    frame.rect = FRect{80, 80, 80 + kWindowWidth, 80 + kWindowHeight};
    auto* window = new TestDocumentWindow(frame, getTitle().text16());
    URect viewFrame;
    viewFrame.rect = FRect{0, 0, kWindowWidth, kWindowHeight};
    // The test view: the product's name, centred, until the application layer brings its views.
    auto* view = new ULabel(viewFrame, kProductName, 0, 0);
    view->setAttach(UView::kAttachAll);
    window->addSubView(view);
    // An open window holds itself (its close releases it); one that cannot open goes at once.
    if (!window->open()) window->release();
}

int applicationEntry() {
    auto* application = new PMarrickLiveApplication;
    application->run();
    application->release();
    return 0;
}
