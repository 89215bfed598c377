// The extensible view: the extension made from its template on each side, within the view or
// growing it; the bound value both ways with the controller told; the divider, its minimums, its
// reset to the default size and the separator value; the remembered rectangles across retract and
// extend; the state stored in window layouts, read back as outside data; and in an open window
// the divider moved by the user moving each part once, however soon the separator value tells.
#include "sequencer/ui/layout/uextensibleview.h"

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/layout/uexpandview.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/views/useparatorview.h"
#include "tests/support/ui/installedskin.h"
#include "tests/support/ui/skincontroller.h"
#include "tests/support/ui/uwindowfixture.h"
#include "tests/ui/views/viewfixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Notes the messages the view sends.
class ExtensionController : public SkinTestController {
public:
    // The message id comes first, then a space and the template name if the message carries one,
    // so a single string comparison can check both: "View Added" for the template Low is noted as
    // "View Added Low".
    int32 handleMessage(FMessage* message) override {
        // A message without an id is noted as an empty line, because a std::string must not be
        // built from a null pointer.
        std::string line = message->getID() ? message->getID() : "";
        if (const char8* name = message->getString8(UExtensibleView::kTemplateAttribute))
            line += std::string(" ") + name;
        messages.push_back(line);
        return 0;
    }
    std::vector<std::string> messages;
};

using E = UExtensibleView;

// Holds what each view needs to extend: the update handler, the skin with the templates and a
// controller. A test owns the views and values it makes and releases them itself; the fixture owns
// the other two.
class ExtensibleViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(UpdateHandler::instance(true), nullptr);
        skin = new InstalledSkin("layout/extensibleviews.xml");
        controller = new ExtensionController;
    }
    void TearDown() override {
        // Pending notifications go out first, while the controller and the skin they may lead to
        // are still there.
        deliver();
        controller->release();
        delete skin;
    }
    static void deliver() { UpdateHandler::instance(true)->deliverDeferedChanges(nullptr); }
    // A 200 x 100 view over a base of its size, retracted until its value says otherwise.
    E* make(int32 style, const char8* extension, UValue* value, int32 minTopLeft = -1,
            int32 minBottomRight = -1, int32 separatorSize = 0) {
        // The base starts at 10 x 10, unlike any size the tests expect of it, so finding it at 200
        // x 100 shows that the view laid it out.
        return new E(URect(FRect(0, 0, 200, 100)), value, style,
                     new UView(URect(FRect(0, 0, 10, 10)), u"base"), controller->getController(), extension,
                     minTopLeft, minBottomRight, separatorSize);
    }
    // A missing view gives a rectangle that no expectation uses, so the comparison fails with a
    // readable result instead of the test crashing on null.
    static FRect frame(const UView* view) { return view ? view->getFrameRect().rect : FRect(-1, -1, -1, -1); }

    InstalledSkin* skin = nullptr;
    ExtensionController* controller = nullptr;
};

// One layout case: the style picks the side, the extension is a template name, and the rectangles
// are the expected frames. The base and extension frames are relative to the view's own top left
// corner.
struct Placed {
    const char* what;
    int32 style;
    const char8* extension;
    FRect view;
    FRect base;
    FRect extension_;
};

} // namespace

