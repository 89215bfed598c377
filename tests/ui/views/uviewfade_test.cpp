// A view's change of content faded in: its current picture, taken from the window, laid over it
// and faded out on the animation timer, and nothing but the end of its own animations when it is
// not entirely on show in a window.
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/graphics.h"
#include "sequencer/ui/script/uanimationtimer.h"
#include "sequencer/ui/script/ufadeanimation.h"
#include "sequencer/ui/views/uview.h"
#include "tests/support/ui/animationtest.h"
#include "tests/ui/graphics/gdiplusbitmapfixture.h"
#include "tests/ui/views/viewfixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Alpha is FF in the three colours, so a picture read back holds the very values drawn, and an
// exact comparison tells old content from new.
constexpr uint32 kOldFill = 0xFF2060A0u;
constexpr uint32 kOldChild = 0xFFC02020u;
constexpr uint32 kNewChild = 0xFF10E040u;

// Fills its client area with one colour.
class FadeFilledView : public UView {
public:
    FadeFilledView(const FRect& frame, uint32 fill) : UView(URect(frame), nullptr), fill(fill) {}
    // The fill goes down before the subviews, or it would cover the child. The inner scope ends
    // this view's port before the base class draws the subviews.
    bool drawSubViews(const URect& update) override {
        {
            UDrawPort port(this);
            port.setBrush(UBrush(UColor(fill)));
            port.fillRect(URect(FRect(0, 0, getClientWidth(), getClientHeight())));
        }
        return UView::drawSubViews(update);
    }
    uint32 fill;
};

// The open 200 x 200 window with the "GDI+" back end, and in it a holder at (10, 10) holding a
// blue view at (20, 30) of 80 x 40 whose red subview covers (10, 10, 30, 30): the view lies at
// (30, 40, 110, 80) of the window.
class ViewFadeTest : public ViewTreeTest {
protected:
    // The local reference to the factory is given up after the hand-over while the factory stays
    // in use until TearDown, so setFactory has to keep one of its own. The views belong to the
    // tree once added; the fields only point at them.
    void SetUp() override {
        ViewTreeTest::SetUp();
        Graphics::IFactory* factory = Graphics::createFactory(ConstString("GDI+"));
        ASSERT_NE(factory, nullptr);
        Graphics::setFactory(factory);
        factory->release();
        holder = new FadeFilledView(FRect(10, 10, 190, 190), 0xFF000000u);
        window->addSubView(holder);
        view = new FadeFilledView(FRect(20, 30, 100, 70), kOldFill);
        holder->addSubView(view);
        child = new FadeFilledView(FRect(10, 10, 30, 30), kOldChild);
        view->addSubView(child);
    }
    // Animations go first, while the views they run on still exist. A test may end in the middle
    // of a fade, and a leftover one would upset the animation count of the next test.
    void TearDown() override {
        UAnimationTimer::removeAll();
        Graphics::setFactory(nullptr);
        ViewTreeTest::TearDown();
    }
    // The fade overlay on top of the window's views; null without one.
    UFadeOverlayView* overlay() const {
        // The holder is the window's one subview of its own, so a count of 1 means no overlay. The
        // last index is the topmost view, and the cast yields null when that view is something
        // else.
        const int32 count = window->countSubViews();
        return count > 1 ? dynamic_cast<UFadeOverlayView*>(window->getSubViewAt(count - 1)) : nullptr;
    }
    // The window's picture at (x, y) of the window.
    uint32 shownAt(int32 x, int32 y) const {
        UBitmap* image = window->createImage(true);
        const uint32 pixel = pixelAt(image, x, y);
        if (image) image->release();
        return pixel;
    }

    FadeFilledView* holder = nullptr;
    FadeFilledView* view = nullptr;
    FadeFilledView* child = nullptr;
};

} // namespace

