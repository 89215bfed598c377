// The media descriptor: its display name from the file and the history number, the length text,
// the online check, the copy, the interface other components use, the rename of its file, and
// both stored forms (the attribute keys with the earlier ones still read; the binary layout of
// its class version, the older one without entries, and this program's earlier layout).
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/edit/commands/mstructurecommands.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/media/pmediadescriptor.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/model/project/mcopymodeflags.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mrootupdater.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/project/mtracklist.h"
#include "tests/model/audio/audiomodeltesting.h"
#include "tests/support/bytes.h"
#include "tests/support/model/poolfakeclips.h"
#include "tests/support/model/poolhelpers.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The plain descriptor as a class the archive can make, with a frame count and rate of its own,
// keeping the change messages it would tell its dependents.
class DescriptorFormMedium : public PMediaDescriptor {
public:
    CMOBJECT_CLASS(DescriptorFormMedium, PMediaDescriptor)
    using PMediaDescriptor::PMediaDescriptor;
    CmObject* clone() const override { return new DescriptorFormMedium(*this); }

    int64 getFrameCount() const override { return frames; }
    float getSampleRate() const override { return rate; }
    void notifyChangedLater(int32 message) override { messages.push_back(message); }

    int64 frames = 0;
    float rate = 0.0f;
    std::vector<int32> messages;
};

// A value object kept among the additional attributes.
class DescriptorFormValue : public CmObject {
public:
    CMOBJECT_CLASS(DescriptorFormValue, CmObject)
    CmObject* clone() const override { return new DescriptorFormValue; }
};

} // namespace

CMOBJECT_REGISTER(DescriptorFormMedium, PMediaDescriptor, 0)
CMOBJECT_REGISTER(DescriptorFormValue, CmObject, 0)

namespace {

std::string descriptorFormText(const String& text) {
    return String(text).text8();
}

std::string descriptorFormFromHex(const char* hex) {
    std::string bytes;
    for (const char* at = hex; at[0] && at[1]; at += 2)
        bytes += char(std::stoi(std::string(at, 2), nullptr, 16));
    return bytes;
}

DescriptorFormMedium* makeDescriptorFormMedium() {
    FNPath path(u"/rec/Take.wav", FPath::kFile);
    auto* medium = new DescriptorFormMedium(&path);
    medium->setOriginTime(12.5);
    medium->setHistoryNumber(2);
    medium->setAssetOID(u"asset-7");
    FAttributes& additional = medium->getAdditional();
    additional.setInt("Take", 7);
    additional.setString("Note", u"Live");
    additional.setInt("Scratch", 1, FAttributeValue::kCreateNotStored);
    return medium;
}

std::string writeDescriptorFormMedium(PMediaDescriptor* medium) {
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        EXPECT_TRUE(writer.writeObject(medium));
    }
    return streamBytes(stream);
}

// Reads the medium of bytes; null when it cannot. version gets the class version the archive
// recorded for the descriptor.
DescriptorFormMedium* readDescriptorFormMedium(const std::string& bytes, int32& version) {
    FMemoryStream stream;
    fillStream(stream, bytes);
    CmBinaryArchive reader(&stream, false);
    CmObject* object = reader.readObject("DescriptorFormMedium");
    version = reader.getClassVersion("PMediaDescriptor");
    if (reader.getStatus() != 0) {
        if (object) object->release();
        return nullptr;
    }
    return static_cast<DescriptorFormMedium*>(object);
}

// The bytes with the descriptor's recorded class version set to version.
std::string withDescriptorFormVersion(std::string bytes, int16 version) {
    const std::string name("PMediaDescriptor", 17);
    const size_t at = bytes.find(name);
    EXPECT_NE(at, std::string::npos);
    if (at == std::string::npos) return bytes;
    bytes[at + name.size()] = char(version & 0xFF);
    bytes[at + name.size() + 1] = char((version >> 8) & 0xFF);
    return bytes;
}

// A medium as this program wrote it before (class version 0: flags, origin time, history number
// and asset id after the path, the additional attributes as one archived tree, which kept the
// entry marked not to be stored), made with makeDescriptorFormMedium and that writer.
const char* const kEarlierDescriptorForm =
    "feffffff11000000504d6564696144657363726970746f72000000feffffff0a0000004d4c6973744e6f6465000000fe"
    "ffffff0a0000004d446174614e6f6465000000feffffff09000000436d4f626a656374000000ffffffff150000004465"
    "7363726970746f72466f726d4d656469756d000000f40000000c00000054616b652e77617600efbbbf01000000000000"
    "000000f03f00000000feffffff060000004650617468000000ffffffff07000000464e50617468000000330000000c00"
    "000054616b652e77617600efbbbf00000000000000000000000000000000010000000000090000005c7265635c00efbb"
    "bf080000000000000000002940020000000b00000061737365742d3700efbbbfffffffff0b0000004174747269627574"
    "657300000044000000030000000500000054616b650001000700000000000000050000004e6f7465000800080000004c"
    "69766500efbbbf08000000536372617463680001000100000000000000";

} // namespace

