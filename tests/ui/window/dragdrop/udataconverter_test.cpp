// Data sources and the data converter: what a memory source answers, and which forms a converter
// over it fills in from the forms its source has (objects from files, text and bitmaps; text,
// paths and bitmaps from objects), through the process-wide converter registry and its vetoes.
#include "sequencer/ui/window/dragdrop/udataconverter.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/converters/converter.h"
#include "sequencer/foundation/converters/iobjectconverter.h"
#include "sequencer/foundation/converters/ufilefilter.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/window/dragdrop/memorydatasource.h"
#include "sequencer/ui/window/dragdrop/udragpack.h"
#include "tests/support/scopedenv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Objects only this file's converters know. Kinds: 1 becomes the path "/data/one.wav", 2 the text
// "two", 3 an empty text, 4 is vetoed for text by the first converter although the second would
// make "four", 5 becomes a 2 x 2 bitmap.
class DataTestObject : public CmObject {
public:
    CMOBJECT_CLASS(DataTestObject, CmObject)
    DataTestObject() = default;
    explicit DataTestObject(int32 kind) : kind(kind) {}
    CmObject* clone() const override { return new DataTestObject(kind); }
    // 0 is also what dataKindOf answers for foreign objects, so a default-made object matches no
    // conversion.
    int32 kind = 0;
};

CMOBJECT_REGISTER(DataTestObject, CmObject, 0)

int32 dataKindOf(FUnknown* object) {
    // The class is checked before the static_cast, which checks nothing itself. Any other object
    // yields 0, so the converters can be asked about objects of every class.
    CmObject* known = castToCmObject(object);
    return known && known->isTypeOf("DataTestObject") ? static_cast<DataTestObject*>(known)->kind : 0;
}

// Paths compare by their file name.
bool isPathNamed(FUnknown* object, const char16* name) {
    CmObject* known = castToCmObject(object);
    if (!known || !known->isTypeOf("FPath")) return false;
    return static_cast<FPath*>(known)->getName() == String(name);
}

// Registered twice, once in each mode. The vetoing one makes nothing, since its canConvert has no
// path to kResultOk; the other does the conversions.
class DataTestConverter : public ObjectConverter {
public:
    explicit DataTestConverter(bool vetoes) : vetoes(vetoes) {}
    tresult canConvert(FUnknown* object, const char8* className) override {
        const std::string wanted = className;
        const int32 kind = dataKindOf(object);
        // The two refusals differ: kResultFalse means "not mine, ask the next converter", while
        // kResultFailed ends the question for all of them. Kind 4 as text gets the second, any
        // other pair the first.
        if (vetoes) return kind == 4 && wanted == "CmString" ? kResultFailed : kResultFalse;
        // A path named "picture.bmp" becomes a bitmap.
        if (wanted == "UBitmap" && isPathNamed(object, u"picture.bmp")) return kResultOk;
        if (wanted == "FPath") return kind == 1 ? kResultOk : kResultFalse;
        // The range includes kind 3, whose text is empty: it is convertible, but what comes out is
        // "". That lets a test check that an empty result is passed over.
        if (wanted == "CmString") return kind >= 2 && kind <= 4 ? kResultOk : kResultFalse;
        if (wanted == "UBitmap") return kind == 5 ? kResultOk : kResultFalse;
        return kResultFalse;
    }
    FUnknown* convert(FUnknown* object, const char8* className) override {
        // Asking canConvert first keeps both methods in step: the lines below see only accepted
        // pairs, and the vetoing converter always leaves here with null. A result is new and
        // carries its creation reference to the caller.
        if (canConvert(object, className) != kResultOk) return nullptr;
        const std::string wanted = className;
        if (wanted == "FPath") return static_cast<FObject*>(new FNPath(u"/data/one.wav", FPath::kFile));
        if (wanted == "UBitmap") return static_cast<FObject*>(new UBitmap(UPoint(2, 2), 0));
        const int32 kind = dataKindOf(object);
        return static_cast<FObject*>(new CmString(kind == 2 ? u"two" : kind == 4 ? u"four" : u""));
    }
    bool vetoes;
};

