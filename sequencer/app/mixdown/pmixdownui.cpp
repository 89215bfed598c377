#include "sequencer/app/mixdown/pmixdownui.h"

#include "sequencer/foundation/streams/uprogressnotifier.h"
#include "sequencer/ui/dialogs/uprogresswindow.h"
#include "sequencer/ui/dialogs/ustandarddialog.h"
#include "sequencer/ui/values/controllers/uvaluecontainer.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"

namespace {

// The bar moves in this many steps at most: each step lets the window system paint, and more
// would slow the render down for nothing the user can see.
constexpr int32 kShownSteps = 200;

// Drives one progress window; the window's Cancel counts as a cancel of the export.
class WindowProgress : public UProgressNotifier {
public:
    explicit WindowProgress(const char16* title) : window(new UProgressWindow(title, u"", 0, true)) {
        window->addRef(); // the window's own reference ends with its close
        window->start();
        flushEvents();
    }
    ~WindowProgress() override { window->release(); }
    WindowProgress(const WindowProgress&) = delete;
    WindowProgress& operator=(const WindowProgress&) = delete;

    void close() {
        if (window->isWindowOpen()) window->close();
        flushEvents();
    }

    bool isCancelled() const override { return window->isCancelled() || UProgressNotifier::isCancelled(); }
    void setMin(int32 value) override {
        UProgressNotifier::setMin(value);
        rangeChanged();
    }
    void setMax(int32 value) override {
        UProgressNotifier::setMax(value);
        rangeChanged();
    }
    void setValue(int32 position) override {
        UProgressNotifier::setValue(position);
        if (position - shown < step && position != getMaximum()) return;
        shown = position;
        window->setValue(position);
        flushEvents();
    }
    void setText(const ConstString& text) override {
        UProgressNotifier::setText(text);
        window->setText(String(text).text16());
        flushEvents();
    }

private:
    void rangeChanged() {
        window->setRange(getMinimum(), getMaximum());
        step = (getMaximum() - getMinimum()) / kShownSteps;
        if (step < 1) step = 1;
        shown = getMinimum();
        flushEvents();
    }
    static void flushEvents() {
        if (UController* controller = UController::instance()) controller->flushEvents();
    }

    UProgressWindow* window;
    int32 step = 1;
    int32 shown = 0;
};

} // namespace

bool PMixdownUI::runMixdownDialog(UValueContainer& options) {
    return UStandardDialog::runDialog(kTemplateName, &options, 0, kDialogTitle);
}

UProgressNotifier* PMixdownUI::openProgress(const char16* title) {
    if (!UController::isMainThread() || !UDesktop::instance()) return nullptr;
    return new WindowProgress(title);
}

void PMixdownUI::closeProgress(UProgressNotifier* progress) {
    if (!progress) return;
    static_cast<WindowProgress*>(progress)->close();
    progress->release();
}