TEST_F(ExtensibleViewTest, theExtensionTakesItsSideWithinTheViewOrGrowsIt) {
    // The numbers follow from the templates: Low is 30 high and Narrow 60 wide. Within the view
    // the base gives up that space, 100 - 30 = 70 at the bottom. With kResize the view grows
    // instead, 100 + 30 = 130, and the base keeps its 100. For top and left the base also moves
    // over by the extension's size.
    const Placed cases[] = {
        {"bottom", E::kBottom, "Low", FRect(0, 0, 200, 100), FRect(0, 0, 200, 70), FRect(0, 70, 200, 100)},
        {"top", E::kTop, "Low", FRect(0, 0, 200, 100), FRect(0, 30, 200, 100), FRect(0, 0, 200, 30)},
        {"left", E::kLeft, "Narrow", FRect(0, 0, 200, 100), FRect(60, 0, 200, 100), FRect(0, 0, 60, 100)},
        {"right", E::kRight, "Narrow", FRect(0, 0, 200, 100), FRect(0, 0, 140, 100), FRect(140, 0, 200, 100)},
        {"too tall: the base keeps 10", E::kBottom, "Tall", FRect(0, 0, 200, 100), FRect(0, 0, 200, 10),
         FRect(0, 10, 200, 100)},
        {"too tall at the top: the base keeps 10", E::kTop, "Tall", FRect(0, 0, 200, 100),
         FRect(0, 90, 200, 100), FRect(0, 0, 200, 90)},
        {"bottom, growing", E::kBottom | E::kResize, "Low", FRect(0, 0, 200, 130), FRect(0, 0, 200, 100),
         FRect(0, 100, 200, 130)},
        {"top, growing", E::kTop | E::kResize, "Low", FRect(0, 0, 200, 130), FRect(0, 30, 200, 130),
         FRect(0, 0, 200, 30)},
        {"left, growing", E::kLeft | E::kResize, "Narrow", FRect(0, 0, 260, 100), FRect(60, 0, 260, 100),
         FRect(0, 0, 60, 100)},
        {"right, growing", E::kRight | E::kResize, "Narrow", FRect(0, 0, 260, 100), FRect(0, 0, 200, 100),
         FRect(200, 0, 260, 100)},
    };
    for (const Placed& c : cases) {
        auto* value = new UIntValue(0, 1);
        // With immediate notification the view switches inside setValue(), so the checks can
        // follow directly without delivering deferred changes.
        value->setImmediateNotification(true);
        E* view = make(c.style, c.extension, value);
        EXPECT_FALSE(view->isExtended()) << c.what;
        EXPECT_EQ(frame(view->getBaseView()), FRect(0, 0, 200, 100)) << c.what << ": the base fills the view";
        value->setValue(1);
        ASSERT_TRUE(view->isExtended()) << c.what;
        // The view's origin stays at 0, 0 even when it grows for a top or left extension; only its
        // right or bottom edge moves.
        EXPECT_EQ(frame(view), c.view) << c.what;
        EXPECT_EQ(frame(view->getBaseView()), c.base) << c.what;
        EXPECT_EQ(frame(view->getExtensionView()), c.extension_) << c.what;
        int64 defSize = 0;
        EXPECT_TRUE(view->getAddedMembers().getInt(E::kDefSize, defSize)) << c.what;
        // The remembered default is the extent across the split, width for left and right, height
        // for top and bottom. It is the size actually given: 90 for the Tall cases, after the base
        // has kept its 10.
        EXPECT_EQ(defSize,
                  (c.style & (E::kLeft | E::kRight)) ? c.extension_.getWidth() : c.extension_.getHeight())
            << c.what;
        value->setValue(0);
        EXPECT_FALSE(view->isExtended()) << c.what;
        // Retracting takes the extension out of the view rather than hiding it, which leaves the
        // base as the only subview.
        EXPECT_EQ(view->countSubViews(), 1) << c.what;
        EXPECT_EQ(frame(view), FRect(0, 0, 200, 100)) << c.what << ": back to its size";
        EXPECT_EQ(frame(view->getBaseView()), FRect(0, 0, 200, 100)) << c.what;
        view->release();
        value->release();
    }
}

TEST_F(ExtensibleViewTest, inAViewSmallerThanTheBasesReserveTheExtensionIsEmptyNotInverted) {
    // The base wants to keep 10 but the view has only 6, and 6 - 10 = -4 would put the extension's
    // edges in the wrong order. The expected extent is 0 instead, with both edges on the view's
    // border: 0 for left and top, 6 for right and bottom.
    const Placed cases[] = {
        {"left", E::kLeft, "Narrow", FRect(0, 0, 6, 6), FRect(0, 0, 6, 6), FRect(0, 0, 0, 6)},
        {"right", E::kRight, "Narrow", FRect(0, 0, 6, 6), FRect(0, 0, 6, 6), FRect(6, 0, 6, 6)},
        {"top", E::kTop, "Low", FRect(0, 0, 6, 6), FRect(0, 0, 6, 6), FRect(0, 0, 6, 0)},
        {"bottom", E::kBottom, "Low", FRect(0, 0, 6, 6), FRect(0, 0, 6, 6), FRect(0, 6, 6, 6)},
    };
    for (const Placed& c : cases) {
        // Without a value the view extends during construction, so the small frame has to be
        // handled there already.
        auto* view = new E(URect(c.view), nullptr, c.style, new UView(URect(FRect(0, 0, 6, 6)), u"base"),
                           controller->getController(), c.extension, -1, -1, 0);
        ASSERT_TRUE(view->isExtended()) << c.what;
        EXPECT_EQ(frame(view), c.view) << c.what;
        EXPECT_EQ(frame(view->getBaseView()), c.base) << c.what << ": the base keeps what there is";
        EXPECT_EQ(frame(view->getExtensionView()), c.extension_) << c.what;
        view->release();
    }
}

