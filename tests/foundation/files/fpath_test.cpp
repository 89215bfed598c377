#include "sequencer/foundation/files/fpath.h"

#include "sequencer/foundation/files/ipath.h"

#include "tests/support/tempfolder.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

namespace {

TEST(FFileType, storesIdentifyingTextsInLowerCaseAndBuildsTheTypeCode) {
    FFileType type(u"Broadcast Wave File", u"WAVE", u"WAV", u"BWF", u"Audio/X-Wav", u"Com.Example.Wave");
    EXPECT_EQ(type.getTypeCode(), 0x57415645);
    EXPECT_EQ(utf8(type.getExtension()), "wav");
    EXPECT_EQ(utf8(type.getSecondExtension()), "bwf");
    EXPECT_EQ(utf8(type.getMimeType()), "audio/x-wav");
    EXPECT_EQ(utf8(type.getUniformTypeId()), "com.example.wave");
    EXPECT_EQ(utf8(type.getDescription()), "Broadcast Wave File");
    EXPECT_EQ(FFileType::makeTypeCode(u""), 0);
    EXPECT_EQ(FFileType::makeTypeCode(nullptr), 0);
}

TEST(FFileType, matchesByExtensionThenSecondExtensionThenMimeTypeOnly) {
    struct Case {
        FFileType a, b;
        bool matches;
    } cases[] = {
        {FFileType(nullptr, nullptr, u"wav"), FFileType(nullptr, nullptr, u"WAV"), true},
        {FFileType(nullptr, nullptr, u"aif", u"aiff"), FFileType(nullptr, nullptr, u"aifc", u"aiff"), true},
        {FFileType(nullptr, nullptr, nullptr, nullptr, u"text/plain"),
         FFileType(nullptr, nullptr, nullptr, nullptr, u"text/plain"), true},
        {FFileType(u"Same", nullptr), FFileType(u"Same", nullptr), false},
        {FFileType(nullptr, u"TEXT"), FFileType(nullptr, u"TEXT"), false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.a.matches(c.b), c.matches);
    EXPECT_FALSE(FFileType(u"only a description").isSet());
    EXPECT_TRUE(FFileType(nullptr, u"TEXT").isSet());
}

TEST(FFileType, findsARegisteredTypeByExtensionIgnoringCase) {
    static FFileType text(textFileType());
    registerFileType(&text);
    EXPECT_EQ(findFileTypeByExtension(u"TXT"), &text);
    EXPECT_EQ(findFileTypeByExtension(u"nosuchextension"), nullptr);
}

TEST(FPath, findsTheExtensionAwareOfTheFileType) {
    struct Case {
        const char16* name;
        const char16* typeExtension;
        const char16* typeSecond;
        const char* extension; // null: none
    } cases[] = {
        {u"take.wav", u"wav", nullptr, "wav"},       {u"take.wav", u"aif", u"aiff", nullptr},
        {u"take.wav", nullptr, nullptr, "wav"},      {u"My Take.final mix", nullptr, nullptr, nullptr},
        {u".cfg", nullptr, nullptr, nullptr},        {u"a.b.c", nullptr, nullptr, "c"},
        {u"noextension", nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        FPath path(c.name, u"\\audio", FPath::kFile);
        if (c.typeExtension) path.setFileType(FFileType(nullptr, nullptr, c.typeExtension, c.typeSecond));
        String extension;
        bool found = path.getExtension(extension);
        EXPECT_EQ(found, c.extension != nullptr) << utf8(path.getName());
        if (c.extension && found) {
            EXPECT_EQ(utf8(extension), c.extension);
        }
    }
    String stem;
    FPath(u"take.wav", u"", FPath::kFile).getNameWithoutExtension(stem, false);
    EXPECT_EQ(utf8(stem), "take");
    FPath(u"take", u"", FPath::kFile).getNameWithoutExtension(stem, false);
    EXPECT_EQ(utf8(stem), "take");
}

TEST(FPath, goesUpToTheRootAndAppendsIntoFolders) {
    FPath path(u"take.wav", u"\\Audio\\", FPath::kFile);
    ASSERT_TRUE(path.goToParent());
    EXPECT_EQ(utf8(path.getFolder()), "\\");
    EXPECT_EQ(utf8(path.getName()), "Audio");
    EXPECT_TRUE(path.isFolder());
    ASSERT_TRUE(path.goToParent());
    EXPECT_EQ(utf8(path.getFolder()), "\\");
    EXPECT_EQ(utf8(path.getName()), "");
    EXPECT_FALSE(path.goToParent());

    FPath folder(u"Audio", u"\\", FPath::kFolder);
    folder.append(u"Takes", FPath::kFolder);
    EXPECT_EQ(utf8(folder.getFolder()), "\\Audio\\");
    EXPECT_EQ(utf8(folder.getName()), "Takes");
}

TEST(FPath, hashesCaseSensitivelyAndComparesSeparatorFirst) {
    FPath lower(u"take.wav", u"\\a\\", FPath::kFile), upper(u"TAKE.WAV", u"\\a\\", FPath::kFile),
        same(u"take.wav", u"\\a\\", FPath::kFile);
    EXPECT_EQ(lower.hash(1009), same.hash(1009));
    EXPECT_NE(lower.hash(1009), upper.hash(1009));
    EXPECT_TRUE(lower.isEqual(&same));
    EXPECT_FALSE(lower.isEqual(&upper));
    EXPECT_LT(FPath::comparePaths(String(u"\\a\\b"), String(u"\\a-b"), true), 0);
    EXPECT_LT(FPath::comparePaths(String(u"\\a"), String(u"\\a\\b"), true), 0);
}

TEST(FPath, isInsideOnlyAtAComponentBoundary) {
    FPath folder(u"Audio", u"\\data\\", FPath::kFolder);
    EXPECT_TRUE(FPath(u"x.wav", u"\\data\\Audio\\", FPath::kFile).isInside(folder));
    EXPECT_FALSE(FPath(u"x.wav", u"\\data\\Audio2\\", FPath::kFile).isInside(folder));
    EXPECT_FALSE(FPath(u"Audio", u"\\data\\", FPath::kFolder).isInside(folder));
    EXPECT_FALSE(FPath(u"x.wav", u"\\data\\audio\\", FPath::kFile).isInside(folder));
}

TEST(FPath, isInsideOrSameAlsoAcceptsTheFolderItself) {
    const FPath audio(u"Audio", u"\\data\\", FPath::kFolder), root(u"\\", FPath::kFolder),
        audioFile(u"Audio", u"\\data\\", FPath::kFile);
    const struct {
        FPath path;
        const FPath& folder;
        bool inside, insideOrSame;
        const char* why;
    } cases[] = {
        {FPath(u"x.wav", u"\\data\\Audio\\", FPath::kFile), audio, true, true, "a file in it"},
        {FPath(u"Audio", u"\\data\\", FPath::kFolder), audio, false, true, "the folder itself"},
        {FPath(u"\\data\\Audio", FPath::kFolder), audio, false, true, "the folder from its full path"},
        {FPath(u"Audio2", u"\\data\\", FPath::kFolder), audio, false, false, "a longer name"},
        {FPath(u"audio", u"\\data\\", FPath::kFolder), audio, false, false, "another case"},
        {FPath(u"data", u"\\", FPath::kFolder), audio, false, false, "its parent"},
        {FPath(u"data", u"\\", FPath::kFolder), root, true, true, "a folder in the root"},
        {FPath(u"\\", FPath::kFolder), root, false, true, "the root itself"},
        {FPath(u"Audio", u"\\data\\", FPath::kFolder), audioFile, false, false,
         "a file is no folder to be in"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.path.isInside(c.folder), c.inside) << c.why;
        EXPECT_EQ(c.path.isInsideOrSame(c.folder), c.insideOrSame) << c.why;
    }
}

TEST(FPath, answersIPathWithAnInterfaceThatKeepsThePath) {
    auto* path = new FPath(u"\\Audio\\take.wav", FPath::kFile);
    for (const TUID& id : {IPath::iid, IPath::kAlternativeIid}) {
        void* queried = nullptr;
        ASSERT_EQ(path->queryInterface(id, &queried), kResultOk);
        ASSERT_NE(queried, nullptr);
        auto* ipath = static_cast<IPath*>(queried);
        EXPECT_EQ(path->getRefCount(), 2);
        EXPECT_EQ(FPath::fromUnknown(ipath), path);
        char16 buffer[kPathBufferSize];
        ASSERT_EQ(ipath->getFullPath(buffer), kResultOk);
        EXPECT_EQ(std::u16string(buffer), u"\\Audio\\take.wav");
        // Changes through the interface are changes of the path.
        ipath->setName(u"mix.wav");
        EXPECT_EQ(path->getName(), u"mix.wav");
        path->setName(u"take.wav");
        ipath->release();
        EXPECT_EQ(path->getRefCount(), 1);
    }
    // Other ids still reach the object.
    void* object = nullptr;
    ASSERT_EQ(path->queryInterface(FObject::iid, &object), kResultOk);
    EXPECT_EQ(object, static_cast<FObject*>(path));
    path->release();
    EXPECT_EQ(path->queryInterface(IPath::iid, nullptr), kInvalidArgument);
    path->release();
}

} // namespace