TEST_F(ViewFadeTest, theOldPictureLiesOverTheViewAndFadesOutOnTheTimer) {
    view->fadeOutSnapshot(100);
    UFadeOverlayView* fade = overlay();
    ASSERT_NE(fade, nullptr) << "the overlay goes into the window, above every view";
    EXPECT_EQ(fade->getFrameRect().rect, FRect(30, 40, 110, 80)) << "the view's client area in the window";
    EXPECT_EQ(fade->getToBitmap(), nullptr);
    UBitmap* snapshot = fade->getFromBitmap();
    ASSERT_NE(snapshot, nullptr);
    ASSERT_EQ(snapshot->getWidth(), 80);
    ASSERT_EQ(snapshot->getHeight(), 40);
    struct Pixel {
        int32 x, y;
        uint32 colour;
    };
    // The child covers 10 up to but not including 30 both ways, so (10, 10) and (29, 29) are its
    // corner pixels, while (9, 9) and (30, 30) just outside still show the fill.
    for (const Pixel& p : {Pixel{0, 0, kOldFill}, Pixel{79, 39, kOldFill}, Pixel{9, 9, kOldFill},
                           Pixel{10, 10, kOldChild}, Pixel{29, 29, kOldChild}, Pixel{30, 30, kOldFill}})
        EXPECT_EQ(pixelAt(snapshot, p.x, p.y), p.colour) << p.x << ", " << p.y;
    EXPECT_TRUE(UAnimationTimer::isAnimating(view)) << "the fade belongs to the view";

    // The content changes under the overlay: the old picture shows until the fade has run.
    child->fill = kNewChild;
    struct Tick {
        uint32 at;
        double blend;
    };
    // The first tick sets the start of the fade, whatever its value: 5000 gives 0.0, then (5050 -
    // 5000) / 100 = 0.5, and 5100 gives 1.0.
    for (const Tick& t : {Tick{5000, 0.0}, Tick{5050, 0.5}, Tick{5100, 1.0}}) {
        UAnimationTimer::tick(t.at);
        EXPECT_DOUBLE_EQ(fade->getBlend(), t.blend) << t.at;
        if (t.blend == 0.0) {
            // The child lies at (40, 50, 60, 70) of the window, so (45, 55) is a point inside it,
            // where old and new colour differ.
            EXPECT_EQ(shownAt(45, 55), kOldChild) << "the old picture covers the new one";
        } else if (t.blend == 0.5) {
            const uint32 mixed = shownAt(45, 55);
            EXPECT_NE(mixed, kOldChild) << "half faded";
            EXPECT_NE(mixed, kNewChild) << "half faded";
        }
    }
    // The tick that reaches 1.0 leaves the overlay in place, as the loop still reads its blend;
    // the following tick ends the animation and removes it. The fade pointer is not used from here
    // on.
    UAnimationTimer::tick(5110);
    EXPECT_FALSE(UAnimationTimer::isAnimating(view));
    EXPECT_EQ(overlay(), nullptr) << "the overlay leaves with the fade";
    EXPECT_EQ(window->countSubViews(), 1);
    EXPECT_EQ(shownAt(45, 55), kNewChild);
}

TEST_F(ViewFadeTest, aSecondFadeEndsTheFirstAndPicturesTheContentWithoutItsOverlay) {
    view->fadeOutSnapshot(100);
    child->fill = kNewChild;
    view->fadeOutSnapshot(100);
    EXPECT_EQ(window->countSubViews(), 2) << "one overlay";
    EXPECT_EQ(UAnimationTimer::countAnimations(), 1);
    UFadeOverlayView* fade = overlay();
    ASSERT_NE(fade, nullptr);
    // Pixel (15, 15) of the snapshot is inside the child. Had the first overlay still been there,
    // at the start of its fade, the old colour would be in the new picture.
    EXPECT_EQ(pixelAt(fade->getFromBitmap(), 15, 15), kNewChild) << "taken after the old overlay went";
}

TEST_F(ViewFadeTest, aViewNotEntirelyOnShowInAWindowOnlyEndsItsAnimations) {
    struct Case {
        const char* name;
        // Makes the view given the holder in the window.
        std::function<UView*(UView* holder)> make;
    };
    const Case cases[] = {
        {"clipped on the right by its parent",
         [](UView* holder) {
             auto* v = new FadeFilledView(FRect(150, 10, 200, 40), kOldFill);
             holder->addSubView(v);
             return v;
         }},
        {"clipped at the top by its parent",
         [](UView* holder) {
             auto* v = new FadeFilledView(FRect(10, -5, 40, 20), kOldFill);
             holder->addSubView(v);
             return v;
         }},
        {"in a tree without a window",
         [](UView*) {
             auto* parent = new FadeFilledView(FRect(0, 0, 100, 100), kOldFill);
             auto* v = new FadeFilledView(FRect(10, 10, 30, 30), kOldChild);
             parent->addSubView(v);
             return static_cast<UView*>(v);
         }},
        {"in no tree",
         [](UView*) { return static_cast<UView*>(new FadeFilledView(FRect(0, 0, 30, 30), kOldChild)); }},
    };
    for (const Case& c : cases) {
        UView* target = c.make(holder);
        RecordingAnimationTarget running;
        // No tick is sent, so only the call under test can end this animation. The last argument
        // makes the target the view that the animation belongs to.
        ASSERT_TRUE(animateLinear(&running, 0, 0.0, 1.0, 1000, target));
        const int32 before = window->countSubViews();
        target->fadeOutSnapshot(100);
        EXPECT_FALSE(UAnimationTimer::isAnimating(target)) << c.name;
        EXPECT_EQ(running.refs, 1u) << c.name << ": the animation let go of its target";
        EXPECT_EQ(window->countSubViews(), before) << c.name;
        EXPECT_FALSE(UAnimationTimer::hasAnimations()) << c.name;
        // The two clipped views stay in the window's tree and go with it. The other two have a
        // root of their own, the parent or the view itself, which the test must release to free
        // the tree.
        UView* root = target;
        while (root->getParent()) root = root->getParent();
        if (root != window) root->release();
    }
}
