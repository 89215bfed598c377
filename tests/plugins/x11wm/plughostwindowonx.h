// `PlugHostWindowOnX`: the editor window tests' fixture base, the skin's "PlugHostWindow" of
// plugins/editorwindow on the window manager's display. A case that hosts the test plug-in calls
// `setUpPlugHost` first in its SetUp: it also names that display in $DISPLAY for the case (the
// plug-in's view opens its own connections to $DISPLAY) and loads the test plug-in module into a
// registry of the fixture's (a fatal failure when it does not load); the fixture releases the
// registry in its TearDown, as its objects need. Main (test) thread.
#pragma once

#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "tests/support/plugins/hostedplugin.h"
#include "tests/support/scopedenv.h"
#include "tests/win/x11/skinwindow.h"

#include <gtest/gtest.h>

#include <memory>

class PlugHostWindowOnX : public seamtest::SkinWindowTest {
protected:
    const char* displayName() const override { return seamtest::windowManagerDisplay(); }
    const char* skinFolder() const override { return "plugins/editorwindow"; }
    const char8* templateName() const override { return "PlugHostWindow"; }

    void setUpPlugHost() {
        SkinWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        pluginDisplay = std::make_unique<ScopedEnv>("DISPLAY", displayName());
        registry = new FComponentRegistry;
        ASSERT_TRUE(hostedplugin::addModule(*registry, SEQ_TEST_PLUGIN_FILE));
    }

    std::unique_ptr<ScopedEnv> pluginDisplay;
    FComponentRegistry* registry = nullptr;
};
