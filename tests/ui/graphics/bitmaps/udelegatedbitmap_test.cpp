/*
 * Checks the bitmaps that draw through another one: the plain delegating bitmap, the skin bitmap
 * that finds its delegate by name, and the animated bitmap that asks a hook first. The fixture
 * sets up a global UIWizard with a fresh description for each test. A test changes the skin by
 * installing a new description, adding bitmaps to it and then calling notifySkinListeners, in that
 * order. What a bitmap shows is read from one pixel of a small target, and reference counts tell
 * who holds a delegate.
 */
#include "sequencer/ui/graphics/bitmaps/udelegatedbitmap.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/graphics/bitmaps/udynamicbitmap.h"
#include "sequencer/ui/graphics/drawing/uoffscreen.h"
#include "sequencer/ui/skin/uibitmapelement.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/win/urect.h"
#include "tests/ui/graphics/gdiplusbitmapfixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace {

// The three colours are opaque, so none can be mistaken for the 0 of a target on which nothing was
// drawn.
constexpr uint32 kDelegatedRed = 0xFFFF0000u;
constexpr uint32 kDelegatedGreen = 0xFF00FF00u;
constexpr uint32 kDelegatedBlue = 0xFF0000FFu;

const URect kWhole(FRect(0, 0, 2, 2));

// A fresh skin loader for each test, holding a description with the bitmaps the test adds.
class SkinBitmapTest : public GdiPlusBitmapTest {
protected:
    void SetUp() override {
        GdiPlusBitmapTest::SetUp();
        // The wizard has to be in place before installSkin, which reaches it through current().
        UIWizard::setInstance(new UIWizard);
        installSkin();
    }
    void TearDown() override {
        // The wizard goes first, because its description holds bitmaps that belong to the back end
        // the base class ends.
        UIWizard::destroyInstance();
        GdiPlusBitmapTest::TearDown();
    }

    // A new current description; its bitmap resources come from addBitmap.
    void installSkin() {
        auto* description = new UIDescription;
        UIWizard::current()->setDescription(description);
        // The wizard keeps its own reference, so the one from new is given back here.
        description->release();
    }
    void addBitmap(const char16* name, UBitmap* bitmap) {
        // The element is handed to the resources without a release, unlike the bitmap, whose
        // caller still owns a reference and releases it. A null bitmap is allowed and makes a name
        // without an image.
        auto* element = new UIBitmapElement(name, u"knob.png");
        element->setBitmap(bitmap);
        UIWizard::current()->getDescription()->getResources().addChild(element);
    }
    // Draws bitmap into a 2 x 2 bitmap of transparent black and answers its first pixel.
    static uint32 drawn(UBitmap* bitmap) {
        // The answer of draw is ignored on purpose: a result of 0 means that no pixel arrived,
        // whatever the bitmap claimed.
        UBitmap* target = makeFilledBitmap(2, 2, 0);
        {
            UOffscreen offscreen(target, nullptr);
            bitmap->draw(&offscreen, kWhole, kWhole, 0);
        }
        const uint32 pixel = pixelAt(target, 0, 0);
        target->release();
        return pixel;
    }
};

// Paints nothing itself. When it answers true the target therefore stays at 0, which shows that
// the delegate was not drawn after it.
class CountingHook : public UBitmapDrawHook {
public:
    explicit CountingHook(bool answer) : answer(answer) {}
    bool drawAnimatedBitmap(UDrawDevice*, const URect&, const URect&) override {
        calls++;
        return answer;
    }
    bool answer;
    int32 calls = 0;
};

} // namespace