TEST_F(ExtensibleViewTest, theValueSwitchesTheExtensionAndTheControllerIsTold) {
    // This value keeps its deferred notification, which is why a deliver() follows each later
    // change before the view is checked.
    auto* value = new UIntValue(0, 1);
    value->setValue(1);
    E* view = make(E::kBottom | E::kResize, "Low", value);
    EXPECT_TRUE(view->isExtended()) << "the value's state at construction";
    // The view was made already extended, so the given 100 includes the extension. It is not
    // enlarged to 130, as it would be when extending later.
    EXPECT_EQ(frame(view), FRect(0, 0, 200, 100)) << "a resizing view takes its skin size again";
    // Comparing the whole list also shows that extending sent exactly one message.
    EXPECT_EQ(controller->messages, std::vector<std::string>{"View Added Low"});
    // One reference is the test's own, the other the view's.
    EXPECT_EQ(value->getRefCount(), 2);
    value->setValue(0);
    deliver();
    EXPECT_FALSE(view->isExtended());
    EXPECT_EQ(controller->messages.back(), UExpandView::kResetStateMessage)
        << "the extension's state is reset";
    value->setValue(1);
    deliver();
    EXPECT_TRUE(view->isExtended());
    // The value's owner may destroy it while the view still follows it.
    view->notify(value, UValue::kDestroyed);
    EXPECT_EQ(view->getValue(), nullptr);
    EXPECT_EQ(value->getRefCount(), 1) << "the view let go of it";
    value->release();
    view->release();

    E* unbound = make(E::kBottom, "Low", nullptr);
    EXPECT_TRUE(unbound->isExtended()) << "without a value it extends once";
    unbound->release();
    auto* noController = new E(URect(FRect(0, 0, 200, 100)), nullptr, E::kBottom,
                               new UView(URect(FRect(0, 0, 10, 10)), u"base"), nullptr, "Low", -1, -1, 0);
    EXPECT_FALSE(noController->isExtended()) << "no controller: never extends";
    noController->release();
    // Even with a controller and no value to hold it back, the view must cope with a template
    // lookup that yields no view.
    E* missing = make(E::kBottom, "NoSuchTemplate", nullptr);
    EXPECT_FALSE(missing->isExtended()) << "a template that makes nothing leaves it retracted";
    missing->release();
}

TEST_F(ExtensibleViewTest, theDividerLiesBetweenTheOpenPartsAtItsThicknessAndMinimums) {
    // One divider case: the style bits and sizes handed to the view, then the thickness and
    // minimums expected of the divider.
    struct Case {
        int32 style;
        int32 size;
        int32 minTop;
        int32 minBottom;
        int32 thickness; // 0: no divider
        int32 minFirst;
        int32 minSecond;
    };
    // Asked of the divider class instead of written as a number, so the expectation follows a
    // changed default.
    const int32 ownMinimum = USeparatorView::getDefaultMinimumSize();
    // The rows differ in one respect at a time. A size of 7 gives no divider without kSeparator, 3
    // pixels with it, and the full 7 once kFullSeparator is added. In the last row a size of 0 and
    // minimums of -1 fall back to the divider's own defaults.
    const Case cases[] = {
        {0, 7, 12, 20, 0, 0, 0},
        {E::kSeparator, 7, 12, 20, 3, 12, 20} /* thin: 3 pixels whatever the size */,
        {E::kSeparator | E::kFullSeparator, 7, 12, 20, 7, 12, 20},
        {E::kSeparator | E::kFullSeparator, 0, -1, -1, USeparatorView::getDefaultDividerSize(), ownMinimum,
         ownMinimum},
    };
    for (const Case& c : cases) {
        auto* value = new UIntValue(0, 1);
        value->setImmediateNotification(true);
        E* view = make(E::kBottom | E::kResize | c.style, "Low", value, c.minTop, c.minBottom, c.size);
        EXPECT_EQ(view->getSeparator(), nullptr) << "retracted: no divider";
        value->setValue(1);
        USeparatorView* separator = view->getSeparator();
        if (!c.thickness) {
            EXPECT_EQ(separator, nullptr) << c.style;
        } else {
            ASSERT_NE(separator, nullptr) << c.style;
            // The extension is at the bottom, so the panes lie one above the other.
            EXPECT_TRUE(separator->isStacked());
            EXPECT_EQ(separator->getDividerSize(), c.thickness) << c.style;
            // The divider fills the strip between the parts exactly: it starts where the base ends
            // and ends where the extension starts, without gap or overlap.
            EXPECT_EQ(frame(separator).top, frame(view->getBaseView()).bottom) << c.style;
            EXPECT_EQ(frame(separator).bottom, frame(view->getExtensionView()).top) << c.style;
            EXPECT_EQ(separator->getMinFirst(), c.minFirst) << c.style;
            EXPECT_EQ(separator->getMinSecond(), c.minSecond) << c.style;
            EXPECT_EQ(view->getMinTopLeft(), c.minFirst) << c.style << ": -1 takes the divider's own";
        }
        value->setValue(0);
        EXPECT_EQ(view->getSeparator(), nullptr) << "retracting takes the divider away";
        view->release();
        value->release();
    }
}

