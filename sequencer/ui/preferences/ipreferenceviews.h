// `IPreferenceViews`: what the window-free preferences need of the window side. The value and path
// preferences build their controls through it, the path preference reads and sets its selector's
// path through it, and the manager runs the preferences dialog through it.
//
// The window side installs it while static data is initialised; headless `instance` answers null,
// and then no preference builds a view and the dialog does not open. Main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class FNPath;
class GPathPreference;
class GPreferenceManager;
class GPreferenceValue;
class URect;
class UValue;
class UView;

class IPreferenceViews {
public:
    static IPreferenceViews* instance() { return installed; }
    // Not owned; null takes it away.
    static void install(IPreferenceViews* views) { installed = views; }

    // The control of the preference's kind inside rect, bound to editValue; null for a kind
    // without a control.
    virtual UView* makeValueView(GPreferenceValue& preference, UValue& editValue, const URect& rect) = 0;
    // The folder selector of a path preference inside rect, showing a copy of path (may be null).
    virtual UView* makePathView(GPathPreference& preference, const FNPath* path, const URect& rect) = 0;
    // The path a selector made by makePathView shows; false when it shows none.
    virtual bool getSelectedPath(UView* selector, FNPath& out) = 0;
    virtual void showPath(UView* selector, const FNPath& path) = 0;
    // Runs the preferences dialog modally on the page of that name (null: the last one).
    virtual bool runEditor(GPreferenceManager& manager, const char16* pageName) = 0;

protected:
    ~IPreferenceViews() = default;

private:
    static inline IPreferenceViews* installed = nullptr;
};