TEST(UDelegatedBitmap, typeTestsAnswerTheNamesOtherCodeAsksFor) {
    struct Case {
        // Bitmaps are reference counted, so the pointer's deleter calls release instead of delete.
        std::unique_ptr<UBitmap, void (*)(UBitmap*)> bitmap;
        const char8* className;
        std::string accepted;
        std::string refused;
    };
    const auto release = [](UBitmap* b) { b->release(); };
    // This test runs without the fixture and sets its own wizard, which the skin bitmap in the
    // table needs to look up its name.
    UIWizard::setInstance(new UIWizard);
    Case cases[] = {
        {{new UDelegatedBitmap, release},
         "UDelegatedBitmap",
         "UDelegatedBitmap UBitmap CmObject FObject",
         "UDynamicBitmap"},
        {{new USkinBitmap("x"), release},
         "USkinBitmap",
         "USkinBitmap UDelegatedBitmap UBitmap CmObject FObject",
         "UAnimatedBitmap"},
        {{new UAnimatedBitmap, release},
         "UAnimatedBitmap",
         "UAnimatedBitmap UBitmap CmObject FObject",
         "UDelegatedBitmap"},
        {{new UDynamicBitmap, release},
         "UDynamicBitmap",
         "UDynamicBitmap UDelegatedBitmap UBitmap CmObject FObject",
         "UAnimatedBitmap"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.className);
        EXPECT_STREQ(c.bitmap->getClassName(), c.className);
        EXPECT_TRUE(c.bitmap->isA(c.className));
        // isA compares with the object's own class only, while isTypeOf also accepts the base
        // classes; UBitmap is a base of all four and is refused here.
        EXPECT_FALSE(c.bitmap->isA("UBitmap"));
        std::istringstream accepted(c.accepted);
        for (std::string name; accepted >> name;) EXPECT_TRUE(c.bitmap->isTypeOf(name.c_str())) << name;
        // UAnimatedBitmap refuses "UDelegatedBitmap" although it has a delegate, so code that
        // tests for that name does not find it.
        EXPECT_FALSE(c.bitmap->isTypeOf(c.refused.c_str()));
        // Registered under the class name.
        FUnknown* made = ClassFactory::instance()->createInstance(c.className);
        ASSERT_NE(made, nullptr);
        made->release();
    }
    UIWizard::destroyInstance();
}

TEST_F(SkinBitmapTest, delegatedBitmapForwardsOrActsEmpty) {
    UBitmap* image = makeFilledBitmap(2, 2, kDelegatedRed);
    // Half of 255 is about 128, the alpha expected from the forwarded draw. If the forwarding
    // bitmap applied its alpha as well, about 64 would arrive.
    image->setAlpha(0.5);
    UDelegatedBitmap none;
    EXPECT_FALSE(none.isValid());
    EXPECT_EQ(none.getNativeBitmap(), nullptr);
    EXPECT_EQ(none.getWidth(), 0);
    EXPECT_EQ(none.getDepth(), 32);
    EXPECT_EQ(none.getDelegate(), nullptr);
    // Without a delegate the bitmap resolves to itself and not to null.
    EXPECT_EQ(none.resolveBitmap(), &none);
    EXPECT_FALSE(none.draw(nullptr, kWhole, kWhole, 0));
    EXPECT_EQ(none.copyRect(kWhole), nullptr);
    EXPECT_EQ(none.createScaledFromPoint(UPoint(4, 4), 2), nullptr);
    EXPECT_EQ(drawn(&none), 0u);

    auto* forwarding = new UDelegatedBitmap(image);
    // One reference is the test's, the other the forwarding bitmap's.
    EXPECT_EQ(image->getRefCount(), 2);
    EXPECT_EQ(forwarding->getAlpha(), 0.5);
    EXPECT_TRUE(forwarding->isValid());
    EXPECT_EQ(forwarding->getNativeBitmap(), image->getNativeBitmap());
    EXPECT_EQ(forwarding->getWidth(), 2);
    EXPECT_EQ(forwarding->getHeight(), 2);
    EXPECT_EQ(forwarding->getDelegate(), image);
    // The delegate draws with its own alpha.
    EXPECT_NEAR(double(drawn(forwarding) >> 24), 128, 1);
    UBitmap* scaled = forwarding->createScaledFromPoint(UPoint(4, 2), 2);
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(scaled->getWidth(), 4);
    scaled->release();

    auto* copy = static_cast<UDelegatedBitmap*>(forwarding->clone());
    EXPECT_EQ(copy->getDelegate(), image);
    EXPECT_EQ(image->getRefCount(), 3);
    UBitmap* other = makeFilledBitmap(2, 2, kDelegatedBlue);
    // Takes a reference to the new delegate and gives back the old one: image falls from 3 to 2
    // and other rises from 1 to 2. The alpha follows the delegate, from 0.5 to 1.0.
    copy->setDelegate(other);
    EXPECT_EQ(image->getRefCount(), 2);
    EXPECT_EQ(other->getRefCount(), 2);
    EXPECT_EQ(copy->getAlpha(), 1.0);
    copy->release();
    forwarding->release();
    EXPECT_EQ(image->getRefCount(), 1);
    EXPECT_EQ(other->getRefCount(), 1);
    other->release();
    image->release();
}

