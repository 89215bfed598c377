// `PMarrickLiveApplication`: the product's application object, in its least form until the
// application layer arrives. It is the application base in the separate-windows mode with the
// product's name, and once started it opens one document window with a test view; closing that
// window quits the program.
//
// Made by the application entry, which runs and releases it. Main thread only.
#pragma once

#include "sequencer/win/uapplication.h"

class PMarrickLiveApplication : public UApplication {
public:
    FOBJECT_TYPE(PMarrickLiveApplication, UApplication)

    PMarrickLiveApplication();

    // Installs the product's channel layouts and opens the document window.
    void started() override;

    // The document window's default frame and title.
    static constexpr int32 kWindowWidth = 640;
    static constexpr int32 kWindowHeight = 400;
};
