// The media descriptor's binary form: its additional attributes are written as counted entries
// (entries marked not to be stored and pointer cells left out) behind the class version that says
// so, and files of the earlier form, which hold them as one archived tree, are still read.
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/media/pmediadescriptor.h"
#include "tests/support/bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The plain descriptor as a class the archive can make.
class DescriptorFormMedium : public PMediaDescriptor {
public:
    CMOBJECT_CLASS(DescriptorFormMedium, PMediaDescriptor)
    using PMediaDescriptor::PMediaDescriptor;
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

std::string descriptorFormBytes(FMemoryStream& stream) {
    return streamBytes(stream);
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

// A medium as the earlier builds wrote it (class version 0: the additional attributes as one
// archived tree, which kept the entry marked not to be stored), made with
// makeDescriptorFormMedium and those builds' writer.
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

TEST(PMediaDescriptorForm, writesItsAdditionalAttributesAsCountedEntriesBehindItsClassVersion) {
    auto* medium = makeDescriptorFormMedium();
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(writer.writeObject(medium));
    }
    medium->release();
    int32 version = -1;
    DescriptorFormMedium* read = readDescriptorFormMedium(descriptorFormBytes(stream), version);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(version, PMediaDescriptor::kCountedEntriesVersion);
    // The count of the stored entries stands right after the asset id's string record.
    const std::string countAfterAsset("asset-7\0\xef\xbb\xbf\2\0\0\0", 14);
    EXPECT_NE(descriptorFormBytes(stream).find(countAfterAsset), std::string::npos);
    EXPECT_FALSE(read->getAdditional().contains("Scratch")) << "an entry not to be stored was written";
    read->release();
}

TEST(PMediaDescriptorForm, readsBothTheCountedEntriesAndTheEarlierTree) {
    std::string current;
    {
        auto* medium = makeDescriptorFormMedium();
        FMemoryStream stream;
        {
            CmBinaryArchive writer(&stream, true);
            ASSERT_TRUE(writer.writeObject(medium));
        }
        medium->release();
        current = descriptorFormBytes(stream);
    }
    const struct {
        const char* what;
        std::string bytes;
        int32 version;
        bool scratch; // the entry marked not to be stored
    } cases[] = {
        {"counted entries", current, PMediaDescriptor::kCountedEntriesVersion, false},
        {"the earlier tree", descriptorFormFromHex(kEarlierDescriptorForm), 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int32 version = -1;
        DescriptorFormMedium* read = readDescriptorFormMedium(c.bytes, version);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(version, c.version);
        ASSERT_NE(read->getPath(), nullptr);
        EXPECT_EQ(std::string(String(read->getPath()->getName()).text8()), "Take.wav");
        EXPECT_EQ(read->getOriginTime(), 12.5);
        EXPECT_EQ(read->getHistoryNumber(), 2);
        EXPECT_EQ(std::string(read->getAssetOID().text8()), "asset-7");
        FAttributes& additional = read->getAdditional();
        EXPECT_EQ(additional.getIntValue("Take"), 7);
        String note;
        EXPECT_TRUE(additional.getString("Note", note));
        EXPECT_EQ(std::string(note.text8()), "Live");
        EXPECT_EQ(additional.contains("Scratch"), c.scratch);
        read->release();
    }
}

TEST(PMediaDescriptorForm, anEntryThatCannotBeReadIsDroppedAndTheNextOnesAreRead) {
    auto* medium = makeDescriptorFormMedium();
    medium->getAdditional().setObject("Thing", new DescriptorFormValue, true);
    medium->getAdditional().setInt("After", 3);
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(writer.writeObject(medium));
    }
    medium->release();
    // The value's class becomes one that is not registered: its entry cannot be made.
    std::string bytes = descriptorFormBytes(stream);
    const std::string className = "DescriptorFormValue";
    const size_t named = bytes.find(className);
    ASSERT_NE(named, std::string::npos);
    bytes[named + className.size() - 1] = 'X';
    FMemoryStream patched;
    fillStream(patched, bytes);
    CmBinaryArchive reader(&patched, false);
    CmObject* object = reader.readObject("DescriptorFormMedium");
    ASSERT_NE(object, nullptr);
    auto* read = static_cast<DescriptorFormMedium*>(object);
    FAttributes& additional = read->getAdditional();
    EXPECT_FALSE(additional.contains("Thing"));
    EXPECT_EQ(additional.getIntValue("Take"), 7);
    EXPECT_EQ(additional.getIntValue("After"), 3);
    read->release();
}
