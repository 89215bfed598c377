// Where bitmaps come from and go to, through the "GDI+" back end: loading from native paths,
// "file" URLs (percent escapes decoded, an escaped zero byte refused), archive members and
// streams; the codec list and the image file types made from it; and saving, which replaces the
// target only when the encoder wrote the whole image.
#include "sequencer/ui/graphics/bitmaps/bitmapsources.h"

#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/files/farchivemanager.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fshellactions.h"
#include "sequencer/foundation/net/furl.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/graphics.h"
#include "tests/support/bytes.h"
#include "tests/support/outsidetool.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"
#include "tests/ui/graphics/gdiplus/gdiplustestsupport.h"
#include "tests/ui/graphics/imagefilefixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace Graphics;

namespace {

// Callers take text16() from the temporary result, so that pointer may be used only within the
// same full expression, as in the constructor calls below.
String programText(const std::string& text) {
    String out;
    out.fromUTF8(text.c_str());
    return out;
}

// An archive file system serving members from memory; counts the streams it hands out and gets
// back.
class MemberFileSystem : public FFileSystem {
public:
    // Looks the full path up as UTF-8 text. A missing member answers null and is not counted, so
    // opened tells how many streams the caller has to give back.
    FStream* openStream(FPath* path, int32, int32*) override {
        String full;
        path->getFullPath(full);
        auto found = members.find(utf8(full));
        if (found == members.end()) return nullptr;
        ++opened;
        auto* stream = new FMemoryStream;
        fillStream(*stream, found->second);
        return stream;
    }
    // Drops the reference that openStream created. Closing is counted even for null, so a close
    // without a matching open would upset the balance the test checks.
    bool closeStream(FStream* stream) override {
        ++closed;
        if (stream) stream->release();
        return true;
    }

    // Keyed by the member's full path inside the archive, with its leading backslash and without
    // the mount prefix, as in \images\knob.png.
    std::map<std::string, std::string> members;
    int opened = 0;
    int closed = 0;
};

// A "GDI+" process factory, its codecs and a temporary folder.
class BitmapSourcesTest : public imagetest::ImageFileTest {
protected:
    // A fatal failure here keeps the test body from running, so the tests use the folder without
    // checking it again.
    void SetUp() override {
        imagetest::ImageFileTest::SetUp();
        ASSERT_TRUE(folder.ok());
    }

    // The size of what loadNativeBitmap makes of location; (-1, -1) for null.
    static Point loadedSize(FUnknown* location) { return sizeAndRelease(loadNativeBitmap(location)); }

    std::string fileUrl(const std::string& relative) const {
        return FShellActions::fileUrl(folder.nativeOf(relative));
    }