TEST_F(ExtensibleViewTest, theSeparatorValueFollowsTheExtensionAndACopyHoldsItsOwnReferences) {
    auto* extent = new UIntValue(0, 1000);
    auto* value = new UIntValue(0, 1);
    value->setImmediateNotification(true);
    E* view = make(E::kBottom | E::kResize | E::kSeparator, "Low", value, 5, 5);
    view->setSeparatorValue(extent, false);
    EXPECT_EQ(extent->getRefCount(), 2);
    value->setValue(1);
    // The extent is written while the view extends, so it can be read at once although this value
    // notifies later.
    EXPECT_EQ(extent->getValue(), frame(view->getExtensionView()).getHeight()) << "the extension's height";
    // The copy is a counted object of its own. It takes one more reference to each of the two
    // values, raising both counts from 2 to 3, and gives them back when it is released.
    auto* copy = static_cast<E*>(view->clone());
    EXPECT_EQ(copy->getSeparatorValue(), extent);
    EXPECT_EQ(extent->getRefCount(), 3) << "a copy holds its own reference";
    EXPECT_EQ(value->getRefCount(), 3);
    copy->release();
    view->release();
    EXPECT_EQ(extent->getRefCount(), 1);
    EXPECT_EQ(value->getRefCount(), 1);
    extent->release();
    value->release();
}

TEST_F(ExtensibleViewTest, aResetBringsTheExtensionBackToItsDefaultSizeOnEverySide) {
    struct Case {
        const char* what;
        int32 style;
        const char8* extension;
    };
    const Case cases[] = {
        {"bottom", E::kBottom, "Low"},
        {"top", E::kTop, "Low"},
        {"left", E::kLeft, "Narrow"},
        {"right", E::kRight, "Narrow"},
    };
    for (const Case& c : cases) {
        // With no value the view is extended from the start, so the divider exists right away.
        E* view = make(c.style | E::kSeparator | E::kResetSeparator | E::kFullSeparator, c.extension, nullptr,
                       5, 5);
        USeparatorView* separator = view->getSeparator();
        ASSERT_NE(separator, nullptr) << c.what;
        EXPECT_TRUE(separator->getStyle() & USeparatorView::kDoubleClickResets) << c.what;
        const bool sideBySide = c.style & (E::kLeft | E::kRight);
        // Measures across the split, the one direction in which the divider changes the extension.
        auto extentOf = [&](const UView* extension) {
            const FRect r = frame(extension);
            return sideBySide ? r.getWidth() : r.getHeight();
        };
        int64 defSize = 0;
        ASSERT_TRUE(view->getAddedMembers().getInt(E::kDefSize, defSize)) << c.what;
        EXPECT_EQ(defSize, extentOf(view->getExtensionView())) << c.what << ": the size it was made with";
        // A top or left extension lies before the divider and grows when it moves by +12. A bottom
        // or right one lies after it and needs -12 to grow by the same amount.
        const bool nearSide = c.style & (E::kTop | E::kLeft);
        separator->moveDivider(nearSide ? 12 : -12, false);
        EXPECT_EQ(extentOf(view->getExtensionView()), defSize + 12) << c.what << ": dragged larger";
        FMessage reset(USeparatorView::kResetPositionMessage);
        // The view finds out which divider asks from this attribute; the message without it, sent
        // below, is left unhandled.
        reset.setObject(USeparatorView::kSeparatorAttribute, separator, 0);
        // A result of 1 says the view did the reset itself, and 0 leaves it to the divider.
        EXPECT_EQ(view->handleMessage(&reset), 1) << c.what;
        EXPECT_EQ(extentOf(view->getExtensionView()), defSize) << c.what;
        FMessage bare(USeparatorView::kResetPositionMessage);
        EXPECT_EQ(view->handleMessage(&bare), 0) << c.what << ": without a divider the divider resets itself";
        view->release();
    }
}