TEST(PMediaDescriptor, theDisplayNameIsTheFileNameWithTheHistoryNumberAfterIt) {
    const struct {
        const char16* path;
        int32 history;
        const char* name;
    } cases[] = {
        {nullptr, 0, ""},
        {u"/rec/Take.wav", 0, "Take"},
        {u"/rec/Take.wav", 1, "Take (2)"},
        {u"/rec/Take.wav", 2, "Take (3)"},
        {u"/rec/Two.Dots.aif", 0, "Two.Dots"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FNPath file(c.path ? c.path : u"", FPath::kFile);
        DescriptorFormMedium medium(c.path ? &file : nullptr);
        medium.setHistoryNumber(c.history);
        EXPECT_EQ(descriptorFormText(medium.getName()), c.name);
        EXPECT_EQ(std::string(String(medium.getDisplayName()).text8()), c.name);
        if (!c.path) {
            EXPECT_FALSE(medium.isOnline());
            EXPECT_EQ(medium.getPath(0), nullptr);
            EXPECT_EQ(medium.getFilePath(), nullptr);
        }
        EXPECT_EQ(medium.getPath(1), nullptr);
    }
}

TEST(PMediaDescriptor, theLengthTextSwitchesToMinutesAtSixtyAndToHoursAtThirtySixHundredSeconds) {
    const struct {
        int64 frames;
        float rate;
        const char* text;
    } cases[] = {
        {0, 0.0f, "0.000 s"},          {59999, 1000.0f, "59.999 s"},
        {60000, 1000.0f, "1:00 m"},    {90 * 48000, 48000.0f, "1:30 m"},
        {3599000, 1000.0f, "59:59 m"}, {3600000, 1000.0f, "1:00:00 h"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        DescriptorFormMedium medium;
        medium.frames = c.frames;
        medium.rate = c.rate;
        String text;
        EXPECT_TRUE(medium.getLengthText(text));
        EXPECT_EQ(descriptorFormText(text), c.text);
    }
    DescriptorFormMedium medium;
    medium.frames = 96000;
    medium.rate = 48000.0f;
    String info;
    EXPECT_TRUE(medium.getInfoText(info));
    EXPECT_EQ(descriptorFormText(info), "48.000 kHz   96000 Frames   2.000 s");
}

TEST(PMediaDescriptor, aFileThatComesBackIsReportedOnceAndAFirstCheckIsNot) {
    TempFolder folder("descriptor-online");
    ASSERT_TRUE(folder.ok());
    folder.writeFile("Take.wav", "RIFF");
    const FNPath file = folder.path("Take.wav");
    DescriptorFormMedium medium(&file);
    medium.messages.clear();

    EXPECT_TRUE(medium.isOnline());
    EXPECT_TRUE(medium.hasStateFlag(PMediaDescriptor::kOnlineChecked));
    EXPECT_TRUE(medium.messages.empty()) << "a first check told the dependents";

    ASSERT_EQ(std::remove(folder.nativeOf("Take.wav").c_str()), 0);
    EXPECT_TRUE(medium.isOnline()) << "the state is kept until it is checked again";
    EXPECT_FALSE(medium.checkOnline());
    EXPECT_FALSE(medium.isOnline());
    EXPECT_TRUE(medium.messages.empty());

    folder.writeFile("Take.wav", "RIFF");
    EXPECT_TRUE(medium.checkOnline());
    EXPECT_TRUE(medium.checkOnline());
    EXPECT_EQ(medium.messages, std::vector<int32>{1}) << "the medium that came back is told once";

    // A new path is checked anew.
    const FNPath elsewhere = folder.path("Gone.wav");
    EXPECT_TRUE(medium.setPath(&elsewhere, 0));
    EXPECT_FALSE(medium.hasStateFlag(PMediaDescriptor::kOnlineChecked));
    EXPECT_FALSE(medium.isOnline());
    EXPECT_FALSE(medium.setPath(&file, 1));
    // Only absolute paths count as present.
    FNPath relative(u"Take.wav", FPath::kFile);
    EXPECT_TRUE(medium.setPath(&relative, 0));
    EXPECT_FALSE(medium.fileExists(0));
}

TEST(PMediaDescriptor, aCopyKeepsFileAssetAndOriginButNotHistoryPoolOrState) {
    DescriptorFormMedium* medium = makeDescriptorFormMedium();
    medium->markRecorded();
    medium->setMark();
    PPool pool;
    medium->setPool(&pool);
    CmObject* made = medium->clone();
    ASSERT_NE(made, nullptr);
    auto* copy = static_cast<DescriptorFormMedium*>(made);
    ASSERT_NE(copy->getPath(), nullptr);
    EXPECT_TRUE(copy->getPath()->isEqual(medium->getPath()));
    EXPECT_NE(copy->getPath(), medium->getPath()) << "the copy shares the path object";
    EXPECT_EQ(descriptorFormText(copy->getAssetOID()), "asset-7");
    EXPECT_EQ(copy->getOriginTime(), 12.5);
    EXPECT_EQ(copy->getHistoryNumber(), 0);
    EXPECT_EQ(copy->getPool(), nullptr);
    EXPECT_EQ(copy->getStateFlags(), 0);
    EXPECT_EQ(descriptorFormText(copy->getName()), "Take");
    EXPECT_TRUE(copy->isEqual(medium));
    copy->release();
    medium->setPool(nullptr);
    medium->release();
}

TEST(PMediaDescriptor, theInterfaceKeepsValuesByTypeAndLendsThemBack) {
    DescriptorFormMedium medium;
    void* found = nullptr;
    ASSERT_EQ(medium.queryInterface(IMediaDescriptor::iid, &found), kResultOk);
    auto* descriptor = static_cast<IMediaDescriptor*>(found);

    auto* object = new DescriptorFormValue;
    struct Case {
        const char* id;
        FTaggedValue value;
        bool persistent;
        int32 setResult;
        int16 kindBack;
    };
    FTaggedValue unknownKind;
    unknownKind.type = 0x40;
    const Case cases[] = {
        {"Int", FTaggedValue(int64(42)), true, 0, FTaggedValue::kInteger},
        {"Float", FTaggedValue(0.25), true, 0, FTaggedValue::kFloat},
        {"Narrow", FTaggedValue("abc"), true, 0, FTaggedValue::kString8},
        {"Wide", FTaggedValue(u"wide"), false, 0, FTaggedValue::kString16},
        {"Object", FTaggedValue(static_cast<FUnknown*>(static_cast<FObject*>(object))), true, 0,
         FTaggedValue::kObject},
        {"Odd", unknownKind, true, IMediaDescriptor::kNotImplemented, FTaggedValue::kEmpty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(descriptor->setAttribute(c.id, c.value, c.persistent), c.setResult);
        FTaggedValue back;
        const int32 got = descriptor->getAttribute(c.id, back);
        EXPECT_EQ(got, c.kindBack == FTaggedValue::kEmpty ? 1 : 0);
        EXPECT_EQ(back.getKind(), c.kindBack);
        EXPECT_FALSE(back.isOwned()) << "values are lent";
        EXPECT_EQ(descriptor->hasAttribute(c.id), c.kindBack == FTaggedValue::kEmpty ? 1 : 0);
    }
    FTaggedValue back;
    ASSERT_EQ(descriptor->getAttribute("Int", back), 0);
    EXPECT_EQ(back.value.intValue, 42);
    ASSERT_EQ(descriptor->getAttribute("Narrow", back), 0);
    EXPECT_STREQ(back.value.string8, "abc");
    back.clear();
    // A value set with persistent false is neither stored nor copied; one set again keeps that.
    FStringIDAttribute* wide = medium.findAdditional()->find("Wide");
    ASSERT_NE(wide, nullptr);
    EXPECT_TRUE(wide->hasMark(FAttributeValue::kNotStored));
    EXPECT_TRUE(wide->hasMark(FAttributeValue::kNotCopied));
    EXPECT_EQ(descriptor->setAttribute("Int", FTaggedValue(int64(7)), false), 0);
    EXPECT_FALSE(medium.findAdditional()->find("Int")->hasMark(FAttributeValue::kNotStored));

    EXPECT_EQ(descriptor->removeAttribute("Int"), 0);
    EXPECT_EQ(descriptor->removeAttribute("Int"), 1);
    EXPECT_EQ(descriptor->hasAttribute("Int"), 1);

    // Without a pool the rename is refused as such.
    EXPECT_EQ(descriptor->renameFile(u"New.wav", 0), IMediaDescriptor::kNoPool);
    EXPECT_EQ(descriptor->getOwningPool(), nullptr);
    descriptor->markRecorded();
    descriptor->setMark();
    EXPECT_EQ(medium.getStateFlags(), PMediaDescriptor::kRecorded | PMediaDescriptor::kNewFile);
    descriptor->setOriginTime(3.0);
    EXPECT_EQ(descriptor->getOriginTime(), 3.0);
    EXPECT_EQ(descriptor->setFilePath(static_cast<FObject*>(object)), 1);
    FNPath file(u"/rec/Other.wav", FPath::kFile);
    EXPECT_EQ(descriptor->setFilePath(static_cast<FObject*>(&file)), 0);
    EXPECT_EQ(descriptorFormText(medium.getName()), "Other");
    descriptor->release();
    // The medium keeps a reference of its own on the value; this one is the test's.
    object->release();
}

TEST(PMediaDescriptor, aRenameTakesOnlyAPlainNameAndStaysInTheFilesFolder) {
    TempFolder folder("descriptor-rename");
    ASSERT_TRUE(folder.ok());
    folder.makeFolder("Audio");
    folder.writeFile("Audio/Take.wav", "RIFF");
    const struct {
        const char16* name;
        bool renamed;
    } cases[] = {
        {u"", false},           {u".", false},          {u"..", false},      {u"../Up.wav", false},
        {u"Sub/In.wav", false}, {u"..\\Up.wav", false}, {u"Kept.wav", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(String(c.name).text8());
        const FNPath file = folder.path("Audio/Take.wav");
        DescriptorFormMedium medium(&file);
        EXPECT_EQ(medium.renameFile(c.name), c.renamed);
        EXPECT_EQ(folder.exists("Audio/Take.wav"), !c.renamed);
        if (c.renamed) {
            EXPECT_TRUE(folder.exists("Audio/Kept.wav"));
            EXPECT_EQ(descriptorFormText(medium.getName()), "Kept");
        }
    }
    EXPECT_FALSE(folder.exists("Up.wav"));
    DescriptorFormMedium pathless;
    EXPECT_FALSE(pathless.renameFile(u"Any.wav"));
}

TEST(PMediaDescriptor, deletingAMissingFileSucceedsAndAPathlessOneFails) {
    TempFolder folder("descriptor-delete");
    ASSERT_TRUE(folder.ok());
    folder.writeFile("Take.wav", "RIFF");
    const FNPath file = folder.path("Take.wav");
    DescriptorFormMedium medium(&file);
    EXPECT_TRUE(medium.deleteFile(false));
    EXPECT_FALSE(folder.exists("Take.wav"));
    EXPECT_TRUE(medium.deleteFile(false));
    DescriptorFormMedium pathless;
    EXPECT_FALSE(pathless.deleteFile(false));
}

namespace {

// Runs the test from inside a folder and goes back to where it was.
class DescriptorWorkingFolder {
public:
    explicit DescriptorWorkingFolder(const std::string& folder) {
        if (getcwd(previous, sizeof(previous)) && chdir(folder.c_str()) == 0) entered = true;
    }
    ~DescriptorWorkingFolder() {
        if (entered && chdir(previous) != 0) ADD_FAILURE() << "could not go back to " << previous;
    }
    bool ok() const { return entered; }

private:
    char previous[4096] = {};
    bool entered = false;
};

} // namespace

// A stored path that is not absolute names no file of the medium (it reports missing), so the
// file of that name in the program's current folder is neither deleted nor renamed.
TEST(PMediaDescriptor, aPathThatIsNotAbsoluteTouchesNoFileOfTheCurrentFolder) {
    TempFolder folder("descriptor-relative");
    ASSERT_TRUE(folder.ok());
    DescriptorWorkingFolder inside(folder.nativeOf(""));
    ASSERT_TRUE(inside.ok());
    const struct {
        const char* what;
        bool (*operation)(PMediaDescriptor&);
        bool result;
    } cases[] = {
        {"delete", [](PMediaDescriptor& m) { return m.deleteFile(false); }, true},
        {"rename", [](PMediaDescriptor& m) { return m.renameFile(u"Moved.wav"); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folder.writeFile("Take.wav", "RIFF");
        const FNPath relative(u"Take.wav", FPath::kFile);
        DescriptorFormMedium medium(&relative);
        ASSERT_FALSE(medium.fileExists(0));
        EXPECT_EQ(c.operation(medium), c.result);
        EXPECT_TRUE(folder.exists("Take.wav"));
        EXPECT_FALSE(folder.exists("Moved.wav"));
    }
}

TEST(PMediaDescriptorForm, theAttributeFormLeavesOutZeroesAndReadsTheEarlierKeys) {
    FNPath path(u"/rec/Take.wav", FPath::kFile);
    DescriptorFormMedium plain(&path);
    FAttributes stored;
    ASSERT_TRUE(plain.storeAttributes(stored));
    EXPECT_TRUE(stored.contains(PMediaDescriptor::kPathKey));
    EXPECT_FALSE(stored.contains(PMediaDescriptor::kHistoryNumberKey));
    EXPECT_FALSE(stored.contains(PMediaDescriptor::kOriginTimeKey));
    EXPECT_FALSE(stored.contains(PMediaDescriptor::kAssetKey));
    EXPECT_TRUE(plain.hasStateFlag(PMediaDescriptor::kArchived));

    DescriptorFormMedium* full = makeDescriptorFormMedium();
    FAttributes written;
    // The stored tree borrows the medium's path and list, as a writer does until it wrote them.
    ASSERT_TRUE(full->storeAttributes(written));
    DescriptorFormMedium back;
    ASSERT_TRUE(back.restoreAttributes(written));
    EXPECT_EQ(back.getHistoryNumber(), 2);
    EXPECT_EQ(back.getOriginTime(), 12.5);
    EXPECT_EQ(descriptorFormText(back.getAssetOID()), "asset-7");
    EXPECT_EQ(descriptorFormText(back.getName()), "Take (3)");
    EXPECT_EQ(back.getAdditional().getIntValue("Take"), 7);

    // What earlier files of this program hold: "History" and "Flags" (online state dropped).
    FAttributes earlier;
    earlier.setObject(PMediaDescriptor::kPathKey, &path, false);
    earlier.setInt(PMediaDescriptor::kEarlierHistoryKey, 1);
    earlier.setInt(PMediaDescriptor::kEarlierFlagsKey, PMediaDescriptor::kRecorded |
                                                           PMediaDescriptor::kOnline |
                                                           PMediaDescriptor::kOnlineChecked);
    DescriptorFormMedium old;
    ASSERT_TRUE(old.restoreAttributes(earlier));
    EXPECT_EQ(old.getHistoryNumber(), 1);
    EXPECT_EQ(old.getStateFlags(), PMediaDescriptor::kRecorded | PMediaDescriptor::kArchived);
    EXPECT_EQ(descriptorFormText(old.getName()), "Take (2)");

    // While a copy is made the archived mark stays off.
    CopyModeScope copying(CopyModeFlags::restoreMode, CopyModeFlags::kCopy);
    DescriptorFormMedium copied;
    ASSERT_TRUE(copied.restoreAttributes(written));
    EXPECT_FALSE(copied.hasStateFlag(PMediaDescriptor::kArchived));
    full->release();
}

TEST(PMediaDescriptorForm, writesItsAdditionalAttributesAsCountedEntriesBehindItsClassVersion) {
    DescriptorFormMedium* medium = makeDescriptorFormMedium();
    const std::string bytes = writeDescriptorFormMedium(medium);
    medium->release();
    int32 version = -1;
    DescriptorFormMedium* read = readDescriptorFormMedium(bytes, version);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(version, PMediaDescriptor::kClassVersion);
    // Asset id, the int16 0, history number 2, origin time 12.5, then the count of the stored
    // entries.
    const std::string layout("asset-7\0\xef\xbb\xbf\0\0\2\0\0\0\0\0\0\0\0\0\x29\x40\2\0\0\0", 28);
    EXPECT_NE(bytes.find(layout), std::string::npos);
    EXPECT_FALSE(read->getAdditional().contains("Scratch")) << "an entry not to be stored was written";
    read->release();
}

TEST(PMediaDescriptorForm, readsTheCurrentTheOlderAndThisProgramsEarlierLayout) {
    DescriptorFormMedium* medium = makeDescriptorFormMedium();
    const std::string current = writeDescriptorFormMedium(medium);
    medium->release();
    const struct {
        const char* what;
        std::string bytes;
        int32 earlierBit;
        int32 version;
        bool entries; // "Take" and "Note" are read
        bool scratch; // the entry marked not to be stored
    } cases[] = {
        {"counted entries", current, 0, 1, true, false},
        {"counted entries in a file of this platform", current, CopyModeFlags::kEarlierLinuxLayout, 1, true,
         false},
        {"the older layout without entries", withDescriptorFormVersion(current, 0), 0, 0, false, false},
        {"this program's earlier layout", descriptorFormFromHex(kEarlierDescriptorForm),
         CopyModeFlags::kEarlierLinuxLayout, 0, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CopyModeScope scope(CopyModeFlags::restoreMode, c.earlierBit);
        int32 version = -1;
        DescriptorFormMedium* read = readDescriptorFormMedium(c.bytes, version);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(version, c.version);
        ASSERT_NE(read->getPath(), nullptr);
        EXPECT_EQ(descriptorFormText(read->getPath()->getName()), "Take.wav");
        EXPECT_EQ(descriptorFormText(read->getName()), "Take (3)");
        EXPECT_EQ(read->getOriginTime(), 12.5);
        EXPECT_EQ(read->getHistoryNumber(), 2);
        EXPECT_EQ(descriptorFormText(read->getAssetOID()), "asset-7");
        EXPECT_TRUE(read->hasStateFlag(PMediaDescriptor::kArchived));
        FAttributes* additional = read->findAdditional();
        EXPECT_EQ(additional && additional->contains("Take"), c.entries);
        EXPECT_EQ(additional && additional->contains("Note"), c.entries);
        EXPECT_EQ(additional && additional->contains("Scratch"), c.scratch);
        read->release();
    }
}

TEST(PMediaDescriptorForm, anEntryThatCannotBeReadIsDroppedAndTheNextOnesAreRead) {
    DescriptorFormMedium* medium = makeDescriptorFormMedium();
    medium->getAdditional().setObject("Thing", new DescriptorFormValue, true);
    medium->getAdditional().setInt("After", 3);
    std::string bytes = writeDescriptorFormMedium(medium);
    medium->release();
    // The value's class becomes one that is not registered: its entry cannot be made.
    const std::string className = "DescriptorFormValue";
    const size_t named = bytes.find(className);
    ASSERT_NE(named, std::string::npos);
    bytes[named + className.size() - 1] = 'X';
    int32 version = -1;
    DescriptorFormMedium* read = readDescriptorFormMedium(bytes, version);
    ASSERT_NE(read, nullptr);
    FAttributes& additional = read->getAdditional();
    EXPECT_FALSE(additional.contains("Thing"));
    EXPECT_EQ(additional.getIntValue("Take"), 7);
    EXPECT_EQ(additional.getIntValue("After"), 3);
    read->release();
}

namespace {

// A pool link that records what a medium asks of its pool; the media it takes in become its own.
class DescriptorLinkRecorder : public PMediaDescriptor::PoolLink {
public:
    ~DescriptorLinkRecorder() override {
        for (PMediaDescriptor* medium : taken) medium->release();
    }
    IMediaPool* interfaceOf(PPool&) override { return nullptr; }
    void insertMedium(PPool& pool, PMediaDescriptor& medium) override {
        calls.push_back("insert");
        medium.setPool(&pool);
        taken.push_back(&medium);
    }
    bool isInTrash(PPool&, PMediaDescriptor&) override { return inTrash; }
    void moveMediumToTrash(PPool&, PMediaDescriptor&) override {
        calls.push_back("to trash");
        inTrash = true;
    }
    void restoreMediumFromTrash(PPool&, PMediaDescriptor&) override {
        calls.push_back("from trash");
        inTrash = false;
    }
    void notify(PPool&, PMediaDescriptor&, int32 message) override {
        calls.push_back("notify " + std::to_string(message));
    }
    bool renameMediumFile(PPool&, PMediaDescriptor&, const char16* name, int32) override {
        calls.push_back(std::string("rename ") + String(name).text8());
        return true;
    }

    std::vector<std::string> calls;
    std::vector<PMediaDescriptor*> taken;
    bool inTrash = false;
};

class DescriptorChangeObserver : public PMediaDescriptor::Observer {
public:
    void changed(PMediaDescriptor*) override { ++changes; }
    bool mayProceed(PMediaDescriptor*, CmObject*) override { return answer; }
    void event(PMediaDescriptor*, CmObject*) override { ++events; }
    int changes = 0, events = 0;
    bool answer = true;
};

} // namespace

TEST(PMediaDescriptor, aDeliveredChangePullsAUsedMediumIntoThePoolAndSendsAnUnusedRecordingToTheTrash) {
    DescriptorLinkRecorder link;
    DescriptorChangeObserver observer;
    // The pools' own link is put back afterwards.
    PMediaDescriptor::PoolLink* installed = PMediaDescriptor::getPoolLink();
    PMediaDescriptor::setPoolLink(&link);
    PMediaDescriptor::addObserver(&observer);
    {
        auto* root = new MRoot(nullptr);
        root->setQueueingChanges(true);
        auto* list = new MTrackList(u"Tracks");
        root->setDataNode(list);
        list->release();
        auto* audio = new FakeClipAudio(44100, 44100.0f, u"/rec/Take.wav");
        auto* clip = new PAudioClip(audio);
        audio->release();
        clip->markRecorded();
        auto* node = new MListNode(u"Track");
        auto* track = new MTrackEvent(node);
        node->release();
        auto* event = new MAudioEvent(clip);
        event->setLength(1.0);
        ASSERT_TRUE(node->addEvent(event));
        // The steps run with the root's update pass, as the program makes it: the track brings
        // the clip into the project.
        auto deliver = [root] { root->getUpdater()->deliverChanges(); };
        ASSERT_TRUE(list->addEvent(track));
        EXPECT_TRUE(link.calls.empty()) << "the step waits for the update pass";
        deliver();
        EXPECT_EQ(link.calls, (std::vector<std::string>{"insert", "notify 1"}));
        EXPECT_EQ(clip->getPool(), root->getPool());
        EXPECT_EQ(observer.changes, 1);

        // No event plays the recording any more: it goes to the Trash, and comes back when played.
        link.calls.clear();
        ASSERT_TRUE(node->removeEvent(event));
        deliver();
        EXPECT_EQ(link.calls, (std::vector<std::string>{"to trash", "notify 1"}));
        link.calls.clear();
        ASSERT_TRUE(node->addEvent(event));
        deliver();
        EXPECT_EQ(link.calls, (std::vector<std::string>{"from trash", "notify 1"}));

        // While the project is read nothing moves and only a medium of no root tells its pool.
        link.calls.clear();
        root->setQueueingChanges(false);
        ASSERT_TRUE(node->removeEvent(event));
        deliver();
        clip->onChangeDelivered(1);
        EXPECT_TRUE(link.calls.empty());
        ASSERT_TRUE(node->addEvent(event));
        EXPECT_EQ(clip->renameFile(u"New.wav", 0), 0);
        for (const char16* refused : {u"../Up.wav", u"Sub/In.wav", u"..", u""})
            EXPECT_EQ(clip->renameFile(refused, 0), 1);
        EXPECT_EQ(link.calls, std::vector<std::string>{"rename New.wav"})
            << "a name that leaves the folder reached the pool";

        EXPECT_TRUE(PMediaDescriptor::askObservers(clip, nullptr));
        observer.answer = false;
        EXPECT_FALSE(PMediaDescriptor::askObservers(clip, nullptr));
        PMediaDescriptor::tellObservers(clip, nullptr);
        EXPECT_EQ(observer.events, 1);
        clip->release();
        root->release();
    }
    PMediaDescriptor::removeObserver(&observer);
    PMediaDescriptor::setPoolLink(installed);
}

namespace {

// A project that queues its changes, with a track list and the pool's own link: a recorded clip
// that no pool holds yet, played by events placed on tracks as the program places them. The
// steps end with the root's update pass.
class DescriptorUseProject {
public:
    DescriptorUseProject() : root(new MRoot(nullptr)) {
        root->setQueueingChanges(true);
        list = addPoolTrackList(*root);
        clip = newPoolFakeClip(u"/rec/Take.wav", clips);
        clip->markRecorded();
    }
    ~DescriptorUseProject() {
        for (MEvent* event : outside) event->release();
        root->release();
        for (PAudioClip* held : clips) held->release();
    }
    DescriptorUseProject(const DescriptorUseProject&) = delete;
    DescriptorUseProject& operator=(const DescriptorUseProject&) = delete;

    // A track, in the project unless inProject is false; its content node.
    MListNode* addTrack(bool inProject = true) {
        auto* node = new MListNode(u"Track");
        auto* track = new MTrackEvent(node);
        node->release();
        tracks.push_back(track);
        if (inProject)
            EXPECT_TRUE(list->addEvent(track));
        else
            outside.push_back(track);
        return node;
    }
    // An event of the clip on node (which keeps it).
    MAudioEvent* place(MListNode* node) {
        auto* event = new MAudioEvent(clip);
        event->setStart(2.0 * node->getEventCount());
        event->setLength(1.0);
        EXPECT_TRUE(node->addEvent(event));
        return event;
    }
    // Takes event out of node; the fixture keeps it.
    void take(MListNode* node, MEvent* event) {
        EXPECT_TRUE(node->removeEvent(event));
        outside.push_back(event);
    }
    void deliver() { root->getUpdater()->deliverChanges(); }
    PPool* pool() const { return root->getPool(); }

    MRoot* root;
    MTrackList* list = nullptr;
    PAudioClip* clip = nullptr;
    std::vector<PAudioClip*> clips;
    std::vector<MTrackEvent*> tracks;
    // What the fixture releases: events taken out, tracks never placed.
    std::vector<MEvent*> outside;
};

} // namespace

// Placing and removing the events of a recording on the program's own paths (the node calls that
// every edit, undo and redo make, and the update pass) moves it between the pool's "Audio" folder
// and its Trash.
TEST(PMediaDescriptor, aRecordingJoinsThePoolWhenPlacedAndGoesToTheTrashWhenNoEventOfTheProjectPlaysIt) {
    enum Place { kAudio, kTrash };
    struct Case {
        const char* what;
        void (*steps)(DescriptorUseProject&);
        Place expected;
    };
    const Case cases[] = {
        {"an event placed on a track of the project", [](DescriptorUseProject& p) { p.place(p.addTrack()); },
         kAudio},
        {"a track that brings its event into the project",
         [](DescriptorUseProject& p) {
             MListNode* node = p.addTrack(false);
             p.place(node);
             p.outside.pop_back();
             EXPECT_TRUE(p.list->addEvent(p.tracks.back()));
         },
         kAudio},
        {"its last event removed",
         [](DescriptorUseProject& p) {
             MListNode* node = p.addTrack();
             MAudioEvent* event = p.place(node);
             p.deliver();
             p.take(node, event);
         },
         kTrash},
        {"one of its two events removed",
         [](DescriptorUseProject& p) {
             MListNode* node = p.addTrack();
             MAudioEvent* event = p.place(node);
             p.place(p.addTrack());
             p.deliver();
             p.take(node, event);
         },
         kAudio},
        {"the track of its event removed",
         [](DescriptorUseProject& p) {
             p.place(p.addTrack());
             p.deliver();
             MTrackEvent* track = p.tracks.back();
             EXPECT_TRUE(p.list->removeEvent(track));
             p.outside.push_back(track);
         },
         kTrash},
        {"its event moved to another track in one step",
         [](DescriptorUseProject& p) {
             MListNode* from = p.addTrack();
             MAudioEvent* event = p.place(from);
             MListNode* to = p.addTrack();
             p.deliver();
             EXPECT_TRUE(from->removeEvent(event));
             EXPECT_TRUE(to->addEvent(event));
         },
         kAudio},
        {"the removal of its last event undone",
         [](DescriptorUseProject& p) {
             MListNode* node = p.addTrack();
             MAudioEvent* event = p.place(node);
             p.deliver();
             EXPECT_TRUE(p.pool()->containsMedia(p.clip)) << "placed";
             auto* remove = new MRemoveCommand(event, node);
             EXPECT_TRUE(remove->doIt());
             p.deliver();
             EXPECT_TRUE(p.pool()->isMediumInTrash(p.clip)) << "removed";
             EXPECT_TRUE(remove->undoIt());
             remove->release();
         },
         kAudio},
        {"the removal of its last event undone and redone",
         [](DescriptorUseProject& p) {
             MListNode* node = p.addTrack();
             MAudioEvent* event = p.place(node);
             p.deliver();
             EXPECT_TRUE(p.pool()->containsMedia(p.clip)) << "placed";
             auto* remove = new MRemoveCommand(event, node);
             EXPECT_TRUE(remove->doIt());
             p.deliver();
             EXPECT_TRUE(remove->undoIt());
             p.deliver();
             EXPECT_FALSE(p.pool()->isMediumInTrash(p.clip)) << "undone";
             EXPECT_TRUE(remove->redoIt());
             // The command holds the event while it is out of the node, and lets it go now.
             remove->release();
         },
         kTrash},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DescriptorUseProject project;
        ASSERT_NE(project.pool(), nullptr);
        c.steps(project);
        project.deliver();
        PPool* pool = project.pool();
        EXPECT_EQ(project.clip->getPool(), pool);
        EXPECT_TRUE(pool->containsMedia(project.clip));
        EXPECT_EQ(pool->countMedia(), 1) << "the clip joined once";
        EXPECT_EQ(pool->getFolderForMedium(project.clip),
                  c.expected == kAudio ? pool->getAudioFolder() : pool->getTrashFolder());
    }
}

// A recording of one project that another open project plays too (an event pasted there shares
// the clip): it rests in its pool's Trash only while neither project plays it, whichever of the
// two projects an event left.
TEST(PMediaDescriptor, aRecordingTwoProjectsPlayGoesToTheTrashOnlyWhenNeitherPlaysIt) {
    struct Case {
        const char* what;
        bool removeFromOwner;
        bool removeFromOther;
        bool inTrash;
    };
    const Case cases[] = {
        {"the other project's event removed", false, true, false},
        {"the owning project's event removed", true, false, false},
        {"both events removed", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DescriptorUseProject owner;
        DescriptorUseProject other;
        MListNode* ownerTrack = owner.addTrack();
        MAudioEvent* ownerEvent = owner.place(ownerTrack);
        owner.deliver();
        ASSERT_EQ(owner.clip->getPool(), owner.pool());
        MListNode* otherTrack = other.addTrack();
        auto* otherEvent = new MAudioEvent(owner.clip);
        otherEvent->setLength(1.0);
        ASSERT_TRUE(otherTrack->addEvent(otherEvent));
        other.deliver();
        owner.deliver();
        if (c.removeFromOwner) owner.take(ownerTrack, ownerEvent);
        if (c.removeFromOther) other.take(otherTrack, otherEvent);
        other.deliver();
        owner.deliver();
        EXPECT_EQ(owner.clip->getPool(), owner.pool());
        EXPECT_EQ(owner.pool()->isMediumInTrash(owner.clip), c.inTrash);
    }
}

// A recording of one project that another open project plays too stays with the project of its
// pool: the other project neither takes it over while it plays it nor, when it closes first,
// leaves it pointing at a root that is gone (closing the owner then walked into freed memory).
TEST(PMediaDescriptor, aRecordingAnotherProjectPlaysKeepsTheRootOfItsPool) {
    struct Case {
        const char* what;
        bool removedInOther;
    };
    const Case cases[] = {
        {"the other project's event still placed when it closes", false},
        {"the other project's event removed before it closes", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DescriptorUseProject owner;
        MListNode* ownerTrack = owner.addTrack();
        owner.place(ownerTrack);
        owner.deliver();
        ASSERT_EQ(owner.clip->getPool(), owner.pool());
        {
            DescriptorUseProject other;
            MListNode* otherTrack = other.addTrack();
            auto* otherEvent = new MAudioEvent(owner.clip);
            otherEvent->setLength(1.0);
            ASSERT_TRUE(otherTrack->addEvent(otherEvent));
            other.deliver();
            EXPECT_EQ(owner.clip->getRoot(), owner.root) << "while the other project plays it";
            if (c.removedInOther) other.take(otherTrack, otherEvent);
            other.deliver();
            owner.deliver();
        }
        EXPECT_EQ(owner.clip->getRoot(), owner.root) << "after the other project closed";
        owner.deliver();
        EXPECT_TRUE(owner.pool()->containsMedia(owner.clip));
    }
}
