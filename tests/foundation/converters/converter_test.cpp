// The object converter registry: converters asked in registration order (those waiting in the
// pending list join first), a converter that forbids a conversion ends the question whether it
// can be made (a conversion asked for anyway goes on to the next converter), and a path answers
// for itself when no converter turns it into one.
#include "sequencer/foundation/converters/converter.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/converters/iobjectconverter.h"
#include "sequencer/foundation/files/fnpath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Objects only these tests' converters know.
class ConverterTestSource : public CmObject {
public:
    CMOBJECT_CLASS(ConverterTestSource, CmObject)
    ConverterTestSource() = default;
    explicit ConverterTestSource(int32 kind) : kind(kind) {}
    CmObject* clone() const override { return new ConverterTestSource(kind); }
    int32 kind = 0;
};

class ConverterTestTarget : public CmObject {
public:
    CMOBJECT_CLASS(ConverterTestTarget, CmObject)
    ConverterTestTarget() = default;
    explicit ConverterTestTarget(std::string by) : by(std::move(by)) {}
    CmObject* clone() const override { return new ConverterTestTarget(by); }
    std::string by;
};

CMOBJECT_REGISTER(ConverterTestSource, CmObject, 0)
CMOBJECT_REGISTER(ConverterTestTarget, CmObject, 0)

// Converts sources of its kind into targets it names, or forbids their conversion.
class KindConverter : public ObjectConverter {
public:
    KindConverter(int32 kind, std::string name, bool forbids = false)
        : kind(kind), name(std::move(name)), forbids(forbids) {}
    tresult canConvert(FUnknown* object, const char8* className) override {
        auto* source = castToCmObject(object);
        if (!source || !source->isTypeOf("ConverterTestSource")) return kResultFalse;
        const int32 of = static_cast<ConverterTestSource*>(source)->kind;
        if (of == kind && forbids) return kResultFailed;
        return of == kind && std::string(className) == "ConverterTestTarget" ? kResultOk : kResultFalse;
    }
    FUnknown* convert(FUnknown* object, const char8* className) override {
        if (canConvert(object, className) != kResultOk) return nullptr;
        return static_cast<FObject*>(new ConverterTestTarget(name));
    }
    int32 kind;
    std::string name;
    bool forbids;
};

std::string convertedBy(FUnknown* made) {
    auto* object = made ? castToCmObject(made) : nullptr;
    std::string by = object && object->isTypeOf("ConverterTestTarget")
                         ? static_cast<ConverterTestTarget*>(object)->by
                         : std::string("none");
    if (made) made->release();
    return by;
}

// The converters of these tests join the process-wide registry once: two for kind 1 (the first
// registered, through the pending list, wins), one that forbids kind 2 before one that would
// convert it, and one for kind 3.
void registerTestConverters() {
    static const bool once = [] {
        auto* pending = new KindConverter(1, "first");
        ObjectConverter::addPendingConverter(pending);
        pending->release();
        for (auto* converter : {new KindConverter(1, "second"), new KindConverter(2, "forbids", true),
                                new KindConverter(2, "late"), new KindConverter(3, "third")}) {
            Converter::instance().addConverter(converter);
            converter->release();
        }
        return true;
    }();
    (void)once;
}

TEST(ConverterTest, convertersAnswerInRegistrationOrder) {
    registerTestConverters();
    Converter& converters = Converter::instance();
    EXPECT_EQ(ObjectConverter::countPendingConverters(), 0);
    struct Case {
        int32 kind;
        bool can;
        const char8* by;
    } cases[] = {{1, true, "first"}, {2, false, "late"}, {3, true, "third"}, {4, false, "none"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto* source = new ConverterTestSource(c.kind);
        EXPECT_EQ(converters.canConvert(source, "ConverterTestTarget"), c.can);
        EXPECT_EQ(convertedBy(converters.convert(source, "ConverterTestTarget")), c.by);
        EXPECT_FALSE(converters.canConvert(source, "FPath"));
        source->release();
    }
    EXPECT_FALSE(converters.canConvert(nullptr, "ConverterTestTarget"));
    EXPECT_EQ(converters.convert(nullptr, "ConverterTestTarget"), nullptr);
}

TEST(ConverterTest, aPathIsItsOwnPath) {
    registerTestConverters();
    Converter& converters = Converter::instance();
    auto* path = new FNPath(u"/converter/test.wav", FPath::kFile);
    EXPECT_TRUE(converters.canConvertToPath(path));
    FUnknown* made = converters.convertToPath(path);
    EXPECT_EQ(castToCmObject(made), path);
    if (made) made->release();
    auto* other = new ConverterTestSource(1);
    EXPECT_FALSE(converters.canConvertToPath(other));
    EXPECT_EQ(converters.convertToPath(other), nullptr);
    other->release();
    path->release();
}

} // namespace