TEST_F(ExtensibleViewTest, aRememberingViewKeepsTheDividerAcrossRetractAndExtend) {
    auto* value = new UIntValue(0, 1);
    value->setImmediateNotification(true);
    value->setValue(1);
    E* view =
        make(E::kLeft | E::kSeparator | E::kFullSeparator | E::kRememberExtension, "Narrow", value, 5, 5);
    ASSERT_TRUE(view->isExtended());
    EXPECT_TRUE(view->getFlags() & UView::kPersistent) << "kept with window layouts";
    view->getSeparator()->moveDivider(20, false);
    // After a move of 20 the width is 75, so it was 55 when made: 5 less than the 60 this template
    // gets without a divider, which needs room too.
    EXPECT_EQ(frame(view->getExtensionView()), FRect(0, 0, 75, 100));
    // Both frames are copied before retracting, because the extension view they come from is
    // removed then.
    const FRect base = frame(view->getBaseView());
    const FRect extension = frame(view->getExtensionView());
    value->setValue(0);
    value->setValue(1);
    ASSERT_TRUE(view->isExtended());
    EXPECT_EQ(frame(view->getBaseView()), base);
    EXPECT_EQ(frame(view->getExtensionView()), extension);
    view->release();
    value->release();
}

TEST_F(ExtensibleViewTest, theSeparatorValueSetOutsideAWindowPlacesTheNextExtension) {
    auto* extent = new UIntValue(0, 1000);
    auto* value = new UIntValue(0, 1);
    value->setImmediateNotification(true);
    E* view = make(E::kBottom | E::kRememberExtension, "Low", value);
    view->setSeparatorValue(extent, false);
    // The value stands in for a remembered size here. The next extension is 45 high instead of the
    // template's 30, so its top lies at 100 - 45 = 55.
    extent->setValue(45);
    deliver();
    EXPECT_FALSE(view->isExtended()) << "nothing changes on screen";
    value->setValue(1);
    EXPECT_EQ(frame(view->getExtensionView()), FRect(0, 55, 200, 100));
    EXPECT_EQ(frame(view->getBaseView()), FRect(0, 0, 200, 55));
    view->release();
    value->release();
    extent->release();
}

