// The scroll view's least form: its two position values and its scroll interface.
#include "sequencer/ui/window/scroll/uscrollview.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/ui/values/uintvalue.h"
#include "tests/ui/views/viewfixture.h"

#include <gtest/gtest.h>

TEST(UScrollView, answersTheScrollInterfaceThatViewsInsideItFind) {
    auto* scroll = new UScrollView(URect(FRect(0, 0, 100, 80)));
    auto* inner = new UView(URect(FRect(0, 0, 50, 50)), u"inner");
    auto* content = new UView(URect(FRect(0, 0, 20, 20)), u"content");
    inner->addSubView(content);
    scroll->addSubView(inner);
    void* found = nullptr;
    ASSERT_EQ(scroll->queryInterface(IScrollView::iid, &found), kResultOk);
    EXPECT_EQ(found, static_cast<IScrollView*>(scroll));
    static_cast<IScrollView*>(found)->release();
    EXPECT_EQ(content->findParentScrollView(2), scroll);
    EXPECT_EQ(content->findParentScrollView(1), nullptr);
    EXPECT_FALSE(content->makeRectVisible(URect(FRect(0, 0, 5, 5)), 0)) << "nothing scrolls yet";
    EXPECT_EQ(scroll->getRefCount(), 1);
    scroll->release();
    FUnknown* made = ClassFactory::instance()->createInstance("UScrollView");
    ASSERT_NE(made, nullptr);
    made->release();
}

TEST(UScrollView, itsPositionValuesBroadcastTheirChanges) {
    ASSERT_NE(UpdateHandler::instance(true), nullptr);
    UScrollView scroll(URect(FRect(0, 0, 100, 80)));
    UValue* values[] = {scroll.getHScrollValue(), scroll.getVScrollValue()};
    ASSERT_NE(values[0], nullptr);
    ASSERT_NE(values[1], nullptr);
    EXPECT_NE(values[0], values[1]);
    for (UValue* value : values) {
        EXPECT_EQ(value->getValue(), 0);
        ViewChangeRecorder bar;
        value->addDependent(&bar);
        value->setImmediateNotification(true);
        value->setMax(500);
        value->setValue(120);
        EXPECT_FALSE(bar.messages.empty());
        EXPECT_EQ(bar.messages.back(), UValue::kChanged);
        value->removeDependent(&bar);
    }

    auto* shared = new UIntValue(0, 10);
    scroll.setHScrollValue(shared);
    scroll.setVScrollValue(nullptr);
    EXPECT_EQ(scroll.getHScrollValue(), shared);
    EXPECT_EQ(scroll.getVScrollValue(), values[1]) << "null keeps the current value";
    EXPECT_EQ(shared->getRefCount(), 2);
    UScrollView copy(scroll);
    EXPECT_NE(copy.getHScrollValue(), shared) << "a copy scrolls on values of its own";
    EXPECT_EQ(copy.getVScrollValue()->getValue(), 120);
    shared->release();
}
