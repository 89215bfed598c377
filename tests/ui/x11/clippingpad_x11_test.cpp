// A clipping pad in a window on a real X server: it decides when the window shows it and again
// whenever the window's size reaches it through its attachment, so a window made smaller than
// the pad's initial size switches the value to its maximum and back. Skipped without a display.
#include "tests/win/x11/controlwindow.h"
#include "tests/win/x11/typedwindow.h"

#include "sequencer/ui/layout/uclippingpad.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/win/urect.h"

namespace {

class ClippingPadX11 : public seamtest::ControlWindowTest {
protected:
    void addControls() override {
        compact = recordedValue(new UIntValue(0, 1), 1);
        const int32 width = window->getClientWidth();
        const int32 height = window->getClientHeight();
        // The window's client area is the pad's parent; the pad wants all of it.
        pad = new UClippingPad(URect(FRect(0, 0, width, height)), compact, URect(FRect(0, 0, width, height)));
        pad->setAttach(UView::kAttachAll);
        window->addSubView(pad);
    }
    // The window's client area made width x height, and the loop run until the pad followed.
    bool resizeClient(int32 width, int32 height) {
        window->setSize(UPoint(width, height));
        return pump([&] {
            return pad->getFrameRect().rect.getWidth() == width &&
                   pad->getFrameRect().rect.getHeight() == height;
        });
    }

    UValue* compact = nullptr;
    UClippingPad* pad = nullptr;
};

TEST_F(ClippingPadX11, theValueFollowsWhetherTheWindowIsSmallerThanThePadsInitialSize) {
    EXPECT_EQ(compact->getValue(), 0) << "shown at its initial size: not clipped";
    const int32 width = pad->getInitRect().rect.getWidth();
    const int32 height = pad->getInitRect().rect.getHeight();
    struct Step {
        int32 width;
        int32 height;
        int32 expected;
    };
    const Step steps[] = {{width - 1, height, 1},
                          {width, height, 0},
                          {width + 50, height - 1, 1},
                          {width + 50, height + 20, 0},
                          {width - 30, height - 30, 1}};
    for (const Step& step : steps) {
        ASSERT_TRUE(resizeClient(step.width, step.height)) << step.width << " x " << step.height;
        EXPECT_EQ(compact->getValue(), step.expected) << step.width << " x " << step.height;
    }
}

} // namespace
