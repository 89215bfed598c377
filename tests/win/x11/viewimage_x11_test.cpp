// View images on a real X server: a control that is in no window renders, through the invisible
// render window, into a bitmap equal pixel for pixel to what the server shows for the same control
// in an open window (the antialiased edges of text excepted, which the server's 24-bit back buffer
// rounds its own way). The control draws a fill, a frame, its value as a bar (only an open window
// shows it) and a label's text, so that a wrong origin, clip, window state or font shows.
// A view's change of content fades in on screen: its old picture covers the new content at first
// and has gone when the fade ends.
#include "tests/ui/graphics/gdiplusbitmapfixture.h"
#include "tests/win/x11/x11fixture.h"
#include "tests/win/x11/x11readback.h"

#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/drawing/upen.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/graphics/graphics.h"
#include "sequencer/ui/script/uanimationtimer.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/ui/views/ulabel.h"
#include "sequencer/ui/views/urenderwindow.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/window/iplatformwindow.h"

#include <string>
#include <vector>

namespace {

constexpr uint32 kControlFill = 0xFF2060A0u;
constexpr uint32 kBar = 0xFF10E040u;
constexpr uint32 kFrame = 0xFFF0C000u;

class BarControl : public UControl {
public:
    BarControl(const FRect& frame, UValue* value, const UFont& font)
        : UControl(URect(frame), u"bar", value, 0) {
        auto* label = new ULabel(URect(FRect(4, 14, 60, 30)), u"Gain", ULabel::kLeft | ULabel::kTop, 0);
        label->setTextFont(font);
        addSubView(label);
    }
    bool drawSubViews(const URect& update) override {
        {
            UDrawPort port(this);
            const int32 w = getClientWidth(), h = getClientHeight();
            port.setBrush(UBrush(UColor(kControlFill)));
            port.fillRect(URect(FRect(0, 0, w, h)));
            port.setPen(UPen(UColor(kFrame), 1));
            port.frameRect(URect(FRect(1, 1, w - 1, h - 1)));
            if (isWindowOpen()) {
                port.setBrush(UBrush(UColor(kBar)));
                port.fillRect(URect(FRect(3, 3, 3 + getIntValue(), 10)));
            }
        }
        return UControl::drawSubViews(update);
    }
};

// Fills its client area with one colour.
class FillView : public UView {
public:
    FillView(const FRect& frame, uint32 fill) : UView(URect(frame), nullptr), fill(fill) {}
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

class ImageWindow : public UWindow {
public:
    explicit ImageWindow(const FRect& frame) : UWindow(URect(frame), 0, u"images") {}
    int32 getWindowType() const override { return kPopup; }
    CmObject* clone() const override { return nullptr; }
    bool draw(const URect& update) override {
        ++draws;
        return UWindow::draw(update);
    }
    int32 draws = 0;
};

class ViewImageOnX : public seamtest::X11Test {
protected:
    void TearDown() override {
        if (window) window->close();
        window = nullptr;
        if (scheme) scheme->release();
        // The faces the text was drawn with belong to the back end: they go with it.
        UFontFaceCache::clear();
        Graphics::setFactory(nullptr);
        seamtest::X11Test::TearDown();
    }