TEST_F(ExtensibleViewTest, theStoredStateComesBackAndForgedEntriesAreSkipped) {
    auto* value = new UIntValue(0, 1);
    value->setImmediateNotification(true);
    value->setValue(1);
    const int32 style = E::kBottom | E::kSeparator | E::kFullSeparator | E::kRememberExtension;
    E* view = make(style, "Low", value, 5, 5);
    // Moving the divider away from its default place matters: otherwise a freshly made view would
    // match the stored frames without restoring anything.
    view->getSeparator()->moveDivider(-25, false);
    FAttributes stored;
    ASSERT_TRUE(view->storeAttributes(stored));
    const FRect base = frame(view->getBaseView());
    const FRect extension = frame(view->getExtensionView());
    const FRect divider = frame(view->getSeparator());
    view->release();

    E* again = make(style, "Low", value, 5, 5);
    ASSERT_TRUE(again->restoreAttributes(stored));
    EXPECT_EQ(frame(again->getBaseView()), base);
    EXPECT_EQ(frame(again->getExtensionView()), extension);
    EXPECT_EQ(frame(again->getSeparator()), divider) << "the divider takes the strip between them";
    again->release();

    // One damaged entry, written over the valid one under the same key. A non-null object is
    // stored as it is; with null the number is stored.
    struct Forged {
        const char* what;
        const char8* key;
        CmObject* object; // null: an integer
        int64 number;
    };
    // The last number is shifted as int64 because it lies beyond the int32 range, so a reader that
    // merely cut it down to 32 bits would lose it.
    const Forged forged[] = {
        {"an inverted rectangle", E::kExtBaseViewRect, new URect(FRect(50, 50, 10, 10)), 0},
        {"an oversized rectangle", E::kExtendedViewRect, new URect(FRect(0, 0, 1 << 30, 10)), 0},
        {"no rectangle at all", E::kExtendedViewRect, new FAttributes, 0},
        {"a negative default size", E::kDefSize, nullptr, -5},
        {"a huge default size", E::kDefSize, nullptr, int64(1) << 40},
    };
    for (const Forged& f : forged) {
        FAttributes outer;
        auto* members = new FAttributes;
        // The starting entries are sound and fill the 200 x 100 view, 60 above 40, so a rejection
        // can only come from the entry replaced next.
        members->setObject(E::kExtBaseViewRect, new URect(FRect(0, 0, 200, 60)), true);
        members->setObject(E::kExtendedViewRect, new URect(FRect(0, 60, 200, 100)), true);
        members->setInt(E::kDefSize, 30);
        if (f.object)
            members->setObject(f.key, f.object, true);
        else
            members->setInt(f.key, f.number);
        members->setInt("Unknown", 7);
        outer.setObject(E::kAddedMembers, members, true);
        E* target = make(style, "Low", value, 5, 5);
        const FRect before = frame(target->getExtensionView());
        // Bad entries do not make the restore fail as a whole; they are left out and the call
        // still succeeds.
        ASSERT_TRUE(target->restoreAttributes(outer)) << f.what;
        EXPECT_FALSE(target->getAddedMembers().contains("Unknown")) << f.what;
        if (f.object) {
            // One bad rectangle is enough to place neither part, even though the other one is
            // valid, because half a layout would leave the parts overlapping or apart.
            EXPECT_EQ(frame(target->getExtensionView()), before) << f.what << ": nothing placed";
            EXPECT_FALSE(target->getAddedMembers().contains(f.key)) << f.what;
        } else {
            // The view noted a default size of its own when it extended during construction. Its
            // absence here shows that restoring replaces the state instead of merging into it.
            EXPECT_FALSE(target->getAddedMembers().contains(E::kDefSize)) << f.what;
        }
        target->release();
    }
    value->release();
}

TEST_F(ExtensibleViewTest, aCopyHasNoPartsButTheSameStateAndValues) {
    E* view = make(E::kBottom | E::kRememberExtension, "Low", nullptr);
    ASSERT_TRUE(view->isExtended());
    // The copy is a local object, destroyed at the end of the test, so it has no release() call.
    E copy(*view);
    EXPECT_EQ(copy.countSubViews(), 0);
    EXPECT_TRUE(copy.getAddedMembers().contains(E::kDefSize)) << "the state by content";
    EXPECT_EQ(copy.getStyle(), view->getStyle());
    // The copy knows its template and state but has no base to lay out beside an extension, so
    // extend() must leave it retracted.
    copy.extend();
    EXPECT_FALSE(copy.isExtended()) << "without a base nothing extends";
    view->release();
}

TEST_F(ExtensibleViewTest, theExtensionIsBuiltInTheSchemeOfItsWindow) {
    auto* window = new TestWindow(FRect(0, 0, 400, 300));
    ASSERT_TRUE(window->open());
    auto* scheme = new UScheme;
    scheme->setMetric(UScheme::kButtonHeight, 27);
    // The scheme has to be set before the extension is made. The value starts at 0 for the same
    // reason: a view extending in its constructor would not be in any window yet and could not
    // pick up the 27.
    window->setScheme(scheme);
    auto* value = new UIntValue(0, 1);
    value->setImmediateNotification(true);
    E* view = make(E::kBottom, "Button", value);
    ASSERT_TRUE(window->addSubView(view));
    value->setValue(1);
    ASSERT_TRUE(view->isExtended());
    EXPECT_EQ(frame(view->getExtensionView()).getHeight(), 27) << "the window's button height";
    // The view went to the window with addSubView(), so it is not released separately.
    window->release();
    scheme->release();
    value->release();
}

