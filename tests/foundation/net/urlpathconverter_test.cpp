// Native paths become "file" URLs and back, through the converter and its interface.
#include "sequencer/foundation/net/urlpathconverter.h"

#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/net/furl.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Takes each path to a URL and back, and compares the result with the path it began with, so an
// escape that is written but not undone fails the last check.
TEST(UrlPathConverter, convertsBothWays) {
    UrlPathConverter converter;
    struct Case {
        const char16* native;
        const char* file; // of the URL
    };
    // Backslashes become slashes, and a space becomes %20. A percent sign in a file name is
    // escaped itself: "b%41" turns into "b%2541", so the way back gives "b%41" and not "bA". The
    // letter U+00E9 is written as its two UTF-8 bytes, %c3%a9.
    const Case cases[] = {
        {u"\\tmp\\dir\\a.wav", "/tmp/dir/a.wav"},
        {u"\\tmp\\a b%41.wav", "/tmp/a%20b%2541.wav"},
        {u"\\tmp\\\xE9t\xE9", "/tmp/%c3%a9t%c3%a9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        FNPath path(c.native, FPath::kFile);
        FUnknown* source = static_cast<FObject*>(&path);
        for (const char8* target : {"FUrl", "FPath", "CmObject"})
            EXPECT_EQ(converter.canConvert(source, target), kResultOk);
        // More general class names are accepted as targets, but not the source's own class: a path
        // does not convert to FNPath, nor a URL to FUrl.
        EXPECT_EQ(converter.canConvert(source, "FNPath"), kResultFalse);
        FUnknown* converted = converter.convert(source, "FUrl");
        CmObject* object = castToCmObject(converted);
        ASSERT_NE(object, nullptr);
        ASSERT_TRUE(object->isTypeOf("FUrl"));
        auto* url = static_cast<FUrl*>(object);
        EXPECT_EQ(utf8(url->getProtocol()), "file");
        EXPECT_EQ(utf8(url->getFile()), c.file);

        for (const char8* target : {"FNPath", "FPath", "CmObject"})
            EXPECT_EQ(converter.canConvert(converted, target), kResultOk);
        EXPECT_EQ(converter.canConvert(converted, "FUrl"), kResultFalse);
        CmObject* back = castToCmObject(converter.convert(converted, "FNPath"));
        ASSERT_NE(back, nullptr);
        ASSERT_TRUE(back->isTypeOf("FNPath"));
        EXPECT_TRUE(back->isEqual(&path));
        // Each successful convert hands the caller a reference, so both results are released,
        // while the path itself lives on the stack.
        back->release();
        url->release();
    }
}

// Each text fails for its own reason: another protocol, a foreign host, an escape that decodes to
// a NUL, and "rel" standing where the host belongs. canConvert and convert must agree on all of
// them.
TEST(UrlPathConverter, refusesWhatNamesNoLocalPath) {
    UrlPathConverter converter;
    for (const char16* text : {u"http://h/x", u"file://otherhost/x", u"file:///tmp/a%00b", u"file://rel/x"}) {
        FUrl url(text);
        FUnknown* source = static_cast<FObject*>(&url);
        EXPECT_EQ(converter.canConvert(source, "FNPath"), kResultFalse);
        EXPECT_EQ(converter.convert(source, "FNPath"), nullptr);
    }
    EXPECT_EQ(converter.canConvert(nullptr, "FUrl"), kResultFalse);
}

// Registration happens once per process, so this case runs in a freshly started child: a second
// pass of the test program (or an earlier case that registered) would find it done already.
TEST(UrlPathConverter, registrationWaitsOnceForTheRegistry) {
    // In this style the child runs the test program anew instead of continuing from a fork, so
    // nothing registered earlier in this process carries over.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The list is emptied first, so the count of 1 can only come from the two registrations. The
    // child reports through its exit code, 0 for success and 1 for failure.
    EXPECT_EXIT(
        {
            ObjectConverter::takePendingConverters(nullptr, nullptr);
            registerUrlPathConverter();
            registerUrlPathConverter();
            bool ok = ObjectConverter::countPendingConverters() == 1;
            IObjectConverter* taken = nullptr;
            ObjectConverter::takePendingConverters(
                [](void* context, IObjectConverter* converter) {
                    *static_cast<IObjectConverter**>(context) = converter;
                },
                &taken);
            ok = ok && taken && ObjectConverter::countPendingConverters() == 0;
            void* query = nullptr;
            ok = ok && taken->queryInterface(IObjectConverter::iid, &query) == kResultOk && query == taken;
            if (taken) {
                // A successful query added a second reference, so it is given back separately from
                // the one that came with taking the converter.
                if (query) taken->release();
                taken->release();
            }
            exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// The program's start-up leaves the converter waiting for the registry without anyone asking.
TEST(UrlPathConverter, theStartUpLeavesTheConverterWaitingForTheRegistry) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Emptying the list before the start-up procedures run ensures that whatever is found
    // afterwards was put there by them.
    EXPECT_EXIT(
        {
            ObjectConverter::takePendingConverters(nullptr, nullptr);
            runInitProcedures(50);
            bool found = false;
            ObjectConverter::takePendingConverters(
                [](void* context, IObjectConverter* converter) {
                    CmObject* object = castToCmObject(converter);
                    // Other converters may be waiting as well, so the flag is only ever set and
                    // their order does not matter. Each one is released, whether it matches or
                    // not, because taking it passes its reference to the callback.
                    if (object && object->isTypeOf("UrlPathConverter")) *static_cast<bool*>(context) = true;
                    converter->release();
                },
                &found);
            exit(found ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
