// `IPlugInInstance`: what a plug-in view knows of the plug-in instance whose editor it shows,
// set by the plug-in host after it made the view: the name that the alert after a fault of the
// plug-in gives the user. A plain interface without reference counting; the host keeps the
// instance alive while its editor is open. Main thread only.
#pragma once

class String;

class IPlugInInstance {
public:
    virtual void getPlugInName(String& name) const = 0;

protected:
    ~IPlugInInstance() = default;
};