namespace {

// The view in an open window (over fake platform windows), where the divider moves the parts.
class ExtensibleInWindow : public WindowTest {
protected:
    void SetUp() override {
        // The base fixture comes first, since openWindow() relies on what it sets up.
        WindowTest::SetUp();
        skin = new InstalledSkin("layout/extensibleviews.xml");
        extensions = new ExtensionController;
        window = openWindow("w");
    }
    void TearDown() override {
        // The order matters: the window closes, then posted and deferred work runs, and only then
        // do the controller, the skin and the base fixture go. The null check covers a setup that
        // stopped before the window was opened.
        if (window && window->isWindowOpen()) window->close();
        deliverPosted();
        UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
        extensions->release();
        delete skin;
        WindowTest::TearDown();
    }
    InstalledSkin* skin = nullptr;
    ExtensionController* extensions = nullptr;
    JournalWindow* window = nullptr;
};

} // namespace

TEST_F(ExtensibleInWindow, aDraggedDividerMovesEachPartOnceWhateverTheSeparatorValueTellsAtOnce) {
    // One drag: a side, a template and a signed move. The same -10 enlarges a bottom extension but
    // shrinks a left one, so both directions are covered.
    struct Case {
        const char* what;
        int32 placement;
        const char8* extension;
        int32 delta; // the divider's move, positive right or down
    };
    const Case cases[] = {
        {"bottom, the extension grows", E::kBottom, "Low", -10},
        {"top, the extension grows", E::kTop, "Low", 10},
        {"left, the extension shrinks", E::kLeft, "Narrow", -10},
        {"right, the extension shrinks", E::kRight, "Narrow", 10},
    };
    for (const Case& c : cases) {
        // With immediate notification the separator value reports back in the middle of the
        // divider's move; otherwise it does so in the delivery after it. Both have to end in the
        // same frames.
        for (const bool immediate : {false, true}) {
            auto* extent = new UIntValue(0, 1000);
            extent->setImmediateNotification(immediate);
            auto* view =
                new E(URect(FRect(0, 0, 200, 100)), nullptr, c.placement | E::kSeparator | E::kFullSeparator,
                      new UView(URect(FRect(0, 0, 10, 10)), u"base"), extensions->getController(),
                      c.extension, 5, 5, 0);
            // Bound before the window shows it, as the skin binds it.
            view->setSeparatorValue(extent, false);
            window->addSubView(view);
            USeparatorView* separator = view->getSeparator();
            ASSERT_NE(separator, nullptr) << c.what;
            // These are copies of the frames before the move; the expected frames are worked out
            // from them.
            const FRect base = view->getBaseView()->getFrameRect().rect;
            const FRect extension = view->getExtensionView()->getFrameRect().rect;
            const FRect divider = separator->getFrameRect().rect;
            separator->moveDivider(c.delta, true);
            UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
            const bool stacked = (c.placement & (E::kTop | E::kBottom)) != 0;
            // Moves only the chosen edges, along the split. For the bottom case with -10 the
            // base's bottom edge and the extension's top edge both go up by 10. A part moved a
            // second time by the value's notification would be off by another 10 and fail.
            const auto shifted = [&](FRect r, bool nearEdge, bool farEdge) {
                if (nearEdge) (stacked ? r.top : r.left) += c.delta;
                if (farEdge) (stacked ? r.bottom : r.right) += c.delta;
                return r;
            };
            // The extension is the first pane at the top or left, which decides whether its far or
            // its near edge touches the divider.
            const bool extensionFirst = (c.placement & (E::kTop | E::kLeft)) != 0;
            const std::string what = std::string(c.what) + (immediate ? ", told at once" : ", told later");
            EXPECT_EQ(separator->getFrameRect().rect, shifted(divider, true, true)) << what;
            // The first pane's far edge and the second pane's near edge move with the divider.
            EXPECT_EQ(view->getBaseView()->getFrameRect().rect,
                      shifted(base, extensionFirst, !extensionFirst))
                << what;
            EXPECT_EQ(view->getExtensionView()->getFrameRect().rect,
                      shifted(extension, !extensionFirst, extensionFirst))
                << what;
            const FRect& now = view->getExtensionView()->getFrameRect().rect;
            // The separator value must agree with the extension's final extent, not with one from
            // halfway through the move.
            EXPECT_EQ(extent->getValue(), stacked ? now.getHeight() : now.getWidth()) << what;
            // The window is emptied and pending changes are delivered before the next round, so no
            // view or notification from this case reaches the next one.
            window->removeAllSubViews();
            UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
            extent->release();
        }
    }
}
