// `FTranslationListener`: the base of objects that want to know when the shown language changes
// (the screenshot tool switches languages while the program runs), and its process-wide registry.
//
// A listener joins the registry when it is built and leaves it when it is destroyed. The registry
// is made on first use (not once process shutdown has begun) and released at exit. Main thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class FTranslationListener {
public:
    FTranslationListener();
    virtual ~FTranslationListener();
    FTranslationListener(const FTranslationListener&) = delete;
    FTranslationListener& operator=(const FTranslationListener&) = delete;

    virtual void languageChanged() = 0;

    // Calls languageChanged on every registered listener, in the order they registered.
    static void announceLanguageChange();
};
