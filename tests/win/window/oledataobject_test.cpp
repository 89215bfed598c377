// The data objects of drag and drop and the clipboard without an X server: what a
// `QeltDataObject` hands out in each format and to other clients, the format enumerator, and an
// `OleImportDataSource` over another client's forms.
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"
#include "tests/ui/graphics/gdiplusbitmapfixture.h"

#include "sequencer/base/strings/codepage.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/window/dragdrop/memorydatasource.h"
#include "sequencer/win/window/foreigndataobject.h"
#include "sequencer/win/window/oleimportdatasource.h"
#include "sequencer/win/window/qeltdataobject.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Takes ints so that characters and values above 127, such as 0xE4, can stand in one list without
// narrowing errors.
std::vector<uint8> byteList(std::initializer_list<int> values) {
    std::vector<uint8> out;
    for (int v : values) out.push_back(static_cast<uint8>(v));
    return out;
}

// Fetches one format as plain bytes. The answer is optional, and the kind of medium is checked
// just on success, since a failed call need not have filled it in.
std::vector<uint8> mediumOf(ole::IDataObject& data, uint16 format, tresult* answer = nullptr) {
    ole::STGMEDIUM medium;
    const tresult result = data.GetData(ole::formatEtc(format), medium);
    if (answer) *answer = result;
    // Copied before the medium is released, because the release may free or empty its bytes.
    std::vector<uint8> out = medium.hGlobal;
    if (result == ole::S_OK) {
        EXPECT_EQ(medium.tymed, ole::TYMED_HGLOBAL);
    }
    ole::releaseStgMedium(medium);
    return out;
}

// Another client's offer: forms and their bytes.
class MapReader final : public XFormReader {
public:
    // The parameter hides the member of the same name and has been moved from by the time the body
    // runs, so the loop must go through this->forms. The names come out in the sorted order of the
    // map, not in the order the test wrote them.
    explicit MapReader(std::map<std::string, std::string> forms) : forms(std::move(forms)) {
        for (const auto& form : this->forms) names.push_back(form.first);
    }
    const std::vector<std::string>& targets() override { return names; }
    // Counts the call before looking anything up, so a refused or unknown form counts as a read
    // too. Listing the targets does not count.
    bool read(const std::string& target, std::vector<uint8>& out) override {
        reads++;
        auto found = forms.find(target);
        // The value "<refused>" makes a form that is listed among the targets but cannot be
        // delivered, as when the other client fails to answer.
        if (found == forms.end() || found->second == "<refused>") return false;
        out.assign(found->second.begin(), found->second.end());
        return true;
    }
    std::map<std::string, std::string> forms;
    std::vector<std::string> names;
    int reads = 0;
};

// Builds the chain reader, data object, import source. The local reference to the data object is
// dropped, so the import source must hold its own. The pointer given back through reader is
// borrowed: use it while the import source lives and do not delete it.
OleImportDataSource* importOf(std::map<std::string, std::string> forms, MapReader** reader = nullptr) {
    auto* map = new MapReader(std::move(forms));
    if (reader) *reader = map;
    auto* data = new ForeignDataObject(map);
    auto* import = new OleImportDataSource(data);
    data->release();
    return import;
}

// The tests that make a QeltDataObject run on the bitmap fixture; the enumerator and import tests
// below handle no pictures and do without it.
class OleDataObjectTest : public GdiPlusBitmapTest {};

