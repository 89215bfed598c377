// The project setup's template from the program's skin files, with the editors' time control
// registered: "start", "length" and "displayoffset" are time controls on the setup controller's
// time values, in the project's display format, with no caption of their own (the row's label
// names them); "baroffset" is a value box.
#include "sequencer/app/project/parrangement.h"
#include "sequencer/app/project/parrangesetup.h"
#include "sequencer/app/project/parrangesetupdialog.h"
#include "sequencer/editors/time/ttimecontrol.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "tests/app/live/skin/programskintesting.h"
#include "tests/app/parrangementfakesystem.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

UView* findNamedView(UView* root, const std::string& name) {
    if (!root) return nullptr;
    if (utf8(root->getName()) == name) return root;
    for (int32 i = 0; i < root->countSubViews(); ++i)
        if (UView* found = findNamedView(root->getSubViewAt(i), name)) return found;
    return nullptr;
}

class SetupTimeFieldsTest : public FakeSystemDocumentTest {
protected:
    void SetUp() override {
        FakeSystemDocumentTest::SetUp();
        previous = UIWizard::instance();
        previous->addRef();
        UIWizard::setInstance(new UIWizard);
        ASSERT_TRUE(TTimeControl::registerSkinClass());
        std::string error;
        ASSERT_TRUE(programskin::load(&error)) << error;
    }
    void TearDown() override {
        UIWizard::setInstance(previous);
        // The faces measured go with the test, as at shut-down.
        TTimeControl::releaseGlyphCache();
        UFontFaceCache::clear();
        FakeSystemDocumentTest::TearDown();
    }
    UIWizard* previous = nullptr;
};

TEST_F(SetupTimeFieldsTest, theSetupsTimesAreTimeControlsOnTheControllersValues) {
    setup().frameType = TTimeDomain::kFrames25;
    setup().start = TTime(gSecondsDomain, 3600.0);
    auto* controller = new PArrangeSetupController(document);
    UView* view = UIWizard::instance()->createViewFromTemplate(PArrangeSetupController::kTemplateName,
                                                               controller->getController());
    ASSERT_NE(view, nullptr);
    for (const char8* name : {"start", "length", "displayoffset"}) {
        SCOPED_TRACE(name);
        UView* field = findNamedView(view, name);
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(field->isTypeOf("TTimeControl"));
        auto* control = static_cast<TTimeControl*>(field);
        EXPECT_EQ(control->getValue(), controller->findValue(name));
        EXPECT_FALSE(control->hasCaption());
        EXPECT_TRUE(control->isFocusable());
    }
    // The bar offset is a value box on its value.
    UView* bars = findNamedView(view, "baroffset");
    ASSERT_NE(bars, nullptr);
    EXPECT_TRUE(bars->isTypeOf("UValueBox"));
    EXPECT_EQ(static_cast<UControl*>(bars)->getValue(), controller->findValue("baroffset"));
    // The start shows as 25 fps timecode: 1:00:00:00.
    auto* start = static_cast<TTimeControl*>(findNamedView(view, "start"));
    EXPECT_EQ(start->getTimeFields().getType(), TTimeDomain::kFrames25);
    EXPECT_EQ(start->getTimeFields().getDisplayField(1), 1);
    view->release();
    controller->release();
}

} // namespace
