/*
 * Checks that the class factory makes the file classes by name, with the right class name and
 * parent, and that interface pointers are cast to streams only when the object behind them is one.
 */
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/ffilestream.h"
#include "sequencer/foundation/streams/fstreamcast.h"

#include <gtest/gtest.h>

namespace {

TEST(FileClassRegistration, createsPathsTypesAndFileStreamsByName) {
    struct Case {
        const char* name;
        const char* parent;
    } cases[] = {
        {"FFileType", "CmObject"}, {"FPath", "CmObject"}, {"FNPath", "FPath"}, {"FFileStream", "FStream"}};
    for (const Case& c : cases) {
        FUnknown* made = ClassFactory::instance()->createInstance(c.name);
        ASSERT_NE(made, nullptr) << c.name;
        CmObject* object = castToCmObject(made);
        ASSERT_NE(object, nullptr) << c.name;
        EXPECT_STREQ(object->getClassName(), c.name);
        EXPECT_TRUE(object->isTypeOf(c.parent)) << c.name;
        // createInstance handed over one reference, and the casts in between added none that would
        // need a release of its own.
        object->release();
    }
    // The file system is not registered under this name, so asking for it gives null.
    EXPECT_EQ(ClassFactory::instance()->createInstance("FFileSystem"), nullptr);
}

TEST(FileClassRegistration, castsInterfacePointersToStreamsOnly) {
    FFileStream* stream = new FFileStream(0);
    EXPECT_EQ(castToFStream(static_cast<IPluxStream*>(stream)), stream);
    // Still 1 after the cast: castToFStream lends the pointer, and the caller must not release its
    // result.
    EXPECT_EQ(stream->getRefCount(), 1);
    FNPath* path = new FNPath;
    // The path is a valid object of another class, so the cast has to test the type and not just
    // reinterpret the pointer.
    EXPECT_EQ(castToFStream(static_cast<FObject*>(path)), nullptr);
    EXPECT_EQ(castToFStream(nullptr), nullptr);
    path->release();
    stream->release();
}

} // namespace