TEST_F(OleDataObjectTest, handsOutEachFormatOfItsSource) {
    IMutableDataSource* source = MemoryDataSource::create();
    // The two special letters tell the encodings apart: U+00E4 is 0xE4 in both Windows-1252 and
    // Latin-1, while the euro is 0x80 in the first and has no code in the second.
    source->setText(String(u"T\u00e4ke \u20ac"));
    source->setRichText(String("{\\rtf1 x}"));
    // The paths are handed over with their first reference and not released here. The space in the
    // second one shows where a form escapes it and where it does not.
    source->addFile(new FNPath(u"/tmp/a", FPath::kFile));
    source->addFile(new FNPath(u"/tmp/b c", FPath::kFile));
    auto* data = new QeltDataObject(source);
    // From here on the data object's own reference must keep the source alive.
    source->release();

    // UTF-16 with its terminator; the code page (Windows-1252 has the euro at 0x80) with its zero.
    EXPECT_EQ(mediumOf(*data, ole::CF_UNICODETEXT),
              byteList({'T', 0, 0xE4, 0, 'k', 0, 'e', 0, ' ', 0, 0xAC, 0x20, 0, 0}));
    EXPECT_EQ(mediumOf(*data, ole::CF_TEXT), byteList({'T', 0xE4, 'k', 'e', ' ', 0x80, 0}));
    const std::string rtf = "{\\rtf1 x}";
    std::vector<uint8> rtfBytes(rtf.begin(), rtf.end());
    // The native rich text format carries a closing zero that the source text lacks; the
    // "text/rtf" form further down is compared without it.
    rtfBytes.push_back(0);
    EXPECT_EQ(mediumOf(*data, ole::richTextFormat()), rtfBytes);
    // DROPFILES: pFiles 20, point 0, 0, fNC 0, fWide 1, then the paths as UTF-16, each with its
    // zero, and one more zero.
    std::vector<uint8> drop = byteList({20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0});
    for (const char* path : {"/tmp/a", "/tmp/b c"}) {
        for (const char* c = path; *c; c++) {
            // The paths are ASCII, so the low byte is the character and the high byte is 0. The
            // space stays a plain space in this format.
            drop.push_back(static_cast<uint8>(*c));
            drop.push_back(0);
        }
        drop.push_back(0);
        drop.push_back(0);
    }
    // With the zero of the last path this makes two UTF-16 zeros in a row, which is how a reader
    // finds the end of the list.
    drop.push_back(0);
    drop.push_back(0);
    EXPECT_EQ(mediumOf(*data, ole::CF_HDROP), drop);
    tresult answer = 0;
    // A missing picture gives two different codes: fetching it answers E_UNEXPECTED, while asking
    // whether it is there answers DV_E_FORMATETC.
    EXPECT_TRUE(mediumOf(*data, ole::CF_DIB, &answer).empty());
    EXPECT_EQ(answer, ole::E_UNEXPECTED); // no bitmap
    EXPECT_EQ(data->QueryGetData(ole::formatEtc(ole::CF_DIB)), ole::DV_E_FORMATETC);
    mediumOf(*data, 99, &answer);
    EXPECT_EQ(answer, ole::E_UNEXPECTED);
    for (uint16 format :
         std::vector<uint16>{ole::CF_TEXT, ole::CF_UNICODETEXT, ole::CF_HDROP, ole::richTextFormat()})
        EXPECT_EQ(data->QueryGetData(ole::formatEtc(format)), ole::S_OK) << format;

    // Other clients: files first, then the text forms, rich text.
    EXPECT_EQ(exportTargets(*data, false),
              (std::vector<std::string>{"text/uri-list", "UTF8_STRING", "text/plain;charset=utf-8", "STRING",
                                        "text/rtf"}));
    // With true, plain text is listed under one name instead of three, so five targets become
    // three.
    EXPECT_EQ(exportTargets(*data, true),
              (std::vector<std::string>{"text/uri-list", "UTF8_STRING", "text/rtf"}));
    std::vector<uint8> out;
    ASSERT_TRUE(exportForm(*data, "UTF8_STRING", out));
    EXPECT_EQ(std::string(out.begin(), out.end()), "T\xC3\xA4ke \xE2\x82\xAC");
    // STRING is Latin-1, so the euro turns into a question mark although CF_TEXT could hold it.
    // None of these exported forms ends in a zero.
    ASSERT_TRUE(exportForm(*data, "STRING", out));
    EXPECT_EQ(std::string(out.begin(), out.end()), "T\xE4ke ?");
    // The space becomes %20 here, and the last line ends in CR LF like the others.
    ASSERT_TRUE(exportForm(*data, "text/uri-list", out));
    EXPECT_EQ(std::string(out.begin(), out.end()), "file:///tmp/a\r\nfile:///tmp/b%20c\r\n");
    ASSERT_TRUE(exportForm(*data, "text/rtf", out));
    EXPECT_EQ(std::string(out.begin(), out.end()), rtf);
    EXPECT_FALSE(exportForm(*data, "image/png", out));
    data->release();
}

