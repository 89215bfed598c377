/*
 * Checks when a UOffscreen registers itself with its owner view, what a clone shares with it, and
 * that drawing lands in the target bitmap. A view that logs its registrations shows that an
 * offscreen with both an image and an owner announces itself on construction and takes the entry
 * back on destruction. Inner blocks therefore end the offscreen before the view or the pixels are
 * looked at.
 */
#include "sequencer/ui/graphics/drawing/uoffscreen.h"

#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/views/uview.h"
#include "tests/ui/graphics/gdiplusbitmapfixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A view that writes down every offscreen registration it gets.
class RegisteringView : public UView {
public:
    // Logs the call before passing it on, so the base view still does its own work. Any call with
    // on false empties current, whichever device it names.
    void registerDrawDevice(FObject* device, bool on) override {
        calls.push_back({device, on});
        UView::registerDrawDevice(device, on);
        current = on ? device : nullptr;
    }
    struct Call {
        FObject* device;
        bool on;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
    FObject* current = nullptr;
};

using UOffscreenTest = GdiPlusBitmapTest;

} // namespace

TEST_F(UOffscreenTest, registersWithItsOwnerOnlyWhenItCanDraw) {
    struct Case {
        const char* name;
        bool image;
        bool owner;
        bool registers;
    };
    const Case cases[] = {
        {"image and owner", true, true, true},
        {"no image", false, true, false},
        {"no owner", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A width of 0 gives a bitmap without an image, and an offscreen over it has no back end.
        UBitmap bitmap(UPoint(c.image ? 4 : 0, 4), 0);
        RegisteringView view;
        {
            UOffscreen offscreen(&bitmap, c.owner ? &view : nullptr);
            EXPECT_EQ(offscreen.getBackEnd() != nullptr, c.image);
            EXPECT_EQ(offscreen.isRegistered(), c.registers);
            EXPECT_EQ(offscreen.getTarget(), &bitmap);
            EXPECT_EQ(view.current, c.registers ? &offscreen : nullptr);
            for (const char8* name :
                 {"UOffscreen", "UPhysicalDrawDevice", "UDrawDevice", "CmObject", "FObject"})
                EXPECT_TRUE(offscreen.isTypeOf(name)) << name;
            EXPECT_FALSE(offscreen.isTypeOf("UBitmap"));
            EXPECT_STREQ(offscreen.getClassName(), "UOffscreen");
        }
        // Destroying a registered offscreen clears the entry; others never touch the view.
        EXPECT_EQ(view.current, nullptr);
        // Two calls are one registration and one removal.
        EXPECT_EQ(view.calls.size(), c.registers ? 2u : 0u);
    }
}

// A clone uses the same back end and owner but is not registered. If its end took the entry back,
// the view would lose the original that still draws for it.
TEST_F(UOffscreenTest, cloneSharesTheDeviceButNeverUnregisters) {
    UBitmap bitmap(UPoint(2, 2), 0);
    RegisteringView view;
    {
        UOffscreen offscreen(&bitmap, &view);
        auto* copy = static_cast<UOffscreen*>(offscreen.clone());
        EXPECT_EQ(copy->getBackEnd(), offscreen.getBackEnd());
        EXPECT_EQ(copy->getTarget(), &bitmap);
        EXPECT_EQ(copy->getOwner(), &view);
        EXPECT_FALSE(copy->isRegistered());
        copy->release();
        // The original still draws for the view.
        EXPECT_EQ(view.current, &offscreen);
    }
    EXPECT_EQ(view.current, nullptr);
    EXPECT_EQ(view.calls.size(), 2u);
}

TEST_F(UOffscreenTest, drawsIntoTheTargetsPixels) {
    UBitmap* target = makeFilledBitmap(3, 1, 0);
    {
        UOffscreen offscreen(target, nullptr);
        offscreen.setBrush(UBrush(UColor(0xFF00FF00u)));
        // The target is 3 x 1 and starts as zeros. The fill covers x = 1 and 2, so the first pixel
        // must stay 0.
        offscreen.fillRect(URect(FRect(1, 0, 3, 1)));
    }
    EXPECT_EQ(allPixels(target), (std::vector<uint32>{0, 0xFF00FF00u, 0xFF00FF00u}));
    target->release();
    // An offscreen without a target can be made both ways and simply has no back end.
    UOffscreen none;
    EXPECT_EQ(none.getBackEnd(), nullptr);
    UOffscreen nothing(nullptr, nullptr);
    EXPECT_EQ(nothing.getBackEnd(), nullptr);
}
