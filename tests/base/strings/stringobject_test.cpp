/*
 * Checks that one string object serves two text interfaces and the FObject base on a single
 * reference count, and that it can receive text from other code. Each successful interface query
 * adds a reference that the test has to give back, so the order of the releases is part of what is
 * checked. The other tests cover type names and the object's use as a target for the class factory
 * and for copyToResult.
 */
#include "sequencer/base/strings/stringobject.h"

#include "sequencer/base/objects/metaclass.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

TEST(StringObject, answersBothTextInterfacesOnOneCount) {
    auto* object = new StringObject;
    IStringResult* result = nullptr;
    ASSERT_EQ(object->queryInterface(IStringResult::iid, reinterpret_cast<void**>(&result)), kResultOk);
    IString* string = nullptr;
    ASSERT_EQ(result->queryInterface(IString::iid, reinterpret_cast<void**>(&string)), kResultOk);
    // One reference comes from new and one from each of the two queries.
    EXPECT_EQ(object->getRefCount(), 3);
    FObject* self = nullptr;
    ASSERT_EQ(string->queryInterface(FObject::iid, reinterpret_cast<void**>(&self)), kResultOk);
    EXPECT_EQ(self, static_cast<FObject*>(object));
    self->release();
    void* other = reinterpret_cast<void*>(1);
    EXPECT_EQ(object->queryInterface(IDependent::iid, &other), kResultOk);
    // Gives back the reference taken by the IDependent query, which leaves three for the final
    // releases to count down to zero.
    object->release();

    result->setText("narrow");
    EXPECT_FALSE(string->isWideString());
    EXPECT_EQ(std::u16string(string->getText16()), u"narrow");
    // Asking for the 16 bit text converted the stored string itself, so it stays wide afterwards.
    EXPECT_TRUE(string->isWideString());
    string->setText16(u"\u00E9");
    EXPECT_STREQ(string->getText8(), "\xE9");
    void* buffer = std::malloc(4);
    std::memcpy(buffer, "abc", 4);
    // The test does not free the buffer, because take hands it over to the string. Its four bytes
    // are three characters and the terminator, hence length 3.
    string->take(buffer, false);
    EXPECT_EQ(object->length(), 3);

    string->release();
    EXPECT_EQ(result->release(), 1u);
    EXPECT_EQ(object->release(), 0u);
}

TEST(StringObject, testsItsTypeByName) {
    StringObject* object = new StringObject(u"x");
    EXPECT_STREQ(object->getClassName(), "StringObject");
    EXPECT_TRUE(object->isA("StringObject"));
    // isA compares with the object's own class, while isTypeOf below also finds a base class.
    EXPECT_FALSE(object->isA("FObject"));
    EXPECT_TRUE(object->isTypeOf("FObject", true));
    EXPECT_FALSE(object->isTypeOf("CmObject", true));
    object->release();
}

TEST(StringObject, receivesTheClassNameFromTheFactory) {
    ClassFactory* factory = ClassFactory::instance();
    ASSERT_NE(factory, nullptr);
    FUnknown* made = factory->createInstance("CmObject");
    ASSERT_NE(made, nullptr);
    StringObject name;
    EXPECT_TRUE(factory->getClassName(made, name, false));
    EXPECT_EQ(name.compare(ConstString("CmObject")), 0);
    made->release();
}

TEST(StringObject, isTheReceiverOfCopyToResult) {
    StringObject* object = new StringObject;
    ConstString(u"\u4E00").copyToResult(static_cast<IStringResult*>(object));
    EXPECT_TRUE(object->isWide()); // reached through IString, so nothing was lost
    EXPECT_EQ(object->getChar16(0), u'\u4E00');
    EXPECT_EQ(object->getRefCount(), 1);
    object->release();
}

} // namespace