void registerDataTestConverters() {
    // The initializer of a local static runs once in the process, so each test can call this
    // function and the registry still holds a single pair. Nothing here takes the converters out
    // again; they stay for the tests that run later.
    static const bool once = [] {
        // The vetoing converter has to come first. Behind the other one, its kResultFailed for
        // kind 4 would come after a kResultOk, and the veto cases would no longer test anything.
        for (auto* converter : {new DataTestConverter(true), new DataTestConverter(false)}) {
            Converter::instance().addConverter(converter);
            // Gives up the creation reference, which leaves the converter to the registry.
            converter->release();
        }
        return true;
    }();
    (void)once;
}

// A memory source filled by the test; the test's reference is released at the end.
struct FilledSource {
    FilledSource() : source(static_cast<MemoryDataSource*>(MemoryDataSource::create())) {}
    ~FilledSource() { source->release(); }
    // The source takes its own reference in addObject, so the creation reference is dropped here
    // and the source is the only owner. Returning *this lets a test chain the forms it needs.
    FilledSource& object(int32 kind) {
        auto* made = new DataTestObject(kind);
        source->addObject(made);
        made->release();
        return *this;
    }
    FilledSource& text(const char16* value) {
        source->setText(String(value));
        return *this;
    }
    // Unlike object(), this releases nothing: the path's creation reference stays with the source.
    FilledSource& file(const char16* path) {
        source->addFile(new FNPath(path, FPath::kFile));
        return *this;
    }
    MemoryDataSource* source;
};

std::string dataTextOf(IDataSource& data) {
    String text;
    if (!data.getText(text)) return "<none>";
    return std::string(text.text8());
}

TEST(MemoryDataSourceTest, answersItsFormsAndBothIdsWithOneInterface) {
    FilledSource filled;
    MemoryDataSource& data = *filled.source;
    EXPECT_FALSE(data.hasObjects() || data.hasText() || data.hasRichText() || data.hasFiles() ||
                 data.hasBitmap());
    String text(u"kept");
    EXPECT_FALSE(data.getText(text));
    EXPECT_EQ(text, String(u"kept")) << "an empty source leaves the text alone";
    data.setText(String(u""));
    EXPECT_FALSE(data.hasText()) << "empty text is no text";
    filled.object(7).file(u"/data/a.wav");
    EXPECT_EQ(data.objectCount(), 1);
    // Both index 1, just past the end, and -1 must answer null instead of reading outside the
    // list.
    EXPECT_EQ(data.objectAt(1), nullptr);
    EXPECT_EQ(data.objectAt(-1), nullptr);
    EXPECT_TRUE(isPathNamed(data.fileAt(0), u"a.wav"));
    EXPECT_EQ(data.fileAt(1), nullptr);

    void* asSource = nullptr;
    void* asMutable = nullptr;
    ASSERT_EQ(data.queryInterface(IDataSource::iid, &asSource), kResultOk);
    ASSERT_EQ(data.queryInterface(IMutableDataSource::iid, &asMutable), kResultOk);
    // Both pointers are brought to IDataSource before they are compared, because addresses of
    // different base classes in one object may differ. Equal results show that the object has a
    // single IDataSource part.
    EXPECT_EQ(static_cast<IDataSource*>(asSource),
              static_cast<IDataSource*>(static_cast<IMutableDataSource*>(asMutable)));
    // Each successful query added a reference. Without these two releases the source would outlive
    // its FilledSource.
    static_cast<IDataSource*>(asSource)->release();
    static_cast<IMutableDataSource*>(asMutable)->release();
    // The id is random: a version 4 GUID, and no constant id of the program.
    EXPECT_EQ(IDataSource::iid.bytes[7] >> 4, 4);
    EXPECT_FALSE(IDataSource::iid == IMutableDataSource::iid);
}

std::string dataSourceIdText() {
    std::string text;
    // The byte is promoted to int, so it prints as a number and not as a character. The dot keeps
    // neighbours apart: 1 and 23 give "1.23.", 12 and 3 give "12.3.".
    for (uint8 byte : IDataSource::iid.bytes) text += std::to_string(byte) + ".";
    return text;
}

