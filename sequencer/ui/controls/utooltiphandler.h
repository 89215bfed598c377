// `UToolTipHandler`: the process-wide tooltip service. Views tell it to forget them when they
// are hidden, removed from their window or destroyed, so that no tooltip outlives its view.
//
// The handler installs itself as the instance when it is made (the first one wins) and removes
// itself when it goes; until then `instance` answers null and views have nothing to tell.
// Main thread.
#pragma once

class UView;

class UToolTipHandler {
public:
    UToolTipHandler();
    virtual ~UToolTipHandler();
    UToolTipHandler(const UToolTipHandler&) = delete;
    UToolTipHandler& operator=(const UToolTipHandler&) = delete;

    // Drops every reference to the view (a tip shown for it or waiting to be shown).
    virtual void forgetView(UView* view);
    // While disabled no tip is shown; disabling hides the tip shown now. On at first.
    virtual void setEnabled(bool state);
    bool isEnabled() const { return enabled; }

    static UToolTipHandler* instance();

protected:
    bool enabled = true;
};
