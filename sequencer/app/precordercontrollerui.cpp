// The recorder's default UI in the program: notifications and idle calls go to the UI controller,
// the recorder's popup is a notification popup. Installed as the recorder's default while static
// data is initialised, so that every recorder the program makes shows through the UI.
#include "sequencer/audio/record/pluxrecorder.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/popups/upopupwindow.h"

namespace {

// The application's UI controller, when there is one.
class RecorderControllerUI : public IRecorderUI {
public:
    ~RecorderControllerUI() override { closePopup(); }
    void postNotification(const String& text) override {
        if (UController* controller = UController::instance()) controller->postNotification(text.text16());
    }
    void showPopup(const String& text) override {
        closePopup();
        if (!UController::instance()) return;
        popup = UPopupWindow::showNotification(text.text16(), 0);
        if (popup) popup->addRef();
    }
    void closePopup() override {
        if (!popup) return;
        popup->close();
        popup->release();
        popup = nullptr;
    }
    void addIdleListener(CmObject* listener) override {
        if (UController* controller = UController::instance()) controller->addIdleListener(listener);
    }
    void removeIdleListener(CmObject* listener) override {
        if (UController* controller = UController::instance()) controller->removeIdleListener(listener);
    }

private:
    UPopupWindow* popup = nullptr;
};

IRecorderUI* makeRecorderControllerUI() {
    return new RecorderControllerUI;
}

struct RecorderControllerUIInstaller {
    RecorderControllerUIInstaller() { PLUXRecorder::setDefaultUIFactory(&makeRecorderControllerUI); }
    ~RecorderControllerUIInstaller() { PLUXRecorder::setDefaultUIFactory(nullptr); }
} recorderControllerUIInstaller;

} // namespace