TEST_F(SkinBitmapTest, skinBitmapFollowsTheSkinAndKeepsItsBitmapWhenTheNameGoes) {
    auto* knob = new USkinBitmap("knob");
    EXPECT_FALSE(knob->isValid());
    EXPECT_EQ(knob->getWidth(), 0);
    EXPECT_EQ(knob->getHeight(), 0);
    EXPECT_EQ(drawn(knob), 0u);

    struct Case {
        const char* step;
        uint32 skinColour; // 0: the skin lacks "knob"; 1: "knob" has no image
        uint32 drawn;
    };
    // The steps build on each other and must stay in this order: the same knob goes through them,
    // and the two steps without a usable image expect the green of the step before them.
    const Case cases[] = {
        {"skin with the name", kDelegatedRed, kDelegatedRed},
        {"another skin with the name", kDelegatedGreen, kDelegatedGreen},
        {"skin without it", 0, kDelegatedGreen},
        {"skin whose bitmap is empty", 1, kDelegatedGreen},
        {"the name again", kDelegatedBlue, kDelegatedBlue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        installSkin();
        UBitmap* image = c.skinColour == 1 ? new UBitmap
                         : c.skinColour    ? makeFilledBitmap(2, 2, c.skinColour)
                                           : nullptr;
        if (image) {
            addBitmap(u"knob", image);
            image->release();
        }
        // Gives every skin a second name without an image, which the knob must not pick up.
        addBitmap(u"other", nullptr);
        UIWizard::current()->notifySkinListeners();
        EXPECT_EQ(drawn(knob), c.drawn);
        // Holds for the steps without an image too. The description that brought the green bitmap
        // is replaced by then, so the knob's own reference keeps it alive.
        EXPECT_EQ(knob->getWidth(), 2);
        EXPECT_EQ(knob->resolveBitmap(), knob->getDelegate());
    }

    // A copy has the name and follows the skin by itself.
    auto* copy = static_cast<USkinBitmap*>(knob->clone());
    EXPECT_EQ(copy->getName(), "knob");
    // The original goes before the skin changes, so the copy can turn from blue to red only by
    // listening itself.
    knob->release();
    installSkin();
    UBitmap* image = makeFilledBitmap(2, 2, kDelegatedRed);
    addBitmap(u"knob", image);
    image->release();
    UIWizard::current()->notifySkinListeners();
    EXPECT_EQ(drawn(copy), kDelegatedRed);
    // A skin bitmap must leave the listeners when it is destroyed, or the notification below would
    // call a deleted object.
    copy->release();
    // Nobody is left to tell.
    UIWizard::current()->notifySkinListeners();
}

TEST_F(SkinBitmapTest, skinBitmapFindsTheNameOfTheLoadedSkinAtOnce) {
    UBitmap* image = makeFilledBitmap(2, 2, kDelegatedBlue);
    addBitmap(u"knob", image);
    image->release();
    // No notification is sent in this test, so the delegate can only come from the lookup in the
    // constructor.
    USkinBitmap knob("knob");
    EXPECT_EQ(knob.getDelegate(), image);
    EXPECT_EQ(drawn(&knob), kDelegatedBlue);
    // A null name is accepted and finds nothing.
    USkinBitmap unnamed(nullptr);
    EXPECT_EQ(unnamed.getDelegate(), nullptr);
}

TEST_F(SkinBitmapTest, animatedBitmapLetsItsHookDrawFirst) {
    struct Case {
        const char* name;
        bool hook;
        bool answer;
        uint32 drawn;
    };
    const Case cases[] = {
        {"without hook", false, false, kDelegatedRed},
        {"hook that draws", true, true, 0},
        {"hook that declines", true, false, kDelegatedRed},
    };
    UBitmap* image = makeFilledBitmap(2, 2, kDelegatedRed);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UAnimatedBitmap animated(image);
        // The hook lives on the stack and is not owned by the bitmap, so it has to exist for as
        // long as draws can reach it.
        CountingHook hook(c.answer);
        if (c.hook) animated.setDrawHook(&hook);
        // With the hook that answers true the pixel is 0: the bitmap takes the draw as done and
        // leaves its image out.
        EXPECT_EQ(drawn(&animated), c.drawn);
        EXPECT_EQ(hook.calls, c.hook ? 1 : 0);
        // A copy points to the same hook.
        auto* copy = static_cast<UAnimatedBitmap*>(animated.clone());
        EXPECT_EQ(copy->getDrawHook(), animated.getDrawHook());
        EXPECT_EQ(copy->getDelegate(), image);
        copy->release();
    }
    // Each animated bitmap and each copy has given its reference back.
    EXPECT_EQ(image->getRefCount(), 1);
    image->release();
}