    TempFolder folder{"bitmapsources"};
};

TEST_F(BitmapSourcesTest, loadsImagesFromPathsAndFileUrls) {
    folder.writeFile("plain.png", encoded("PNG", 6, 4));
    folder.writeFile("photo.jpg", encoded("JPEG", 8, 3));
    folder.writeFile("with space.png", encoded("PNG", 5, 2));
    // This file must exist for the zero byte case to mean anything: a name cut short at the zero
    // would load it as 3 by 3 instead of failing.
    folder.writeFile("cut.png", encoded("PNG", 3, 3));
    struct Case {
        const char* name;
        FPath* location;
        double width; // -1: nothing loads
        double height;
    };
    // The folder's own URL. Names with escapes are appended to it as plain text, which keeps their
    // percent signs exactly as written.
    const std::string base = fileUrl("");
    const Case cases[] = {
        {"native PNG path", new FNPath(folder.path("plain.png")), 6, 4},
        {"native JPEG path", new FNPath(folder.path("photo.jpg")), 8, 3},
        {"missing file", new FNPath(folder.path("none.png")), -1, -1},
        {"file URL", new FUrl(programText(fileUrl("plain.png")).text16()), 6, 4},
        {"file URL with an escaped space", new FUrl(programText(base + "with%20space.png").text16()), 5, 2},
        // Cut at the zero byte the name would be cut.png, a file that exists: refused instead.
        {"file URL with an escaped zero byte", new FUrl(programText(base + "cut.png%00.jpg").text16()), -1,
         -1},
        {"protocol in capitals goes to the back end unchanged",
         new FUrl(programText("FILE://" + folder.nativeOf("plain.png")).text16()), -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Point size = loadedSize(static_cast<FObject*>(c.location));
        EXPECT_EQ(size.x, c.width);
        EXPECT_EQ(size.y, c.height);
        // Loading does not take over the location; each one was made with new in the table and is
        // released here.
        c.location->release();
    }
}

TEST_F(BitmapSourcesTest, loadsArchiveMembersThroughTheArchiveFileSystem) {
    auto* archive = new MemberFileSystem;
    archive->members["\\images\\knob.png"] = encoded("PNG", 7, 5);
    // Begins with the PNG signature but holds no image after it, so the member opens and then
    // fails to decode. That is the case where a stream could be left open.
    archive->members["\\images\\broken.png"] = "\x89PNG\r\n\x1a\n truncated";
    // Makes sure the encoder delivered something; otherwise the knob case would fail for a reason
    // that has nothing to do with archives.
    ASSERT_FALSE(archive->members["\\images\\knob.png"].empty());
    FArchiveManager* manager = FArchiveManager::instance();
    // From here on, paths that start with this protocol and volume name are looked up in the
    // member map by the rest of their text.
    ASSERT_TRUE(manager->mount(archive, u"pluxsound", u"BITMAPTEST"));
    struct Case {
        const char16* path;
        double width;
        int opened; // streams opened (each is handed back)
    };
    const Case cases[] = {
        {u"pluxsound:\\\\BITMAPTEST\\images\\knob.png", 7, 1},
        {u"pluxsound:\\\\BITMAPTEST\\images\\broken.png", -1, 1},
        {u"pluxsound:\\\\BITMAPTEST\\images\\missing.png", -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(utf8(ConstString(c.path)));
        // The counters are cumulative, so they start from zero for each case.
        archive->opened = archive->closed = 0;
        auto* path = new FPath(c.path, FPath::kFile);
        EXPECT_EQ(loadedSize(static_cast<FObject*>(path)).x, c.width);
        EXPECT_EQ(archive->opened, c.opened);
        // As many streams must come back as went out, for the broken image as well: it is opened
        // once, yields no bitmap and is still closed once.
        EXPECT_EQ(archive->closed, c.opened);
        path->release();
    }
    // The manager is reached through instance() and not owned by the test, so the file system is
    // taken out of it before the test gives up its own reference.
    EXPECT_TRUE(manager->unmountFileSystem(archive));
    archive->release();
}

TEST_F(BitmapSourcesTest, loadsStreamsAndRefusesOtherObjects) {
    FMemoryStream stream;
    fillStream(stream, encoded("PNG", 4, 9));
    Point size = sizeAndRelease(loadNativeBitmapFromStream(static_cast<FObject*>(&stream)));
    EXPECT_EQ(size.x, 4);
    EXPECT_EQ(size.y, 9);

    FMemoryStream garbage;
    fillStream(garbage, "not an image at all");
    EXPECT_EQ(loadNativeBitmapFromStream(static_cast<FObject*>(&garbage)), nullptr);
    // An object of the program that is no stream: the loader has to find that out by itself and
    // answer null.
    FFileType notAStream;
    EXPECT_EQ(loadNativeBitmapFromStream(static_cast<FObject*>(&notAStream)), nullptr);
    EXPECT_EQ(loadNativeBitmap(nullptr), nullptr);
}

TEST_F(BitmapSourcesTest, fileTypesComeFromTheCodecs) {
    CmLinkedList readable;
    ASSERT_TRUE(addImageFileTypes(readable, true));
    CmLinkedList writable;
    ASSERT_TRUE(addWritableImageFileTypes(writable));
    // The cast is unchecked and relies on the lists holding nothing but file types.
    auto extensions = [](const CmContainer& list) {
        std::vector<std::string> out;
        for (int32 i = 0; i < list.count(); ++i)
            out.push_back(utf8(static_cast<FFileType*>(list.at(i))->getExtension()));
        return out;
    };
    const std::vector<std::string> read = extensions(readable), written = extensions(writable);
    for (const char* extension : {"png", "jpg", "jpeg", "bmp", "gif"}) {
        SCOPED_TRACE(extension);
        EXPECT_NE(std::find(read.begin(), read.end(), extension), read.end());
        // Only the extension is filled in, so the codec has to be found by that alone.
        FFileType type(nullptr, nullptr, programText(extension).text16());
        EXPECT_NE(findImageCodec(type), nullptr);
    }
    EXPECT_NE(std::find(written.begin(), written.end(), "png"), written.end());
    // Compares only the lengths: there may be formats that can be read but not written.
    EXPECT_LE(written.size(), read.size());

    struct Case {
        const char* name;
        bool image;
    };
    // The test creates none of these files, so the answer has to come from the name and not from
    // the contents.
    const Case cases[] = {{"a.png", true}, {"b.jpg", true}, {"c.txt", false}, {"noextension", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FNPath path = folder.path(c.name);
        EXPECT_EQ(isImageFile(path), c.image);
    }
}

TEST_F(BitmapSourcesTest, codecListIsCollectedAgainAfterRelease) {
    CmContainer* first = getImageCodecs();
    ASSERT_NE(first, nullptr);
    // Asking twice gives the same container, so the list is collected once and then shared;
    // callers do not release it themselves.
    EXPECT_EQ(getImageCodecs(), first);
    EXPECT_TRUE(releaseImageCodecs());
    // The first pointer is not used after the release, not even for comparison, since the new list
    // may happen to lie at the same address.
    CmContainer* again = getImageCodecs();
    ASSERT_NE(again, nullptr);
    EXPECT_GT(again->count(), 0);
}

TEST_F(BitmapSourcesTest, savesAPngThatPngcheckAccepts) {
    // A missing tool fails the test instead of skipping it.
    ASSERT_TRUE(toolInstalled("pngcheck"));
    struct Case {
        const char* name;
        bool withAlpha;
        bool existing; // an older file stands there first
    };
    const Case cases[] = {
        {"new.png", true, false}, {"opaque.png", false, false}, {"replaced.png", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The name a save would write to before it replaces the target. In the last case it is
        // already taken, and the save must succeed without touching that file.
        const std::string decoy = std::string(c.name) + ".saving";
        if (c.existing) {
            folder.writeFile(c.name, "old contents");
            // Someone else's file where the new image would be written first.
            folder.writeFile(decoy, "not ours");
        }
        UBitmap* bitmap = patterned(12, 7, c.withAlpha);
        ASSERT_NE(bitmap, nullptr);
        FNPath path = folder.path(c.name);
        EXPECT_TRUE(bitmap->save(path));
        bitmap->release();
        // An outside program judges the file, so an error shared by the encoder and the decoder of
        // the back end cannot hide.
        ToolRun check = runTool({"pngcheck", "-q", folder.nativeOf(c.name)});
        EXPECT_TRUE(check.started);
        EXPECT_EQ(check.exitCode, 0) << check.output;
        if (c.existing)
            EXPECT_EQ(folder.readFile(decoy), "not ours");
        else
            EXPECT_FALSE(folder.exists(decoy));
        // Nothing is left beside the target.
        int files = 0;
        // Counts the entries whose name begins with the target's name, so a leftover with any
        // suffix is noticed; rfind with position 0 is a prefix test, and its result adds 0 or 1.
        for (const auto& entry : std::filesystem::directory_iterator(folder.native))
            files += entry.path().filename().string().rfind(c.name, 0) == 0;
        // Two files in the replaced case, the target and the decoy; otherwise the target alone.
        EXPECT_EQ(files, c.existing ? 2 : 1);
        auto* again = new FNPath(path);
        // A width of 12 shows that the new image is in place, as the older text contents would not
        // load at all.
        EXPECT_EQ(loadedSize(static_cast<FObject*>(again)).x, 12);
        again->release();
    }
}

// The default back end keeps its pixels in DIB sections; its bitmaps save through the same codec
// list into files that pngcheck accepts and that load back with their pixels.
TEST_F(BitmapSourcesTest, aGdiBitmapSavesAPngThatPngcheckAcceptsAndLoadsBack) {
    ASSERT_TRUE(toolInstalled("pngcheck"));
    // Drops the codec list before the back end changes, so that the next use collects it with the
    // new factory in place.
    releaseImageCodecs();
    IFactory* gdi = createFactory(ConstString("GDI"));
    ASSERT_NE(gdi, nullptr);
    setFactory(gdi);
    // Gives up the reference that createFactory returned. The bitmaps below still need the
    // factory, so the test counts on setFactory holding its own.
    gdi->release();
    for (bool withAlpha : {true, false}) {
        SCOPED_TRACE(withAlpha ? "with alpha" : "opaque");
        const char* name = withAlpha ? "gdi-alpha.png" : "gdi-opaque.png";
        UBitmap* bitmap = patterned(12, 7, withAlpha);
        ASSERT_NE(bitmap, nullptr);
        FNPath path = folder.path(name);
        EXPECT_TRUE(bitmap->save(path));
        bitmap->release();
        ToolRun check = runTool({"pngcheck", "-q", folder.nativeOf(name)});
        EXPECT_TRUE(check.started);
        EXPECT_EQ(check.exitCode, 0) << check.output;
        auto* again = new FNPath(path);
        // Each call loads the file anew and releases the bitmap, so width and height come from two
        // separate loads.
        EXPECT_EQ(loadedSize(static_cast<FObject*>(again)).x, 12);
        EXPECT_EQ(loadedSize(static_cast<FObject*>(again)).y, 7);
        again->release();
    }
}

TEST_F(BitmapSourcesTest, failedSaveLeavesTheTargetAsItWas) {
    // Declared before the UBitmap that refers to it: locals are destroyed in reverse order, so the
    // wrapper goes first.
    gdiplustest::ForeignBitmap foreign;
    UBitmap* image = patterned(4, 4, false);
    ASSERT_NE(image, nullptr);
    UBitmap foreignImage(&foreign);
    UBitmap empty;
    struct Case {
        const char* why;
        const UBitmap* bitmap;
        const char* name;
        bool existing;
    };
    // The first two saves fail for want of a codec and must not create a file. The other two have
    // a writable extension and an older file in place, so they fail later and must leave that file
    // alone.
    const Case cases[] = {
        {"no codec writes the extension", image, "picture.xyz", false},
        {"no extension", image, "picture", false},
        {"the encoder refuses the bitmap", &foreignImage, "kept.png", true},
        {"no image", &empty, "empty.png", true},
    };
    // The bytes only have to come back unchanged; they need not form a valid image.
    const std::string old = "\x89PNG the old file's bytes";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        if (c.existing) folder.writeFile(c.name, old);
        FNPath path = folder.path(c.name);
        EXPECT_FALSE(c.bitmap->save(path));
        if (c.existing)
            EXPECT_EQ(folder.readFile(c.name), old);
        else
            EXPECT_FALSE(folder.exists(c.name));
        // A failed save must also clear away whatever it had begun to write beside the target.
        EXPECT_FALSE(folder.exists(std::string(c.name) + ".saving"));
    }
    // Only this bitmap was handed out with a reference to release; the other two are locals.
    image->release();
}

TEST_F(BitmapSourcesTest, savesIntoAStreamByItsFileType) {
    UBitmap* bitmap = patterned(3, 2, true);
    ASSERT_NE(bitmap, nullptr);
    struct Case {
        const char16* extension;
        bool saved;
    };
    const Case cases[] = {{u"png", true}, {u"bmp", true}, {u"xyz", false}, {nullptr, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension ? utf8(ConstString(c.extension)) : "none");
        FMemoryStream stream;
        // A stream has no file name, so the codec is chosen by the file type set on it. The last
        // case sets a type without an extension, which must be refused like an unknown one.
        stream.setFileType(FFileType(nullptr, nullptr, c.extension));
        EXPECT_EQ(bitmap->saveToStream(stream), c.saved);
        // A refused save must leave the stream empty, not merely return false.
        EXPECT_EQ(stream.getSize() > 0, c.saved);
        if (!c.saved) continue;
        // Goes back to the first byte, so that loading does not depend on where saving left the
        // position.
        stream.rewind();
        IBitmap* back = loadNativeBitmapFromStream(static_cast<FObject*>(&stream));
        ASSERT_NE(back, nullptr);
        Point size;
        back->getSize(&size);
        EXPECT_EQ(size.x, 3);
        back->release();
    }
    bitmap->release();
}

// Answers the scripted path and keeps the file types it was shown.
class ImageSelector : public IFileSelector {
public:
    // Returns the number of paths chosen. An empty answer plays a cancelled dialog: it returns 0
    // and leaves chosen untouched.
    int32 run(const FileSelectorRequest& request, CmContainer& chosen, int16&) override {
        modes.push_back(request.mode);
        // Holds the types of the latest request only, whereas modes grows with every run; the test
        // therefore checks shown after each call and modes at the end.
        shown.clear();
        // A request may come without a type list, and the loop then does nothing.
        for (int32 i = 0; request.types && i < request.types->count(); ++i)
            shown.push_back(utf8(static_cast<FFileType*>(request.types->at(i))->getExtension()));
        if (answer.empty()) return 0;
        chosen.add(new FNPath(programText(answer).text16(), FPath::kFile));
        return 1;
    }
    std::vector<int32> modes;
    std::vector<std::string> shown;
    std::string answer;
};

TEST_F(BitmapSourcesTest, selectorsOfferTheImageTypes) {
    ImageSelector selector;
    // The selector is a local installed by address, so it has to be taken out again with a null
    // before the test ends.
    FShellActions::setFileSelector(&selector);
    selector.answer = "\\tmp\\chosen.png";
    FNPath* opened = selectImageToOpen(u"Open");
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(utf8(pathText(*opened)), "\\tmp\\chosen.png");
    opened->release();
    // Filled by the open request; the check for "png" further down sees the list of the save
    // request instead.
    EXPECT_NE(std::find(selector.shown.begin(), selector.shown.end(), "jpg"), selector.shown.end());

    FNPath* saved = selectImageToSave(u"Save", nullptr);
    ASSERT_NE(saved, nullptr);
    saved->release();
    EXPECT_NE(std::find(selector.shown.begin(), selector.shown.end(), "png"), selector.shown.end());

    selector.answer.clear();
    // The request still reaches the selector when nothing is chosen, which makes it the third
    // recorded mode.
    EXPECT_EQ(selectImageToOpen(u"Open"), nullptr);
    FShellActions::setFileSelector(nullptr);
    ASSERT_EQ(selector.modes.size(), 3u);
    EXPECT_EQ(selector.modes[0], FileSelectorRequest::kOpenFile);
    EXPECT_EQ(selector.modes[1], FileSelectorRequest::kSaveFile);
}

} // namespace
