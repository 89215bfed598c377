#include "sequencer/foundation/files/fpathinterface.h"
#include "sequencer/foundation/files/ipath.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/foundation/files/ffilesysteminterface.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fshellactions.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct InterfaceRef {
    explicit InterfaceRef(IPath* path) : path(path) {}
    ~InterfaceRef() {
        if (path) path->release();
    }
    IPath* operator->() const { return path; }
    IPath* path;
};

TEST(FileTypeRecord, roundTripsCutsAndLowerCases) {
    FFileType type(u"A description that is far longer than sixty-three characters, so it gets cut", u"WAVE",
                   u"WAVEFORM");
    FileTypeRecord record;
    memset(&record, 0x55, sizeof(record));
    fileTypeToRecord(type, record);
    EXPECT_EQ(record.typeCode, FFileType::makeTypeCode(u"WAVE"));
    EXPECT_STREQ(record.extension, "wavefor");
    EXPECT_EQ(strlen(record.description), 63u);

    memcpy(record.extension, "WAVUNTERM", 8); // no terminator inside the field
    FFileType back;
    back.setMimeType(u"audio/x-wav");
    fileTypeFromRecord(back, record);
    EXPECT_EQ(back.getExtension(), u"wavunte");
    EXPECT_TRUE(back.getMimeType().isEmpty());
    EXPECT_EQ(back.getDescription().length(), 63);
}

TEST(FPathInterface, mapsKindsAndFindsThePathBehindIt) {
    auto* path = new FPath(u"\\a\\b.txt", FPath::kFile);
    InterfaceRef ipath(FPathInterface::make(path));
    EXPECT_EQ(FPathInterface::toPath(ipath.path), path);
    EXPECT_EQ(FPath::fromUnknown(ipath.path), path);

    struct Case {
        int32 kind;
        int16 stored;
        int32 reported;
    } cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 1}, {4, 0, 0}, {-1, 0, 0}};
    for (const Case& c : cases) {
        ipath->setFullPath(u"\\a\\b", c.kind);
        EXPECT_EQ(path->getKind(), c.stored) << c.kind;
        int32 reported = -5;
        ipath->getKind(&reported);
        EXPECT_EQ(reported, c.reported) << c.kind;
    }
    path->release();
    char16 buffer[kPathBufferSize];
    EXPECT_EQ(ipath->getFullPath(buffer), kResultOk);
    EXPECT_EQ(std::u16string(buffer), u"\\a\\b");
}

TEST(FPathInterface, nativeNegativeKindReadsTheDisk) {
    TempFolder temp;
    ASSERT_TRUE(temp.ok());
    temp.makeFolder("dir");
    auto* path = new FNPath(FPath::kFile);
    InterfaceRef ipath(FPathInterface::make(path));
    String folderText, missingText;
    temp.path("dir", FPath::kFolder).getFullPath(folderText);
    temp.path("missing").getFullPath(missingText);
    ipath->setFullPath(folderText.text16(), -1);
    EXPECT_EQ(path->getKind(), FPath::kFolder);
    ipath->setFullPath(missingText.text16(), -1);
    EXPECT_EQ(path->getKind(), FPath::kFile);
    path->release();
}

TEST(FPathInterface, boundsCopiesAndExtensions) {
    auto* path = new FPath(u"\\f\\take.wav", FPath::kFile);
    InterfaceRef ipath(FPathInterface::make(path));
    char16 buffer[kPathBufferSize];
    EXPECT_EQ(ipath->getExtension(buffer), kResultOk);
    EXPECT_EQ(std::u16string(buffer), u"wav");
    EXPECT_EQ(ipath->getNameWithoutExtension(buffer), kResultOk);
    EXPECT_EQ(std::u16string(buffer), u"take");

    std::u16string longExtension = u"\\f\\take." + std::u16string(32, u'x');
    ipath->setFullPath(longExtension.c_str(), 0);
    buffer[0] = u'Q';
    EXPECT_EQ(ipath->getExtension(buffer), kResultFalse);
    EXPECT_EQ(buffer[0], u'Q');

    std::u16string tooLong = u"\\" + std::u16string(300, u'n');
    ipath->setFullPath(tooLong.c_str(), 0);
    EXPECT_EQ(ipath->getFullPath(buffer), kResultFalse);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(ipath->getFullPath(nullptr), kInvalidArgument);

    IPath* copy = nullptr;
    ASSERT_EQ(ipath->clone(&copy), kResultOk);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(FPathInterface::toPath(copy), path);
    copy->release();
    path->release();
}