TEST_F(OleDataObjectTest, withoutASourceItOffersNothingAndAnswersItsSourcesInterfaces) {
    auto* empty = new QeltDataObject(nullptr);
    tresult answer = 0;
    mediumOf(*empty, ole::CF_UNICODETEXT, &answer);
    EXPECT_EQ(answer, ole::E_UNEXPECTED);
    EXPECT_EQ(empty->QueryGetData(ole::formatEtc(ole::CF_UNICODETEXT)), ole::DV_E_FORMATETC);
    void* found = nullptr;
    EXPECT_NE(empty->queryInterface(IDataSource::iid, &found), kResultOk);
    empty->release();

    IMutableDataSource* source = MemoryDataSource::create();
    auto* data = new QeltDataObject(source);
    // The source itself answers this interface, not the data object, so the reference gained
    // belongs to the source and has to be released through the returned pointer.
    ASSERT_EQ(data->queryInterface(IDataSource::iid, &found), kResultOk);
    EXPECT_EQ(found, static_cast<IDataSource*>(source));
    static_cast<IDataSource*>(found)->release();
    ASSERT_EQ(data->queryInterface(ole::kDragImageIid, &found), kResultOk);
    EXPECT_EQ(found, data);
    // For this interface and the next the data object answers as itself, so its own release
    // balances the query.
    data->release();
    ASSERT_EQ(data->queryInterface(ole::IDataObject::iid, &found), kResultOk);
    // The cast is needed because found is an untyped pointer: it must equal the address of the
    // IDataObject base, which may lie at an offset within the object.
    EXPECT_EQ(found, static_cast<ole::IDataObject*>(data));
    data->release();
    ole::STGMEDIUM medium;
    for (tresult unimplemented :
         {data->SetData(ole::formatEtc(1), medium, false), data->DUnadvise(1), data->EnumDAdvise(nullptr)})
        EXPECT_EQ(unimplemented, ole::E_NOTIMPL);
    data->release();
    source->release();
}

TEST_F(OleDataObjectTest, aPictureGoesOutAsBmpAndPngAndTheDragImageIsDimmed) {
    IMutableDataSource* source = MemoryDataSource::create();
    // Opaque, with three different colour values, so that a mix-up of channels on the way out and
    // back would change the pixel read below.
    source->setBitmap(makeFilledBitmap(4, 3, 0xFF204080));
    auto* data = new QeltDataObject(source);
    source->release();
    const std::vector<uint8> dib = mediumOf(*data, ole::CF_DIB);
    // A 14-byte file header and a 40-byte info header make 54, so anything more means that pixels
    // follow.
    ASSERT_GT(dib.size(), 54u);
    EXPECT_EQ(dib[0], 'B');
    EXPECT_EQ(dib[1], 'M');
    EXPECT_EQ(exportTargets(*data, true), (std::vector<std::string>{"image/png", "image/bmp"}));
    std::vector<uint8> png;
    ASSERT_TRUE(exportForm(*data, "image/png", png));
    ASSERT_GT(png.size(), 8u);
    // The PNG signature is 8 bytes long, with the three letters at positions 1 to 3.
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    // Read back as another client's picture: png first.
    OleImportDataSource* import =
        importOf({{"image/png", std::string(png.begin(), png.end())}, {"image/bmp", "not a bitmap"}});
    // The reader lists its names sorted, "image/bmp" before "image/png", and the bmp bytes cannot
    // be decoded. Success therefore shows that the import source goes by its own preference and
    // not by the order of the offer.
    ASSERT_TRUE(import->hasBitmap());
    UBitmap* back = import->getBitmap();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getWidth(), 4);
    EXPECT_EQ(pixelAt(back, 1, 1), 0xFF204080u);
    EXPECT_EQ(import->getBitmap(), back); // kept
    import->release();

    UBitmap* image = makeFilledBitmap(2, 2, 0xC8102030); // alpha 200
    const UPoint offset(5, -3);
    // Twice, as a view that keeps its drag image for every drag: the image shown is dimmed to
    // 80 % each time, and the view's own bitmap keeps its alpha.
    for (int drag = 0; drag < 2; drag++) {
        // Dimming has to work on a copy. Done in place, the second round would start from 160 and
        // show 128, and the caller's bitmap would lose alpha with each drag.
        data->setDragImage(image, &offset);
        ASSERT_NE(data->getDragImage(), nullptr);
        EXPECT_NE(data->getDragImage(), image);
        EXPECT_EQ(pixelAt(data->getDragImage(), 0, 0) >> 24, 160u) << drag; // 200 x 0.8
        EXPECT_EQ(pixelAt(image, 0, 0) >> 24, 200u) << drag;
    }
    EXPECT_EQ(data->getImageOffset().x, 5);
    EXPECT_EQ(data->getImageOffset().y, -3);
    // A null image clears the previous one, and a null offset puts the offset back to 0.
    data->setDragImage(nullptr, nullptr);
    EXPECT_EQ(data->getDragImage(), nullptr);
    EXPECT_EQ(data->getImageOffset().x, 0);
    // Back at 1 once the image is cleared: the data object holds no reference to the caller's
    // bitmap.
    EXPECT_EQ(image->getRefCount(), 1);
    image->release();
    data->release();
}