// A second start of the program (the test program run again) makes another id, so a data source
// of one process is never taken for one of another.
TEST(MemoryDataSourceTest, theDataSourceIdIsNewAtEveryStart) {
    // This style starts the test program afresh for the child. A child that was merely forked
    // would inherit the id already made, and both ids would be equal.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The program run again runs this test from its start too: there the parent's id is set.
    std::unique_ptr<ScopedEnv> parent;
    // The child inherits the variable and must leave it alone. If it stored its own id here, it
    // would compare that id with itself and exit with 1.
    if (!std::getenv("SEQ_TEST_PARENT_DATA_SOURCE_ID"))
        parent = std::make_unique<ScopedEnv>("SEQ_TEST_PARENT_DATA_SOURCE_ID", dataSourceIdText());
    // The child exits with 0 only if the variable arrived and its own id differs from it. _Exit
    // ends it at once, without static destructors or exit handlers.
    EXPECT_EXIT(
        {
            const char* first = std::getenv("SEQ_TEST_PARENT_DATA_SOURCE_ID");
            std::_Exit(first && dataSourceIdText() != first ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(MemoryDataSourceTest, aBitmapSetAgainKeepsOneReference) {
    FilledSource filled;
    auto* bitmap = new UBitmap(UPoint(1, 1), 0);
    // The count goes from 1 to 2 here. setBitmap takes one of the two over without adding any,
    // which leaves one for the test and one for the source.
    bitmap->addRef();
    filled.source->setBitmap(bitmap);
    EXPECT_EQ(bitmap->getRefCount(), 2);
    bitmap->addRef();
    // The count is 3 on entry; the source lets go of the reference it held and keeps the one
    // handed in, which gives 2 again. Keeping both would leak the bitmap.
    filled.source->setBitmap(bitmap);
    EXPECT_EQ(bitmap->getRefCount(), 2) << "the caller's reference replaces the source's own";
    bitmap->release();
}

// The flag decides whether a source without objects gets some made from its other forms: the text
// "plain" counts as one object under kConvertAll and as none under kOwnObjectsOnly.
TEST(UDataConverterTest, objectsMadeFromTheOtherFormsFollowTheConversionFlag) {
    registerDataTestConverters();
    struct Case {
        const char* name;
        int32 flag;
        bool hasObjects;
        int32 count;
    } cases[] = {{"text, all forms", UDataConverter::kConvertAll, true, 1},
                 {"text, own objects only", UDataConverter::kOwnObjectsOnly, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilledSource filled;
        filled.text(u"plain");
        UDataConverter converter(filled.source, c.flag);
        EXPECT_EQ(converter.hasObjects(), c.hasObjects);
        EXPECT_EQ(converter.objectCount(), c.count);
        if (c.count == 0) continue;
        // No converter makes a program object of text: the text's own string is the object.
        CmObject* object = castToCmObject(converter.objectAt(0));
        ASSERT_NE(object, nullptr);
        ASSERT_TRUE(object->isTypeOf("CmString"));
        EXPECT_EQ(static_cast<CmString*>(object)->getString(), String(u"plain"));
        EXPECT_EQ(converter.objectAt(1), nullptr);
    }

    // Files, then text, then the bitmap, in that order; the source's own objects win over all.
    FilledSource mixed;
    mixed.file(u"/data/b.wav").text(u"t");
    mixed.source->setBitmap(new UBitmap(UPoint(1, 1), 0));
    UDataConverter all(mixed.source, UDataConverter::kConvertAll);
    ASSERT_EQ(all.objectCount(), 3);
    EXPECT_TRUE(isPathNamed(all.objectAt(0), u"b.wav"));
    EXPECT_TRUE(all.objectAt(1)->isTypeOf("CmString"));
    // Compared by address: the source's own bitmap is handed out as the object, not a copy of it.
    EXPECT_EQ(all.objectAt(2), mixed.source->getBitmap());
    mixed.object(9);
    // A second converter is used so that nothing made for the first one can play a part. One own
    // object is enough to suppress the three made ones: the count falls from 3 to 1.
    UDataConverter own(mixed.source, UDataConverter::kConvertAll);
    EXPECT_EQ(own.objectCount(), 1);
    EXPECT_EQ(dataKindOf(own.objectAt(0)), 9);
}

TEST(UDataConverterTest, textPathsAndBitmapsAreMadeFromObjects) {
    registerDataTestConverters();
    struct Case {
        const char* name;
        std::vector<int32> kinds;
        bool hasText;
        std::string text;
        int32 files;
        bool hasBitmap;
    } cases[] = {
        {"the first non-empty text wins", {7, 3, 2}, true, "two", 0, false},
        {"a veto stops the text", {4}, false, "<none>", 0, false},
        {"an object that is a path", {1, 7}, false, "<none>", 1, false},
        {"an object that makes a bitmap", {5}, false, "<none>", 0, true},
        {"nothing to convert", {7}, false, "<none>", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilledSource filled;
        // For the kinds 7, 3, 2 the text is found on the third try: 7 has no conversion, 3 gives
        // an empty string that is passed over, 2 gives "two".
        for (int32 kind : c.kinds) filled.object(kind);
        // kOwnObjectsOnly holds back only objects made from other forms. The opposite direction,
        // text, paths and bitmaps made from objects, works under it as well.
        UDataConverter converter(filled.source, UDataConverter::kOwnObjectsOnly);
        EXPECT_EQ(converter.hasText(), c.hasText);
        EXPECT_EQ(dataTextOf(converter), c.text);
        EXPECT_EQ(converter.hasFiles(), c.files > 0);
        EXPECT_EQ(converter.fileCount(), c.files);
        if (c.files > 0) {
            EXPECT_TRUE(isPathNamed(converter.fileAt(0), u"one.wav"));
        }
        // The expected count doubles as the first index past the end, which must answer null, also
        // when there are no files.
        EXPECT_EQ(converter.fileAt(c.files), nullptr);
        EXPECT_EQ(converter.hasBitmap(), c.hasBitmap);
        UBitmap* bitmap = converter.getBitmap();
        EXPECT_EQ(bitmap != nullptr, c.hasBitmap);
        EXPECT_EQ(converter.getBitmap(), bitmap) << "made once and kept";
    }

    // A file of the source that makes a bitmap, when no object does.
    FilledSource withFile;
    // The file need not exist: DataTestConverter goes by the name picture.bmp and makes the bitmap
    // without reading anything.
    withFile.file(u"/data/picture.bmp");
    UDataConverter converter(withFile.source, UDataConverter::kOwnObjectsOnly);
    EXPECT_TRUE(converter.hasBitmap());
    EXPECT_NE(converter.getBitmap(), nullptr);
}

TEST(UDataConverterTest, theSourcesOwnFormsPassThroughAndCopiesShareWhatWasMade) {
    registerDataTestConverters();
    FilledSource filled;
    filled.object(2).text(u"own");
    filled.source->setRichText(String(u"{\\rtf1 own}"));
    UDataConverter converter(filled.source, UDataConverter::kConvertAll);
    EXPECT_EQ(dataTextOf(converter), "own") << "the source's text, not the object's";
    EXPECT_TRUE(converter.hasRichText());
    String rich;
    EXPECT_TRUE(converter.getRichText(rich));
    EXPECT_EQ(rich, String(u"{\\rtf1 own}"));

    FilledSource objectsOnly;
    objectsOnly.object(2);
    // Made on the heap because its life ends by release() while the copy goes on.
    auto* first = new UDataConverter(objectsOnly.source, UDataConverter::kConvertAll);
    // The text is asked for before cloning, so that a made string exists for the copy to share.
    EXPECT_EQ(dataTextOf(*first), "two");
    auto* copy = static_cast<UDataConverter*>(first->clone());
    first->release();
    EXPECT_EQ(dataTextOf(*copy), "two") << "the copy keeps the made string after the original is gone";
    EXPECT_EQ(copy->getSource(), objectsOnly.source);
    copy->release();

    // A converter without a source is allowed and answers as an empty one, even under kConvertAll.
    UDataConverter empty(nullptr, UDataConverter::kConvertAll);
    EXPECT_FALSE(empty.hasObjects() || empty.hasText() || empty.hasFiles() || empty.hasBitmap() ||
                 empty.hasRichText());
    EXPECT_EQ(empty.objectCount(), 0);
    EXPECT_EQ(empty.getBitmap(), nullptr);

    void* asSource = nullptr;
    // The converter answers with its own interface, not with that of the source beneath it. The
    // added reference is returned below, before the converter leaves the scope.
    ASSERT_EQ(converter.queryInterface(IDataSource::iid, &asSource), kResultOk);
    EXPECT_EQ(static_cast<IDataSource*>(asSource), static_cast<IDataSource*>(&converter));
    static_cast<IDataSource*>(asSource)->release();
}

TEST(UDataConverterTest, typedPairsFallBackToTheObjectItselfUnlessAConverterVetoes) {
    registerDataTestConverters();
    Converter& converters = Converter::instance();
    auto* string = new CmString(u"itself");
    EXPECT_TRUE(converters.canConvertToString(static_cast<FObject*>(string)));
    FUnknown* made = converters.convertToString(static_cast<FObject*>(string));
    EXPECT_EQ(castToCmObject(made), string);
    EXPECT_EQ(string->getRefCount(), 2) << "the string itself, with one more reference";
    made->release();
    string->release();

    auto* other = new DataTestObject(7);
    // Kind 7 has no conversion and is not a string itself, so the fallback to the object does not
    // apply either.
    EXPECT_FALSE(converters.canConvertToString(other));
    EXPECT_EQ(converters.convertToString(other), nullptr);
    EXPECT_FALSE(converters.canConvertToBitmap(other));
    other->release();

    // Vetoed by the first converter: it cannot be converted, yet converting asks the next one.
    auto* vetoed = new DataTestObject(4);
    EXPECT_FALSE(converters.canConvert(vetoed, "CmString"));
    EXPECT_FALSE(converters.canConvertToString(vetoed));
    // convert() can show a veto only as null, which looks the same as "not mine". So the search
    // goes on to the second converter, which makes "four".
    FUnknown* late = converters.convertToString(vetoed);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(static_cast<CmString*>(castToCmObject(late))->getString(), String(u"four"));
    late->release();
    vetoed->release();
}

// A drop target asks the pack for the dragged object as the class it takes: the object itself when
// it is one, else what a converter makes of it, else nothing.
TEST(UDataConverterTest, aDragPackHandsOutItsObjectsConvertedToTheClassAsked) {
    registerDataTestConverters();
    auto* object = new DataTestObject(1);
    // The pack holds its own reference to the object, so the test can give up the creation
    // reference right away.
    UDragPack pack(static_cast<FObject*>(object), nullptr, 0);
    object->release();
    FObject* path = pack.getConvertedObject(0, "FPath");
    ASSERT_NE(path, nullptr);
    EXPECT_TRUE(isPathNamed(path, u"one.wav"));
    EXPECT_EQ(path->getRefCount(), 1) << "made for the caller";
    path->release();
    FObject* itself = pack.getConvertedObject(0, "DataTestObject");
    EXPECT_EQ(itself, pack.getDragObject(0));
    // getConvertedObject adds a reference even when it hands out the dragged object itself, while
    // getDragObject adds none. Only the first result has to be released.
    itself->release();
    EXPECT_EQ(pack.getConvertedObject(0, "UBitmap"), nullptr);
    EXPECT_EQ(pack.getDragObject(0, "FPath"), nullptr) << "the plain query converts nothing";
}

TEST(UFileFilterTest, theEmptyListFindsNoFilter) {
    FFileType wave(u"Wave", u"WAVE", u"wav");
    // Holds only as long as nothing in the test program has registered a filter before this test
    // runs.
    EXPECT_EQ(UFileFilter::countFilters(), 0);
    EXPECT_EQ(UFileFilter::findByFileType(wave), nullptr);
}

} // namespace