    ImageWindow* window = nullptr;
    UScheme* scheme = nullptr;
};

} // namespace

TEST_F(ViewImageOnX, aControlInNoWindowRendersAsTheServerShowsItInAWindow) {
    scheme = new UScheme;
    scheme->initColors();
    scheme->initFonts();
    UFont font = scheme->getFont(UScheme::kMessageFont);
    font.setColor(UColor(0xFFFFFFFFu));
    auto* value = new UIntValue(0, 60);
    value->setValue(37);

    constexpr int32 kLeft = 30, kTop = 12, kWidth = 90, kHeight = 34;
    window = new ImageWindow(FRect(100, 100, 300, 250));
    window->addSubView(new BarControl(FRect(kLeft, kTop, kLeft + kWidth, kTop + kHeight), value, font));
    ASSERT_TRUE(window->open());
    IPlatformWindow* platform = window->getPlatformWindow();
    ASSERT_NE(platform, nullptr);
    const auto hwnd = static_cast<plat::HWnd>(reinterpret_cast<uintptr_t>(platform->getHandle()));
    std::vector<uint32> shown;
    // The first paint may come before the server maps the window; its exposure paints again.
    ASSERT_TRUE(pumpUntil([&] {
        shown = seamtest::readPixels(tester, hwnd, kLeft, kTop, kWidth, kHeight);
        return window->draws > 0 && shown.size() == size_t(kWidth * kHeight) &&
               shown[5 * kWidth + 5] == (kBar & 0xFFFFFFu);
    })) << "the control never showed";

    auto* detached = new BarControl(FRect(0, 0, kWidth, kHeight), value, font);
    UBitmap* image = detached->createImage(true);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->getWidth(), kWidth);
    ASSERT_EQ(image->getHeight(), kHeight);
    std::vector<uint32> rendered = allPixels(image);
    // The server's 24-bit back buffer blends the text's edges with its own rounding: there, and
    // only where the pixel is no colour the control paints, a channel may be off by one.
    const auto painted = [](uint32 pixel) {
        return pixel == (kControlFill & 0xFFFFFFu) || pixel == (kFrame & 0xFFFFFFu) ||
               pixel == (kBar & 0xFFFFFFu);
    };
    int32 text = 0, unequal = 0;
    for (size_t i = 0; i < rendered.size(); ++i) {
        const uint32 mine = rendered[i] & 0xFFFFFFu, server = shown[i];
        if (!painted(mine)) ++text;
        if (mine == server) continue;
        bool near = !painted(mine) && !painted(server);
        for (int32 shift = 0; shift < 24; shift += 8) {
            const int32 a = int32((mine >> shift) & 0xFF), b = int32((server >> shift) & 0xFF);
            if (a - b > 1 || b - a > 1) near = false;
        }
        if (!near) ++unequal;
    }
    EXPECT_GT(text, 20) << "the label's text is in the image";
    EXPECT_EQ(unequal, 0) << seamtest::pixelDifferences(shown, rendered, kWidth).front();
    image->release();
    detached->release();
    value->release();
}

TEST_F(ViewImageOnX, aViewsOldPictureCoversItsNewContentAndFadesOut) {
    constexpr uint32 kOld = 0xC02020u, kNew = 0x10E040u;
    window = new ImageWindow(FRect(100, 100, 300, 250));
    auto* view = new FillView(FRect(20, 20, 120, 80), kControlFill);
    auto* child = new FillView(FRect(10, 10, 40, 40), 0xFF000000u | kOld);
    view->addSubView(child);
    window->addSubView(view);
    ASSERT_TRUE(window->open());
    IPlatformWindow* platform = window->getPlatformWindow();
    ASSERT_NE(platform, nullptr);
    const auto hwnd = static_cast<plat::HWnd>(reinterpret_cast<uintptr_t>(platform->getHandle()));
    // The child's middle in the window.
    const auto childPixel = [&] {
        const std::vector<uint32> pixel = seamtest::readPixels(tester, hwnd, 45, 45, 1, 1);
        return pixel.empty() ? 0u : pixel[0];
    };
    ASSERT_TRUE(pumpUntil([&] { return window->draws > 0 && childPixel() == kOld; }))
        << "the view never showed";

    view->fadeOutSnapshot(2000);
    child->fill = 0xFF000000u | kNew;
    child->invalidate();
    // A tenth into the fade, after the redraws of its first ticks, the old red still prevails.
    const int32 drawn = window->draws;
    pumpUntil([] { return false; }, 200);
    EXPECT_GT(window->draws, drawn);
    const uint32 early = childPixel();
    EXPECT_GT((early >> 16) & 0xFF, (early >> 8) & 0xFF) << std::hex << early;
    EXPECT_EQ(window->countSubViews(), 2) << "the fade overlay";
    EXPECT_TRUE(pumpUntil([&] { return childPixel() == kNew && window->countSubViews() == 1; }, 3000))
        << "the fade ends with the new content shown";
    UAnimationTimer::removeAll();
}