TEST(OleFormatEnumerator, listsTheFormatsInOrderAndStopsAtTheEnd) {
    IMutableDataSource* source = MemoryDataSource::create();
    source->setText(String("a"));
    source->setRichText(String("b"));
    source->addFile(new FNPath(u"/tmp/a", FPath::kFile));
    auto* list = new OleFormatEnumerator(source);
    source->release();
    // The order is fixed by the enumerator: the rich text was set before the file but is listed
    // last. Plain text counts twice, once for each of its two formats, so there are four entries.
    EXPECT_EQ(list->getFormats(),
              (std::vector<uint16>{ole::CF_TEXT, ole::CF_UNICODETEXT, ole::CF_HDROP, ole::richTextFormat()}));
    ole::FORMATETC out[3];
    uint32 fetched = 0;
    EXPECT_EQ(list->Next(3, out, &fetched), ole::S_OK);
    EXPECT_EQ(fetched, 3u);
    EXPECT_EQ(out[2].cfFormat, ole::CF_HDROP);
    EXPECT_EQ(out[2].ptd, nullptr);
    EXPECT_EQ(out[2].dwAspect, ole::DVASPECT_CONTENT);
    EXPECT_EQ(out[2].lindex, -1);
    EXPECT_EQ(out[2].tymed, ole::TYMED_HGLOBAL);
    // One of four entries is left. It is delivered, but S_FALSE says that fewer came than were
    // asked for, so a caller must look at the count as well as the answer.
    EXPECT_EQ(list->Next(3, out, &fetched), ole::S_FALSE);
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(list->Reset(), ole::S_OK);
    // From 0 to 3. The next skip would lead to 8 and stops at 4, the number of formats.
    EXPECT_EQ(list->Skip(3), ole::S_OK);
    EXPECT_EQ(list->getPosition(), 3);
    EXPECT_EQ(list->Skip(5), ole::S_FALSE); // past the end: at the end
    EXPECT_EQ(list->getPosition(), 4);
    // The count pointer may be null; the answer alone then tells that the list is at its end.
    EXPECT_EQ(list->Next(1, out, nullptr), ole::S_FALSE);
    ole::IEnumFORMATETC* copy = nullptr;
    ASSERT_EQ(list->Clone(&copy), ole::S_OK);
    EXPECT_EQ(copy->Next(1, out, &fetched), ole::S_OK); // a clone starts at 0
    EXPECT_EQ(out[0].cfFormat, ole::CF_TEXT);
    copy->release();
    list->release();
    // A null source is allowed and gives an empty list, so even the first skip runs past the end.
    auto* none = new OleFormatEnumerator(nullptr);
    EXPECT_EQ(none->Skip(1), ole::S_FALSE);
    none->release();
}