TEST(FPathInterface, classIdsCreatePathsAndIterators) {
    ClassFactory* factory = ClassFactory::instance();
    FUnknown* made = factory->createInstance(IPath::iid);
    ASSERT_NE(made, nullptr);
    void* asPath = nullptr;
    ASSERT_EQ(made->queryInterface(IPath::kAlternativeIid, &asPath), kResultOk);
    static_cast<IPath*>(asPath)->release();
    EXPECT_NE(castToFNPath(FPathInterface::toPath(made)), nullptr);
    made->release();

    FUnknown* iteratorObject = factory->createInstance(IFolderIterator::iid);
    ASSERT_NE(iteratorObject, nullptr);
    void* queried = nullptr;
    ASSERT_EQ(iteratorObject->queryInterface(IFolderIterator::iid, &queried), kResultOk);
    auto* iterator = static_cast<IFolderIterator*>(queried);
    EXPECT_EQ(iterator->reset(), kUnexpected);
    EXPECT_EQ(iterator->next(), nullptr);

    TempFolder temp;
    ASSERT_TRUE(temp.ok());
    temp.writeFile("one.txt", "1");
    auto* folder = new FNPath(temp.folder());
    IPath* folderInterface = FPathInterface::make(folder);
    folder->release();
    EXPECT_EQ(iterator->open(folderInterface, false), kResultOk);
    IPath* entry = iterator->next();
    ASSERT_NE(entry, nullptr);
    char16 name[kPathBufferSize];
    entry->getName(name);
    EXPECT_EQ(std::u16string(name), u"one.txt");
    entry->release();
    EXPECT_EQ(iterator->next(), nullptr);
    EXPECT_EQ(iterator->reset(), kResultOk);
    folderInterface->release();

    auto* plain = new FPath(u"\\x\\", FPath::kFolder);
    IPath* plainInterface = FPathInterface::make(plain);
    plain->release();
    EXPECT_EQ(iterator->open(plainInterface, false), kInvalidArgument);
    plainInterface->release();

    iterator->release();
    iteratorObject->release();
}

TEST(FPathInterface, nativePathsAnswerIPathThemselvesAndReadKindsFromTheDisk) {
    TempFolder temp;
    ASSERT_TRUE(temp.ok());
    temp.makeFolder("dir");
    auto* path = new FNPath(FPath::kFile);
    void* queried = nullptr;
    ASSERT_EQ(path->queryInterface(IPath::iid, &queried), kResultOk);
    InterfaceRef ipath(static_cast<IPath*>(queried));
    // The path may go away first: the interface keeps it.
    path->release();
    String folderText;
    temp.path("dir", FPath::kFolder).getFullPath(folderText);
    ipath->setFullPath(folderText.text16(), -1);
    int32 kind = -5;
    ipath->getKind(&kind);
    EXPECT_EQ(kind, 1);
    EXPECT_NE(castToFNPath(FPathInterface::toPath(ipath.path)), nullptr);
}

// Chooses the given paths in every run.
class ChooseAll : public IFileSelector {
public:
    int32 run(const FileSelectorRequest&, CmContainer& chosen, int16& chosenType) override {
        for (const FNPath& path : answer) chosen.add(new FNPath(path));
        chosenType = 0;
        return static_cast<int32>(answer.size());
    }
    std::vector<FNPath> answer;
};

