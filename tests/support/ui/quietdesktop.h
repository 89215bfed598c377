// `QuietDesktop`: a desktop side (IDesktopWindows) that has no windows and does nothing; a test
// installs a class of its own on it and overrides what the case looks at (the desktop object, the
// modal window). Header-only; main thread.
#pragma once

#include "sequencer/ui/window/core/idesktopwindows.h"

class QuietDesktop : public IDesktopWindows {
public:
    CmObject* getDesktop() override { return nullptr; }
    bool isBusyCursorShown(CmObject*) override { return false; }
    void setBusyCursor(CmObject*, bool) override {}
    void updateCursor(CmObject*) override {}
    void redrawWindows() override {}
    FUnknown* findWindowByModel(const char8*, CmObject*) override { return nullptr; }
    void invalidateWindowByModel(const char8*, CmObject*) override {}
    bool collectWindowsByControllerClass(const char8*, CmContainer*) override { return false; }
    void closeWindowsByControllerClass(const char8*, int32) override {}
    CmObject* findModalWindow() override { return nullptr; }
    void setWindowEnabled(CmObject*, bool) override {}
    void setCollectingUpdates(CmObject*, bool) override {}
    void redrawWindow(CmObject*) override {}
    void showMenuCheckMark(int32, const char8*, bool) override {}
    void setDocumentOpen(bool) override {}
};
