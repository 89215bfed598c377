// The set-timecode dialog with its time control: the "Start Position" field shows the project's
// start plus the cursor in the project's frame rate, and what is typed there becomes the start
// that makes the cursor show the typed timecode.
#include "sequencer/app/project/psettimecodedialog.h"

#include "sequencer/app/project/parrangement.h"
#include "sequencer/app/project/parrangesetup.h"
#include "sequencer/editors/time/ttimecontrol.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "sequencer/model/time/values/ttimevalue.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "tests/app/parrangementfakesystem.h"

#include <gtest/gtest.h>

namespace {

class SetTimecodeTest : public FakeSystemDocumentTest {
protected:
    void TearDown() override {
        // The faces measured go with the test, as at shut-down.
        TTimeControl::releaseGlyphCache();
        UFontFaceCache::clear();
        FakeSystemDocumentTest::TearDown();
    }
};

TEST_F(SetTimecodeTest, theStartPositionFieldTakesTheTimecodeTheCursorShallShow) {
    ASSERT_TRUE(TTimeControl::registerSkinClass());
    setup().start = TTime(gSecondsDomain, 0.0);
    setup().frameType = TTimeDomain::kFrames25;
    system.position = 10.0;
    auto* dialog = new PArrangeSetTimecodeDialog(document);
    CmArray found;
    dialog->collectSubViewsOfClass("TTimeControl", found, true);
    ASSERT_EQ(found.count(), 1);
    auto* field = static_cast<TTimeControl*>(found.at(0));
    EXPECT_EQ(field->getValue(), dialog->getTimeValue());
    EXPECT_EQ(std::u16string(field->getName().text16()), u"Start Position");
    EXPECT_TRUE(field->getStyle() & TTimeControl::kBorder);
    EXPECT_EQ(field->getClientWidth(), PArrangeSetTimecodeDialog::kStartPositionWidth);
    // The caption "Start Position" stands right of the text area, inside the control.
    EXPECT_TRUE(field->hasCaption());
    EXPECT_GE(field->getFrameRect().rect.getWidth(),
              field->getClientRect().rect.right + field->getCaptionWidth());
    // 25 fps timecode: 0:00:10:00 (start 0 plus the cursor at 10 s).
    EXPECT_EQ(field->getTimeFields().getType(), TTimeDomain::kFrames25);
    EXPECT_EQ(field->getTimeFields().getDisplayField(3), 10);

    // The user types 1 hour: editing starts at the minutes; Left to the hours, 01, Return.
    field->onFocusGained();
    for (const UKeyCode& k : {UKeyCode(0, UKeyCode::kLeft, 0), UKeyCode(u'0', 0, 0), UKeyCode(u'1', 0, 0),
                              UKeyCode(0, UKeyCode::kReturn, 0)})
        field->onKeyDown(k);
    EXPECT_DOUBLE_EQ(dialog->getTimeValue()->getSeconds(), 3610.0);
    dialog->findButtonValue(PArrangeSetTimecodeDialog::kOkTag)->plugSetValueEdited(1);
    // The start moves so that the cursor (10 s) shows 1:00:10:00.
    EXPECT_DOUBLE_EQ(setup().start.convertTo(gSecondsDomain), 3600.0);
    EXPECT_TRUE(document->isModified());
    dialog->release();
}

} // namespace