TEST(FPathInterface, pathsInTheSelectedObjectListAnswerIPath) {
    TempFolder temp;
    ASSERT_TRUE(temp.ok());
    ChooseAll selector;
    selector.answer = {temp.path("a.wav"), temp.path("b.wav")};
    FShellActions::setFileSelector(&selector);
    FileTypeRecord wav = {};
    memcpy(wav.extension, "wav", 4);
    FUnknown* list = nullptr;
    tresult result = FFileSystemInterface::instance().selectFiles(u"Open", &wav, 1, 0, nullptr, 0, &list);
    FShellActions::setFileSelector(nullptr);
    ASSERT_EQ(result, kResultOk);
    ASSERT_NE(list, nullptr);
    CmObject* object = castToCmObject(list);
    ASSERT_TRUE(object && object->isTypeOf("CmContainer"));
    auto* container = static_cast<CmContainer*>(object);
    ASSERT_EQ(container->count(), 2);
    for (int32 i = 0; i < 2; ++i) {
        void* queried = nullptr;
        ASSERT_EQ(container->at(i)->queryInterface(IPath::iid, &queried), kResultOk);
        InterfaceRef entry(static_cast<IPath*>(queried));
        char16 buffer[kPathBufferSize];
        ASSERT_EQ(entry->getFullPath(buffer), kResultOk);
        String expected;
        selector.answer[static_cast<size_t>(i)].getFullPath(expected);
        EXPECT_EQ(std::u16string(buffer), std::u16string(expected.text16()));
    }
    list->release();
}

// A plug-in's own path object, which the program only knows through its interface.
class ForeignPath : public IPath {
public:
    ForeignPath(const char16* text, int32 kind, const char8* extension) : text(text), kind(kind) {
        memset(&record, 0, sizeof(record));
        record.typeCode = FFileType::makeTypeCode(u"WAVE");
        strncpy(record.extension, extension, sizeof(record.extension) - 1);
        strncpy(record.description, "Foreign Wave", sizeof(record.description) - 1);
    }
    virtual ~ForeignPath() = default;
    tresult queryInterface(const TUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    tresult getFullPath(char16* buffer) override {
        std::u16string(text).copy(buffer, text.size());
        buffer[text.size()] = 0;
        return kResultOk;
    }
    tresult setFullPath(const char16*, int32) override { return kResultFalse; }
    tresult setName(const char16*) override { return kResultFalse; }
    tresult getName(char16*) override { return kResultFalse; }
    tresult getFolder(char16*) override { return kResultFalse; }
    tresult getKind(int32* out) override {
        *out = kind;
        return kResultOk;
    }
    tresult append(const char16*, int32) override { return kResultFalse; }
    tresult goToParent() override { return kResultFalse; }
    tresult getFileType(FileTypeRecord* out) override {
        *out = record;
        return kResultOk;
    }
    tresult setFileType(const FileTypeRecord*) override { return kResultFalse; }
    tresult makeUniqueName() override { return kResultFalse; }
    tresult clone(IPath**) override { return kResultFalse; }
    tresult appendFileTypeExtension(bool) override { return kResultFalse; }
    tresult getExtension(char16*) override { return kResultFalse; }
    tresult getNameWithoutExtension(char16*) override { return kResultFalse; }

    std::u16string text;
    int32 kind;
    FileTypeRecord record;
};

TEST(FPathInterface, pathsMadeFromAForeignInterfaceTakeKindTextAndType) {
    struct Case {
        const char16* text;
        int32 kind;
        int16 expectedKind;
        const char16* folder;
        const char16* name;
    } cases[] = {
        {u"\\audio\\take.WAV", 0, FPath::kFile, u"\\audio\\", u"take.WAV"},
        {u"\\audio\\takes", 1, FPath::kFolder, u"\\audio\\", u"takes"},
        {u"\\audio\\take.lnk", 2, FPath::kLink, u"\\audio\\", u"take.lnk"},
        {u"\\audio\\odd", 7, FPath::kFile, u"\\audio\\", u"odd"},
        {u"\\", 0, FPath::kFolder, u"\\", u""},
    };
    for (const Case& c : cases) {
        ForeignPath foreign(c.text, c.kind, "WAV");
        FPath path(foreign);
        FNPath native(foreign);
        for (FPath* made : {&path, static_cast<FPath*>(&native)}) {
            EXPECT_EQ(made->getKind(), c.expectedKind) << c.kind;
            EXPECT_EQ(made->getFolder(), c.folder) << c.kind;
            EXPECT_EQ(made->getName(), c.name) << c.kind;
            EXPECT_EQ(made->peekFileType().getTypeCode(), FFileType::makeTypeCode(u"WAVE"));
            EXPECT_EQ(made->peekFileType().getExtension(), u"wav");
            EXPECT_EQ(made->peekFileType().getDescription(), u"Foreign Wave");
        }
        EXPECT_EQ(native.getCachedSize(), 0);
    }
}

} // namespace
