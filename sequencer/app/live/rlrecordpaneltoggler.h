// `RLRecordPanelToggler`: opens and closes the record panel window. The main window controller
// makes one on first use with its child "record" (the record panel controller) and asks it to
// toggle.
//
// The window is built on first use from the skin template "RLRecordPanel" bound to the panel
// controller, opened as a floating window titled "Record Panel" over the desktop's main window. A
// window serves one open-close cycle: when it reports that it closes, the toggler forgets it, and
// the next toggle builds a new one. The toggler's destructor closes the window it still holds.
//
// The panel's view is made through a maker the window side may install (the skin's templates);
// without one the skin loader's template of that name is used, then the controller's own view.
// Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/ui/window/windows/iwindow.h"

class FController;
class RLRecordPanelController;
class UView;
class UWindow;

class RLRecordPanelToggler : public FObject, public IWindowListener {
public:
    FOBJECT_TYPE(RLRecordPanelToggler, FObject)

    static constexpr const char8* kTemplateName = "RLRecordPanel";

    // A new view of the template for the controller (one reference for the caller), or null.
    using ViewMaker = UView* (*)(const char8* templateName, FController* controller);
    static void setViewMaker(ViewMaker maker);

    // panel may be null (toggle then answers false); a reference is added.
    explicit RLRecordPanelToggler(RLRecordPanelController* panel);
    RLRecordPanelToggler(const RLRecordPanelToggler&) = delete;
    RLRecordPanelToggler& operator=(const RLRecordPanelToggler&) = delete;
    // Closes the window it still holds; releases the panel.
    ~RLRecordPanelToggler() override;

    // False without a panel controller, or when no panel window could be made. Otherwise closes
    // the open window, or opens it (building it first when there is none); true.
    bool toggle();

    // The panel window while the toggler holds one (no reference added), else null.
    UWindow* getWindow() const { return window; }
    RLRecordPanelController* getPanel() const { return panel; }

    // The window closes: the toggler forgets it.
    void windowClosing(IWindow* closing) override;

private:
    bool buildWindow();
    void forgetWindow();

    RLRecordPanelController* panel;
    UWindow* window = nullptr;
};