TEST(OleImportDataSource, readsAnotherClientsTextInTheBestFormItOffers) {
    struct Case {
        const char* why;
        std::map<std::string, std::string> forms;
        // Whether text is offered and whether it can be read are separate answers: a refused form
        // is offered, yet getText fails. A null text below means that getText must fail.
        bool has;
        const char* text; // UTF-8
    };
    // The literals are split after \xFF because a hex escape would otherwise take the following b
    // as another digit. The text with a zero inside needs its length of 5, or the string would end
    // at "ab" before it reached the import.
    const Case cases[] = {
        {"UTF-8 first",
         {{"UTF8_STRING", "Gr\xC3\xBC\xC3\x9F"}, {"STRING", "Latin"}},
         true,
         "Gr\xC3\xBC\xC3\x9F"},
        {"the MIME name", {{"text/plain;charset=utf-8", "\xE2\x82\xAC"}}, true, "\xE2\x82\xAC"},
        {"Latin-1 when that is all", {{"STRING", "caf\xE9"}}, true, "caf\xC3\xA9"},
        {"invalid UTF-8 replaced",
         {{"UTF8_STRING", "a\xFF"
                          "b"}},
         true,
         "a\xEF\xBF\xBD"
         "b"},
        {"text ends at a zero", {{"UTF8_STRING", std::string("ab\0cd", 5)}}, true, "ab"},
        {"a refused form", {{"UTF8_STRING", "<refused>"}}, true, nullptr},
        {"no text", {{"text/rtf", "{\\rtf1}"}}, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        OleImportDataSource* import = importOf(c.forms);
        EXPECT_EQ(import->hasText(), c.has);
        String text;
        EXPECT_EQ(import->getText(text), c.text != nullptr);
        if (c.text) {
            EXPECT_EQ(utf8(text), c.text);
        }
        // Text is not turned into an object at this level, and an index into the empty list must
        // give null.
        EXPECT_FALSE(import->hasObjects());
        EXPECT_EQ(import->objectCount(), 0);
        EXPECT_EQ(import->objectAt(0), nullptr);
        import->release();
    }
    // The escape \'e9 must come through as the same four characters: rich text is handed on as it
    // is, not decoded.
    OleImportDataSource* rich = importOf({{"text/rtf", "{\\rtf1 \\'e9}"}});
    ASSERT_TRUE(rich->hasRichText());
    String text;
    ASSERT_TRUE(rich->getRichText(text));
    EXPECT_EQ(utf8(text), "{\\rtf1 \\'e9}");
    EXPECT_TRUE(rich->isTypeOf("OleImportDataSource"));
    rich->release();
}

TEST(OleImportDataSource, aFileListGivesOnePathPerLocalFileWithFoldersMarked) {
    TempFolder folder("oleimport");
    ASSERT_TRUE(folder.ok());
    // The name on disk has a space while the list below writes %20, so the path matches just when
    // the import decodes it.
    folder.writeFile("take 1.wav", "x");
    folder.makeFolder("Session");
    // Seven lines, of which two may become paths: the comment and the four unusable addresses have
    // to be skipped without ending the list or leaving empty entries.
    std::string list = "# a comment\r\n";
    list += "file://" + folder.nativeOf("take%201.wav") + "\r\n";
    list += "file://" + folder.nativeOf("Session") + "\r\n";
    list += "http://example.com/x.wav\r\n";              // not a local file
    list += "file://otherhost/tmp/x.wav\r\n";            // another machine
    list += "file://" + std::string(300, 'a') + "\r\n";  // not absolute
    list += "file:///" + std::string(300, 'n') + "\r\n"; // longer than a native path
    MapReader* reader = nullptr;
    OleImportDataSource* import = importOf({{"text/uri-list", list}}, &reader);
    // Answered from the names of the offered forms alone, which is why the read count is still 0
    // on the next line.
    ASSERT_TRUE(import->hasFiles());
    EXPECT_EQ(reader->reads, 0); // asked, not read
    ASSERT_EQ(import->fileCount(), 2);
    FPath* file = import->fileAt(0);
    FPath* session = import->fileAt(1);
    ASSERT_NE(file, nullptr);
    ASSERT_NE(session, nullptr);
    const FNPath expected = folder.path("take 1.wav");
    EXPECT_TRUE(file->isEqual(&expected));
    EXPECT_FALSE(file->isFolder());
    EXPECT_TRUE(session->isFolder());
    // An index beyond either end gives null.
    EXPECT_EQ(import->fileAt(2), nullptr);
    EXPECT_EQ(import->fileAt(-1), nullptr);
    // The count and the four path requests above share a single read of the other client's data.
    EXPECT_EQ(reader->reads, 1); // read once, kept
    // The caller owns the clone and releases it. It has path objects of its own, so its end leaves
    // those of the first import untouched.
    auto* copy = static_cast<OleImportDataSource*>(import->clone());
    EXPECT_EQ(copy->fileCount(), 2);
    EXPECT_NE(copy->fileAt(0), file);
    copy->release();
    import->release();

    OleImportDataSource* remote = importOf({{"text/uri-list", "http://example.com/x\r\n"}});
    // A caller that needs a path must therefore check the count too.
    EXPECT_TRUE(remote->hasFiles()); // offered, but nothing local in it
    EXPECT_EQ(remote->fileCount(), 0);
    remote->release();
}

} // namespace
