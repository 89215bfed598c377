// Device-node persistence: the attribute form round trip and its restore rules, the binary form
// with its three version bytes (and cut or forged input), presets, and parameter snapshots:
// storing with and without a filter, the normalizing rules, the matching of children by name,
// index and class, bad pairs, and applying from a second thread, where changes are only queued.
#include "sequencer/base/objects/cmuid.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/devices/pdevicesnapshot.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/win/plat/eventloop.h"
#include "tests/mixer/devices/persisttestnodes.h"
#include "tests/support/unknownclassbytes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

// Used in two ways: as an extra class id on a node, and as the content of a CmUID placed where a
// child node or a parameter state is expected, to show that such an object is passed over.
constexpr TUID kExtraId = makeTUID(0x01234567, 0x89ABCDEF, 0x01234567, 0x89ABCDEF);

// Converts a copy, so the caller's text stays as it is. A null text8() becomes "", because a
// std::string must not be built from a null pointer; a missing title therefore compares equal to
// an empty one.
std::string narrow(const char16* text) {
    String s(text);
    s.toMultiByte();
    return s.text8() ? s.text8() : "";
}

std::string idText(CmUID* id) {
    // Room for 32 hex digits and the closing zero, which is the length of the id strings the tests
    // below compare with.
    char8 text[33] = {};
    id->FUID::toString(text);
    return text;
}

// Keeps the node's own order, so the comparisons below check the order of the ids as well as which
// ids are there.
std::vector<std::string> classIdsOf(PDeviceNode& node) {
    std::vector<std::string> ids;
    for (int32 i = 0; i < node.countClassIds(); i++) ids.push_back(idText(node.getClassId(i)));
    return ids;
}

// Lists the keys in the order the attributes hold them. A test that compares with a fixed list
// therefore fails when the storing code writes the same keys in another order.
std::vector<std::string> keysOf(FAttributes& attributes) {
    std::vector<std::string> keys;
    for (int32 i = 0; i < attributes.countAttributes(); i++) keys.emplace_back(attributes.getAttributeID(i));
    return keys;
}

// The attribute tree in its binary form, its objects converted (in place): equal trees give
// equal bytes.
std::string persistedBytesOf(FAttributes& attributes) {
    // This changes the caller's tree, so a test that still needs the objects for a restore has to
    // run that restore before calling this.
    attributes.convertObjectsForArchive();
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        // EXPECT does not leave the function, so after a failed save the bytes written so far are
        // still returned and compared, while the test is already marked as failed.
        EXPECT_TRUE(attributes.save(writer));
    }
    // The length is passed along because the data is binary: a zero byte inside it would end a
    // plain C string early.
    return std::string(static_cast<const char*>(stream.getData()), size_t(stream.getSize()));
}

// A dependent that counts the change messages it hears, from any thread.
class CountingDependent : public FObject {
public:
    // Messages other than kChanged are ignored, so the count stands for value changes alone. The
    // counter is atomic because the thread tests read it from one thread while update may run on
    // another.
    void update(FUnknown*, int32 message) override {
        if (message == UValue::kChanged) heard.fetch_add(1);
    }
    std::atomic<int32> heard{0};
};

// Opens the platform seam headless, so that the test thread is the main thread.
class PersistTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(plat::open(nullptr)) << "the seam opened a display it was not asked for";
        bank = new FakeBank;
        // Nodes look for their bank through this static pointer. The fixture keeps its own pointer
        // too, so a test can clear the static one to act out "no bank" and TearDown still releases
        // the object.
        PersistPresetNode::bank = bank;
    }
    void TearDown() override {
        // Changes still queued are delivered first, while the bank and the platform seam exist.
        // Then the static pointer is cleared before the bank is released, so that no node can find
        // a released bank, and the seam is closed last.
        deliver();
        PersistPresetNode::bank = nullptr;
        bank->release();
        plat::close();
    }
    // Delivers every queued change, as the idle step does.
    void deliver() {
        // There may be no handler when nothing has asked for one, so a null instance simply means
        // there is nothing to deliver.
        if (UpdateHandler* handler = UpdateHandler::instance(false)) handler->deliverDeferedChanges(nullptr);
    }

    FakeBank* bank = nullptr;
};

//------------------------------------------------------------------------------------------------
// Attribute form

// A small device: a root with flags, an extra class id and two children, one with a preset.
struct Device {
    // The order of the addChild calls matters: tests reach "Channel" as child 0, "Empty" as child
    // 1 and "Synth" as child 2.
    Device() {
        root = new PersistNode("Mixer", u"Main Mixer");
        root->setNodeFlags(0x208);
        auto* extra = new CmUID(kExtraId);
        root->addClassId(extra);
        // Gives up the local reference at once. The ids are read back from the node later, so from
        // here on the root has to keep the id by itself.
        extra->release();
        // The three numbers are gain, level and on, in the order values() returns them. Their
        // ranges are 0 to 3, 0 to 37 and 0 to 1, as the snapshot tests below show.
        root->set(2, 30, 1);
        auto* channel = new PersistNode("Channel", nullptr, root);
        channel->set(1, 7, 0);
        root->addChild(channel);
        auto* empty = new PersistEmptyNode("Empty", u"Nothing", root);
        root->addChild(empty);
        synth = new PersistPresetNode("Synth", u"Synth", root);
        root->addChild(synth);
    }
    // Releasing the root ends the whole tree; the children are not released here. A Device is a
    // local of the test body, so its nodes are gone before TearDown releases the bank.
    ~Device() { root->release(); }

    PersistNode* root;
    // A borrowed pointer to the root's third child, valid as long as the root is.
    PersistPresetNode* synth;
};

TEST_F(PersistTest, AttributesRoundTripToTheSameAttributes) {
    bank->add(new FakePreset);
    bank->add(new FakePreset);
    bank->add(new FakePreset);
    bank->current = 2;
    Device device;
    // Asking for the value creates it with the bank's current index, 2. Without this call the
    // synth would have no selected preset to store, and the check for 2 on the restored node would
    // have nothing to find.
    ASSERT_NE(device.synth->getPresetChoiceValue(), nullptr);

    auto* first = new FAttributes;
    ASSERT_TRUE(device.root->storeAttributes(*first));
    // The root has no preset choice, so its keys hold none. The synth's choice travels inside
    // "Children" and is checked on the restored child.
    EXPECT_EQ(keysOf(*first),
              (std::vector<std::string>{"DeviceNode Name", "ClassName", "IDString", "Children", "NodeFlags",
                                        "NumberClassIDs", "ClassIDs"}));

    auto* restored = new PersistNode;
    // The restore comes before persistedBytesOf, which converts the objects of the first tree in
    // place; the other way round, the children would be read from a converted tree.
    ASSERT_TRUE(restored->restoreAttributes(*first));
    auto* second = new FAttributes;
    ASSERT_TRUE(restored->storeAttributes(*second));
    // Comparing a second store with the first covers every stored attribute at once, including
    // those the single checks below do not name.
    EXPECT_EQ(persistedBytesOf(*first), persistedBytesOf(*second));

    EXPECT_EQ(narrow(restored->getTitle()), "Main Mixer");
    EXPECT_STREQ(restored->getName(), "Mixer");
    EXPECT_EQ(restored->getNodeFlags(), 0x208);
    EXPECT_EQ(classIdsOf(*restored), classIdsOf(*device.root));
    ASSERT_EQ(restored->countChildren(), 3);
    EXPECT_TRUE(restored->childAt(0)->isTypeOf("PersistNode", false));
    EXPECT_TRUE(restored->childAt(1)->isTypeOf("PersistEmptyNode", false));
    auto* synth = static_cast<PersistPresetNode*>(restored->childAt(2));
    ASSERT_TRUE(synth->isTypeOf("PersistPresetNode", false));
    EXPECT_EQ(narrow(synth->getTitle()), "Synth");
    ASSERT_NE(synth->getPresetChoice(), nullptr);
    EXPECT_EQ(synth->getPresetChoice()->getValue(), 2);
    // The restored choice must point at the restored node, not at the synth of the original tree,
    // or a preset chosen later would be applied to the wrong device.
    EXPECT_EQ(synth->getPresetChoice()->getController(), synth);

    first->release();
    second->release();
    restored->release();
}

// Each case fills a new attribute tree by hand, restores a new node from it and then checks the
// node. The check also runs when the restore is expected to return false, because what could be
// read before or after the bad part has to be kept.
TEST_F(PersistTest, RestoreRules) {
    struct Case {
        const char* what;
        std::function<void(FAttributes&)> fill;
        // What restoreAttributes returns. False means something was missing or malformed, not that
        // the node was left unchanged.
        bool result;
        std::function<void(PersistPresetNode&)> check;
    };
    CmUID extra(kExtraId);
    const std::string a = idText(&extra);
    const std::vector<Case> cases = {
        {"\"Name\" stands in for \"DeviceNode Name\"",
         [](FAttributes& t) {
             t.setString("Name", u"Old Title");
             t.setString("IDString", u"Old");
         },
         true,
         [](PersistPresetNode& n) {
             EXPECT_EQ(narrow(n.getTitle()), "Old Title");
             EXPECT_STREQ(n.getName(), "Old");
         }},
        {"no title key fails but restores the rest",
         [](FAttributes& t) {
             t.setString("IDString", u"Untitled");
             t.setInt("NodeFlags", 0x20);
         },
         false,
         [](PersistPresetNode& n) {
             EXPECT_STREQ(n.getName(), "Untitled");
             EXPECT_EQ(n.getNodeFlags(), 0x20);
         }},
        {"an empty IDString names the node after its title",
         [](FAttributes& t) {
             t.setString("DeviceNode Name", u"Reverb");
             t.setString("IDString", u"");
         },
         true, [](PersistPresetNode& n) { EXPECT_STREQ(n.getName(), "Reverb"); }},
        {"missing NodeFlags clears the flags", [](FAttributes& t) { t.setString("DeviceNode Name", u"X"); },
         true, [](PersistPresetNode& n) { EXPECT_EQ(n.getNodeFlags(), 0); }},
        {"three class ids announced, two stored",
         [&](FAttributes& t) {
             t.setString("DeviceNode Name", u"X");
             // The count says three but the list holds two, so the result is false and both ids
             // are kept. They replace the two ids a new node starts with; had they been appended,
             // the check would see four.
             t.setInt("NumberClassIDs", 3);
             t.addToStringList("ClassIDs", String(a.c_str()).text16(), true);
             t.addToStringList("ClassIDs", u"AB9705CD467B4D7A946C8860C504F492", true);
         },
         false,
         [&](PersistPresetNode& n) {
             EXPECT_EQ(classIdsOf(n), (std::vector<std::string>{a, "AB9705CD467B4D7A946C8860C504F492"}));
         }},
        {"a malformed class id stops the list there",
         [&](FAttributes& t) {
             t.setString("DeviceNode Name", u"X");
             t.setInt("NumberClassIDs", 2);
             t.addToStringList("ClassIDs", String(a.c_str()).text16(), true);
             t.addToStringList("ClassIDs", u"not a class id", true);
         },
         false, [&](PersistPresetNode& n) { EXPECT_EQ(classIdsOf(n), (std::vector<std::string>{a})); }},
        {"a forged huge count reads only what the list holds",
         [&](FAttributes& t) {
             t.setString("DeviceNode Name", u"X");
             // 2 to the power of 40 has 32 zero low bits, so cut down to an int32 it would read as
             // 0 and the stored id would be lost. The check expects that id, and a loop that ends
             // with the list rather than with the count.
             t.setInt("NumberClassIDs", int64(1) << 40);
             t.addToStringList("ClassIDs", String(a.c_str()).text16(), true);
         },
         false, [&](PersistPresetNode& n) { EXPECT_EQ(classIdsOf(n), (std::vector<std::string>{a})); }},
        {"a negative count keeps the ids the node has",
         [](FAttributes& t) {
             t.setString("DeviceNode Name", u"X");
             t.setInt("NumberClassIDs", -1);
         },
         false,
         [](PersistPresetNode& n) {
             // These are the two ids a new PersistPresetNode has by itself. A negative count must
             // be refused before the old list is emptied, or this check would find no ids.
             EXPECT_EQ(classIdsOf(n), (std::vector<std::string>{"AB9705CD467B4D7A946C8860C504F492",
                                                                "CA1729D088FC4857937F78CC37D45B48"}));
         }},
        {"a selected preset with a bank makes the choice value",
         [](FAttributes& t) {
             t.setString("DeviceNode Name", u"X");
             t.setInt("Selected Preset", 1);
         },
         true,
         [](PersistPresetNode& n) {
             ASSERT_NE(n.getPresetChoice(), nullptr);
             // No preset was added to the bank in this test, so the index is taken as stored and
             // is not measured against the number of presets.
             EXPECT_EQ(n.getPresetChoice()->getValue(), 1);
         }},
        {"a child of a class that is no node is left out",
         [](FAttributes& t) {
             t.setString("DeviceNode Name", u"X");
             auto* notANode = new CmUID(kExtraId);
             // The restore still returns true here: unlike a bad class id, a child of the wrong
             // kind is dropped without counting as a failure.
             t.addToObjectList("Children", notANode, true);
         },
         true, [](PersistPresetNode& n) { EXPECT_EQ(n.countChildren(), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* attributes = new FAttributes;
        c.fill(*attributes);
        auto* node = new PersistPresetNode;
        EXPECT_EQ(node->restoreAttributes(*attributes), c.result);
        c.check(*node);
        node->release();
        attributes->release();
    }
}

TEST_F(PersistTest, SelectedPresetWithoutBankMakesNoChoiceValue) {
    PersistPresetNode::bank = nullptr;
    auto* attributes = new FAttributes;
    attributes->setString("DeviceNode Name", u"X");
    attributes->setInt("Selected Preset", 1);
    auto* node = new PersistPresetNode;
    // In the attribute form a preset index without a bank is no error, so the result is true. The
    // binary form differs: there the same situation makes load return false.
    EXPECT_TRUE(node->restoreAttributes(*attributes));
    EXPECT_EQ(node->getPresetChoice(), nullptr);
    node->release();
    attributes->release();
}

//------------------------------------------------------------------------------------------------
// Binary form

// Writes a title string record then the given bytes; build adds more through the archive.
std::string archiveBytes(const char16* title, const std::vector<uint8>& bytes,
                         const std::function<void(CmArchive&)>& more = nullptr) {
    // The title goes through the archive and the plain bytes go straight to the stream beneath it.
    // The mix gives the right order because both end up in this one stream, one after the other. A
    // null title leaves out the title record altogether.
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        if (title) String(title).writeToArchive(writer);
        for (uint8 b : bytes) stream.writeUChar8(b);
        // Called with the writer still open, so objects can be written as archive records behind
        // the plain bytes.
        if (more) more(writer);
    }
    return std::string(static_cast<const char*>(stream.getData()), size_t(stream.getSize()));
}

// Lets the stream itself write the number, so the bytes have the byte order its readInt32 expects
// and the tables need no byte order of their own.
std::vector<uint8> int32Bytes(int32 value) {
    FMemoryStream stream;
    stream.writeInt32(value);
    auto* data = static_cast<const uint8*>(stream.getData());
    return {data, data + stream.getSize()};
}

// Takes the first part by value, so a temporary can be moved in and extended, and calls can be
// nested as in join(join(...), ...).
std::vector<uint8> join(std::vector<uint8> a, const std::vector<uint8>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The records come as a title, a version byte and then a body. For versions 0 and 2 the body is a
// byte of 0 or 1, followed by an int32 index when it is 1; for version 1 it is one archived
// object. Each case goes through load and then, from the start of the same stream, through skip.
TEST_F(PersistTest, BinaryFormsByVersion) {
    // After each input a marker int32 follows, so each case also shows where the reader stopped.
    constexpr int32 kMarker = 0x5A5A1234;
    struct Case {
        const char* what;
        std::string bytes;
        bool result;
        const char* title;  // expected title afterwards
        // Each node starts with choice 7, which no case loads. A 7 here therefore says load left
        // the choice alone, as it does after a failure and for version 1, while -1 says a record
        // without preset cleared it.
        int32 preset;       // expected choice index, -1 for none
        bool markerFollows; // the marker is the next thing in the stream
    };
    auto marked = [&](std::vector<uint8> bytes) { return join(std::move(bytes), int32Bytes(kMarker)); };
    // The cut inputs show the order of work in load. A title cut short leaves "Before" in place,
    // while a record cut after the title already has the new title. With {2, 1, 0x01} only one of
    // the index's four bytes is there, and the choice stays 7, so the index has to be complete
    // before the choice is replaced.
    const std::vector<Case> cases = {
        {"version 2 without preset", archiveBytes(u"Two", marked({2, 0})), true, "Two", -1, true},
        {"version 2 with preset", archiveBytes(u"Two", marked(join({2, 1}, int32Bytes(1)))), true, "Two", 1,
         true},
        {"version 0 then 0", archiveBytes(u"Zero", marked({0, 0})), true, "Zero", -1, true},
        {"version 0 then 1 and an index", archiveBytes(u"Zero", marked(join({0, 1}, int32Bytes(2)))), true,
         "Zero", 2, true},
        {"version 0 then 5", archiveBytes(u"Bad", marked({0, 5})), false, "Bad", 7, false},
        {"version 1 drops one object",
         archiveBytes(u"One", {1},
                      [&](CmArchive& archive) {
                          auto* object = new FAttributes;
                          object->setInt("Old", 1);
                          archive.writeObject(object);
                          object->release();
                          // Written directly to the stream behind the object record. Load finds it
                          // next only if it takes in the whole object, although it throws the
                          // object away.
                          archive.getStream()->writeInt32(kMarker);
                      }),
         true, "One", 7, true},
        {"version 1 drops a null object",
         archiveBytes(u"One", {1},
                      [&](CmArchive& archive) {
                          // A null object has a record of its own too, so load has to read it like
                          // any other before the marker comes up.
                          archive.writeObject(nullptr);
                          archive.getStream()->writeInt32(kMarker);
                      }),
         true, "One", 7, true},
        {"version 1 drops an object of a class no longer known",
         withUnknownAttributesClass(archiveBytes(u"One", {1},
                                                 [&](CmArchive& archive) {
                                                     // The object is first written as a normal one, and
                                                     // then the class in the finished bytes is changed.
                                                     // The reader must get past the record without being
                                                     // able to create the object, and still stop exactly
                                                     // at the marker.
                                                     auto* object = new FAttributes;
                                                     object->setInt("Old", 1);
                                                     archive.writeObject(object);
                                                     object->release();
                                                     archive.getStream()->writeInt32(kMarker);
                                                 })),
         true, "One", 7, true},
        {"version 1 without its object", archiveBytes(u"One", {1}), false, "One", 7, false},
        {"cut inside the title", archiveBytes(u"Long title", {}).substr(0, 6), false, "Before", 7, false},
        {"cut after the title", archiveBytes(u"Cut", {}), false, "Cut", 7, false},
        {"cut inside the index", archiveBytes(u"Cut", {2, 1, 0x01}), false, "Cut", 7, false},
        {"empty input", std::string(), false, "Before", 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bank->add(new FakePreset);
        auto* node = new PersistPresetNode("Before", u"Before");
        // A choice value that only a successful load without preset would clear.
        node->setPresetChoice(PPresetChoiceValue::make(node, bank, 7));
        FMemoryStream stream;
        if (!c.bytes.empty()) stream.writeRaw(c.bytes.data(), int64(c.bytes.size()));
        // Writing leaves the position at the end, so without this the reader would see an empty
        // stream in every case.
        stream.rewind();
        {
            CmBinaryArchive reader(&stream, false);
            EXPECT_EQ(node->load(reader), c.result);
            // What holds the record checks the archive after it: a dropped object leaves no error.
            if (c.result) {
                // Checked after successful loads alone, since a cut input may well leave the
                // archive with an error.
                EXPECT_EQ(reader.getStatus(), 0);
            }
        }
        EXPECT_EQ(narrow(node->getTitle()), c.title);
        UValue* choice = node->getPresetChoice();
        EXPECT_EQ(choice ? choice->getValue() : -1, c.preset);
        int32 marker = 0;
        if (c.markerFollows) {
            // Read from the stream itself, once the reader is gone. One byte too few or too many
            // taken by load would shift the four bytes and give another number.
            EXPECT_TRUE(stream.readInt32(marker));
            EXPECT_EQ(marker, kMarker);
        }
        // skip walks the same steps: it stops where load stopped.
        stream.rewind();
        {
            CmBinaryArchive reader(&stream, false);
            auto* scratch = new PersistPresetNode;
            // In this table the two flags agree in every row, so this equals c.result. The "or"
            // leaves room for a row where load fails but stays in step with the stream, which skip
            // could still walk through.
            EXPECT_EQ(scratch->skip(reader), c.result || c.markerFollows);
            scratch->release();
        }
        if (c.markerFollows) {
            EXPECT_TRUE(stream.readInt32(marker));
            EXPECT_EQ(marker, kMarker);
        }
        node->release();
    }
}

TEST_F(PersistTest, BinaryPresetWithoutBankFailsButStaysInStep) {
    PersistPresetNode::bank = nullptr;
    // After the title come version 2, flag 1, index 3 and then 99 as the next record's data. With
    // no bank to make a choice from, load fails, yet it must still take the four bytes of the 3;
    // otherwise the readInt32 below would return 3 instead of 99.
    const std::string bytes = archiveBytes(u"Lonely", join(join({2, 1}, int32Bytes(3)), int32Bytes(99)));
    FMemoryStream stream;
    stream.writeRaw(bytes.data(), int64(bytes.size()));
    stream.rewind();
    auto* node = new PersistPresetNode;
    {
        CmBinaryArchive reader(&stream, false);
        EXPECT_FALSE(node->load(reader));
    }
    EXPECT_EQ(narrow(node->getTitle()), "Lonely");
    EXPECT_EQ(node->getPresetChoice(), nullptr);
    int32 next = 0;
    EXPECT_TRUE(stream.readInt32(next));
    EXPECT_EQ(next, 99);
    node->release();
}

TEST_F(PersistTest, BinarySaveLoadRoundTrip) {
    bank->add(new FakePreset);
    bank->add(new FakePreset);
    for (bool withPreset : {false, true}) {
        SCOPED_TRACE(withPreset ? "with preset" : "without preset");
        auto* node = new PersistPresetNode("Synth", u"Grand Synth");
        if (withPreset) node->setPresetChoice(PPresetChoiceValue::make(node, bank, 1));
        FMemoryStream stream;
        {
            CmBinaryArchive writer(&stream, true);
            ASSERT_TRUE(node->save(writer));
        }
        // The expected bytes are put together by hand, so this fixes the format and not just the
        // round trip: save writes version 2 in both cases, with 1 and the index for a preset, or 0
        // and nothing more.
        const std::string expected =
            archiveBytes(u"Grand Synth", withPreset ? join({2, 1}, int32Bytes(1)) : std::vector<uint8>{2, 0});
        EXPECT_EQ(std::string(static_cast<const char*>(stream.getData()), size_t(stream.getSize())),
                  expected);
        stream.rewind();
        auto* again = new PersistPresetNode;
        {
            CmBinaryArchive reader(&stream, false);
            ASSERT_TRUE(again->load(reader));
        }
        EXPECT_EQ(narrow(again->getTitle()), "Grand Synth");
        // Null is turned into -1 so that one comparison covers both rounds.
        EXPECT_EQ(again->getPresetChoice() ? again->getPresetChoice()->getValue() : -1, withPreset ? 1 : -1);
        again->release();
        node->release();
    }
}

//------------------------------------------------------------------------------------------------
// Presets

TEST_F(PersistTest, PresetChoiceValueAppliesTheChosenPreset) {
    // Preset 1 keeps a snapshot of the node at (3, 20, 1).
    auto* source = new PersistPresetNode("Synth", u"Synth");
    source->set(3, 20, 1);
    auto* snapshot = new FAttributes;
    ASSERT_TRUE(source->storeSnapshot(snapshot, nullptr, 0));
    // The source can go at once: a snapshot holds tags and numbers and does not need the node it
    // was taken from.
    source->release();
    bank->add(new FakePreset);
    bank->add(new FakePreset(snapshot));
    bank->current = 0;

    auto* node = new PersistPresetNode("Synth", u"Synth");
    // Asked before any choice value exists, so the condition depends on the bank and not on a
    // value already made.
    EXPECT_TRUE(node->getController()->checkCondition("HasPresetValue"));
    PPresetChoiceValue* choice = node->getPresetChoiceValue();
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice, node->getPresetChoiceValue()) << "made once";
    EXPECT_EQ(choice->getValue(), 0) << "the bank's current index";
    EXPECT_EQ(choice->getController(), node);
    EXPECT_EQ(node->findValue("preset"), choice);

    // Changes the choice from 0 to 1 through its plug. That change makes the value apply preset 1
    // to its controller, the node. Exactly one entry in appliedTo shows that it happens once per
    // change.
    choice->getPlug()->setValueWith(1, true);
    ASSERT_EQ(bank->presets[1]->appliedTo.size(), 1u);
    EXPECT_EQ(bank->presets[1]->appliedTo[0], node);
    // The node has been given no values by the test, so these can come only from the snapshot.
    // Level 20, for example, was stored as 20/37 and has to come back as 20, not 19.
    EXPECT_EQ(node->values(), (std::vector<int32>{3, 20, 1}));
    node->release();

    PersistPresetNode::bank = nullptr;
    auto* without = new PersistPresetNode("Plain", u"Plain");
    EXPECT_EQ(without->getPresetChoiceValue(), nullptr);
    EXPECT_FALSE(without->getController()->checkCondition("HasPresetValue"));
    without->release();
}

TEST_F(PersistTest, InstalledMakerMakesTheChoiceValues) {
    class OwnChoice : public PPresetChoiceValue {
    public:
        using PPresetChoiceValue::PPresetChoiceValue;
    };
    // The maker belongs to the class, not to a node, so from here until it is reset every choice
    // value made is an OwnChoice.
    PPresetChoiceValue::setMaker(
        [](PDeviceNode* node, PPresetBank* bank, int32 index) -> PPresetChoiceValue* {
            return new OwnChoice(node, bank, index);
        });
    auto* node = new PersistPresetNode("Synth", u"Synth");
    PPresetChoiceValue* choice = node->getPresetChoiceValue();
    // Reset before the first ASSERT, which leaves the test when it fails; the installed maker
    // would then stay on for the tests that follow.
    PPresetChoiceValue::setMaker(nullptr);
    ASSERT_NE(choice, nullptr);
    EXPECT_NE(dynamic_cast<OwnChoice*>(choice), nullptr);
    EXPECT_EQ(choice->getController(), node);
    node->release();
}

//------------------------------------------------------------------------------------------------
// Snapshots

TEST_F(PersistTest, SnapshotKeysAndEmptyNodesLeftOut) {
    Device device;
    auto* snapshot = new FAttributes;
    ASSERT_TRUE(device.root->storeSnapshot(snapshot, nullptr, 0));
    // The root's snapshot has no name, index or class. Those three keys are written for entries in
    // "SubSnapshots", where a parent needs them to find the matching child.
    EXPECT_EQ(keysOf(*snapshot),
              (std::vector<std::string>{"Parameter Tags", "Parameter Values", "SubSnapshots"}));
    std::vector<int32> tags;
    int32 tag = 0;
    while (snapshot->getNextFromIntList("Parameter Tags", tag)) tags.push_back(tag);
    EXPECT_EQ(tags, (std::vector<int32>{1, 2, 3}));
    std::vector<std::string> names;
    while (FAttributes* sub = snapshot->getNextFromSubList("SubSnapshots")) {
        String name;
        sub->getString("SubNodeName", name);
        names.emplace_back(name.text8());
        EXPECT_TRUE(sub->contains("SubNodeIndex"));
        EXPECT_TRUE(sub->contains("SubNodeClass"));
        // Each sub-snapshot fetched from the list comes with a reference that the caller has to
        // give back.
        sub->release();
    }
    // The node without parameters and children stored nothing and is left out.
    EXPECT_EQ(names, (std::vector<std::string>{"Channel", "Synth"}));
    snapshot->release();

    auto* empty = new PersistEmptyNode("Empty", u"Empty");
    auto* nothing = new FAttributes;
    // False means nothing was stored. The "Empty" child above is such a node, and its parent's
    // snapshot has no entry for it.
    EXPECT_FALSE(empty->storeSnapshot(nothing, nullptr, 0));
    nothing->release();
    empty->release();
}

TEST_F(PersistTest, SnapshotGivesEveryValueBack) {
    // Every value of the 0-to-37 range survives store and apply; the plain single-precision cut
    // turns 3 into 2, 6 into 5 and more.
    auto* node = new PersistNode("N", u"N");
    for (int32 level = 0; level <= 37; level++) {
        SCOPED_TRACE(level);
        // Level runs through its whole range while gain repeats 0, 1, 2, 3 and on alternates, so
        // all three ranges are covered in one loop.
        node->set(level % 4, level, level & 1);
        auto* snapshot = new FAttributes;
        ASSERT_TRUE(node->storeSnapshot(snapshot, nullptr, 0));
        // Clears the values first, so that a match afterwards comes from applySnapshot and not
        // from what was there before.
        node->set(0, 0, 0);
        EXPECT_TRUE(node->applySnapshot(snapshot));
        EXPECT_EQ(node->values(), (std::vector<int32>{level % 4, level, level & 1}));
        snapshot->release();
    }
    node->release();
}

TEST_F(PersistTest, DenormalizingCutsTrueFractions) {
    struct Case {
        int32 minimum, maximum;
        float normalized;
        int32 plain;
    };
    // The cut applies to the distance from the minimum: -10 to 10 at 0.26 gives 5.2, cut to 5, so
    // -5, whereas cutting -4.8 itself would give -4. Two rows limit any allowance for rounding:
    // 3/37 must give 3, but 0.99999994 of 3 must stay 2. The last two rows span 4294967295 steps,
    // which no int32 can hold.
    const Case cases[] = {
        {0, 3, 0.5f, 1},
        {0, 3, 0.99f, 2},
        {0, 3, 1.f, 3},
        {-10, 10, 0.5f, 0},
        {-10, 10, 0.26f, -5},
        {0, 0, 0.7f, 0},
        {0, 37, 3.f / 37.f, 3},
        {0, 1000000, 0.5f, 500000},
        {0, 3, 0.99999994f, 2},
        // Large ranges: exact positions give their values, not values pushed up with the range.
        {0, 100000000, 0.5f, 50000000},
        {0, 2000000000, 0.25f, 500000000},
        {INT32_MIN, INT32_MAX, 0.f, INT32_MIN},
        {INT32_MIN, INT32_MAX, 1.f, INT32_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << ".." << c.maximum << " at " << c.normalized);
        EXPECT_EQ(PDeviceSnapshot::denormalize(c.minimum, c.maximum, c.normalized), c.plain);
    }
    // Every value of every range up to 1000 gives itself back through its position.
    for (int32 maximum = 1; maximum <= 1000; maximum++) {
        // The division cuts toward zero, so ranges 1 and 2 start at 0 and later ones below it: a
        // maximum of 3 starts at -1 and 1000 at -333. Both signs are covered.
        const int32 minimum = -maximum / 3;
        auto* ranged = new UIntValue(minimum, maximum);
        for (int32 v = minimum; v <= maximum; v++) {
            ranged->setValue(v);
            const int32 back =
                PDeviceSnapshot::denormalize(minimum, maximum, PDeviceSnapshot::normalizedOf(*ranged));
            if (back != v) {
                ADD_FAILURE() << v << " of " << minimum << ".." << maximum << " came back as " << back;
                // One report per range is enough; without the break, a broken rule would flood the
                // output with a failure for each value.
                break;
            }
        }
        ranged->release();
    }
    auto* node = new PersistNode("N", u"N");
    auto* snapshot = new FAttributes;
    snapshot->addToIntList("Parameter Tags", PersistNode::kGain);
    snapshot->addToFloatList("Parameter Values", 0.5);
    EXPECT_TRUE(node->applySnapshot(snapshot));
    // The same cut seen through a node: 0.5 of gain's range 0 to 3 is 1.5, which becomes 1.
    EXPECT_EQ(node->gain->getValue(), 1);
    snapshot->release();
    node->release();
}

TEST_F(PersistTest, BadPairsStopApplying) {
    struct Case {
        const char* what;
        // Wider types than a tag or a normalized value needs, so that the table can hold numbers
        // that must be refused.
        std::vector<std::pair<int64, double>> pairs;
        std::vector<int32> after; // gain, level, on
    };
    // Pairs are applied in order up to the first bad one: those before it stay, those after it are
    // not looked at. Cut to 32 bits, the tag 2^32 + 2 would be 2 and set level to 18, so it must
    // be checked at full width. NaN compares false with both 0 and 1, so a check for "below 0 or
    // above 1" would let it through.
    const std::vector<Case> cases = {
        {"a negative tag", {{1, 1.0}, {-1, 0.5}, {2, 1.0}}, {3, 0, 0}},
        {"a tag beyond int32", {{1, 1.0}, {(int64(1) << 32) + 2, 0.5}}, {3, 0, 0}},
        {"a value above 1", {{1, 1.0}, {2, 1.5}, {3, 1.0}}, {3, 0, 0}},
        {"a negative value", {{2, 1.0}, {1, -0.1}}, {0, 37, 0}},
        {"not a number", {{3, 1.0}, {1, std::numeric_limits<double>::quiet_NaN()}}, {0, 0, 1}},
        {"a tag without value", {{1, 1.0}, {77, 0.5}, {2, 1.0}}, {3, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* node = new PersistNode("N", u"N");
        auto* child = new PersistNode("Child", u"Child", node);
        node->addChild(child);
        auto* snapshot = new FAttributes;
        for (const auto& [tag, value] : c.pairs) {
            snapshot->addToIntList("Parameter Tags", tag);
            snapshot->addToFloatList("Parameter Values", value);
        }
        auto* sub = new FAttributes;
        sub->setString("SubNodeName", u"Child");
        sub->setInt("SubNodeIndex", 0);
        sub->setString("SubNodeClass", u"Child");
        sub->addToIntList("Parameter Tags", 1);
        sub->addToFloatList("Parameter Values", 1.0);
        snapshot->addToSubList("SubSnapshots", sub);
        EXPECT_FALSE(node->applySnapshot(snapshot));
        EXPECT_EQ(node->values(), c.after);
        // The entry gives the child's own name and index, but a bad pair in the parent ends the
        // whole apply before any child is visited.
        EXPECT_EQ(child->gain->getValue(), 0) << "sub-snapshots stay untouched";
        snapshot->release();
        node->release();
    }
}

TEST_F(PersistTest, SubSnapshotsMatchByNameIndexAndClass) {
    // Children: 0 "A" (class "Left"), 1 "B" (class "Right"), 2 "C" (class "Left").
    struct Case {
        const char* what;
        const char16* name;
        int64 index;
        const char16* className;
        bool complete;
        bool result;
        int32 applied; // the child whose gain became 3, -1 for none
    };
    // The class must fit in every match. With "C", index 0 and "Left", child 0 would fit by index
    // and class, but child 2 has the name and wins. "Gone" at index 2 falls back to child 2, also
    // a "Left". At index 1 it finds child 1, a "Right", so nothing is applied.
    const std::vector<Case> cases = {
        {"name, index and class agree", u"B", 1, u"Right", true, true, 1},
        {"index names another child: the name wins when its class fits", u"C", 0, u"Left", true, true, 2},
        {"no child of that name: the index wins when its class fits", u"Gone", 2, u"Left", true, true, 2},
        {"the index is out of range: found by name", u"A", 9, u"Left", true, true, 0},
        {"a negative index: found by name", u"A", -4, u"Left", true, true, 0},
        {"the class fits neither", u"A", 0, u"Other", true, false, -1},
        {"renamed and moved: nothing fits", u"Gone", 1, u"Left", true, false, -1},
        {"an incomplete entry is passed over", u"A", 0, u"Left", false, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* node = new PersistNode("Root", u"Root");
        const char* names[] = {"A", "B", "C"};
        const char* classes[] = {"Left", "Right", "Left"};
        std::vector<PersistNode*> children;
        for (int i = 0; i < 3; i++) {
            auto* child = new PersistNode(names[i], nullptr, node);
            child->setClassNameString(classes[i]);
            node->addChild(child);
            children.push_back(child);
        }
        auto* snapshot = new FAttributes;
        auto* sub = new FAttributes;
        sub->setString("SubNodeName", c.name);
        // Leaving out this one key is what makes an entry incomplete.
        if (c.complete) sub->setInt("SubNodeIndex", c.index);
        sub->setString("SubNodeClass", c.className);
        sub->addToIntList("Parameter Tags", PersistNode::kGain);
        sub->addToFloatList("Parameter Values", 1.0);
        snapshot->addToSubList("SubSnapshots", sub);
        // A second, good entry is applied whatever happened to the first.
        auto* good = new FAttributes;
        good->setString("SubNodeName", u"B");
        good->setInt("SubNodeIndex", 1);
        good->setString("SubNodeClass", u"Right");
        // Sets on where the first entry sets gain, so the two effects can be told apart even in
        // the first row, where both entries go to child 1.
        good->addToIntList("Parameter Tags", PersistNode::kOn);
        good->addToFloatList("Parameter Values", 1.0);
        snapshot->addToSubList("SubSnapshots", good);

        // One entry that finds no child makes the result false, although the entries after it are
        // still applied, as the check of child 1 below shows.
        EXPECT_EQ(node->applySnapshot(snapshot), c.result);
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(children[size_t(i)]->gain->getValue(), i == c.applied ? 3 : 0) << i;
        EXPECT_EQ(children[1]->on->getValue(), 1);
        snapshot->release();
        node->release();
    }
}

TEST_F(PersistTest, SnapshotAppliesAgainAndToACopiedTree) {
    Device device;
    auto* snapshot = new FAttributes;
    ASSERT_TRUE(device.root->storeSnapshot(snapshot, nullptr, 0));

    Device other;
    other.root->set(0, 0, 0);
    static_cast<PersistNode*>(other.root->childAt(0))->set(0, 0, 0);
    // The second round shows that applying neither uses up the snapshot nor leaves its lists
    // standing at their end.
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round);
        EXPECT_TRUE(other.root->applySnapshot(snapshot));
        EXPECT_EQ(other.root->values(), (std::vector<int32>{2, 30, 1}));
        EXPECT_EQ(static_cast<PersistNode*>(other.root->childAt(0))->values(), (std::vector<int32>{1, 7, 0}));
        other.root->set(0, 0, 0);
    }
    snapshot->release();
}

TEST_F(PersistTest, FilterChoosesNodesAndStates) {
    class Filter : public PDeviceSnapshotFilter {
    public:
        bool includeNode(PDeviceNode* node, int32 flags) override {
            seenFlags = flags;
            return std::string(node->getName()) != "Skipped";
        }
        // Counts the states, not the objects: collectParameterStates adds four objects for
        // "Chosen", one of which is no state.
        int32 countParameterStates(PDeviceNode* node) override {
            return std::string(node->getName()) == "Chosen" ? 3 : 0;
        }
        void collectParameterStates(CmContainer& list, PDeviceNode*) override {
            // The last argument says whether the state brings its own value. Here it does, so 0.25
            // is stored although the node's level 10 would give 10/37, about 0.27. For gain it is
            // false, so the node's own 2 of 3 is stored, not the 0 given here.
            list.add(new ParameterTagState(PersistNode::kLevel, 0.25f, true));
            list.add(new CmUID(kExtraId)); // not a state: skipped
            list.add(new ParameterTagState(PersistNode::kGain, 0.f, false));
            list.add(new ParameterTagState(55, 0.f, false)); // no such value: 0
        }
        // Starts at -1, so the check for 0x40 also proves that includeNode was called and got the
        // flags unchanged.
        int32 seenFlags = -1;
    };
    auto* root = new PersistNode("Chosen", u"Chosen");
    root->set(2, 10, 1);
    auto* skipped = new PersistNode("Skipped", nullptr, root);
    root->addChild(skipped);
    auto* all = new PersistNode("All", nullptr, root);
    root->addChild(all);

    Filter filter;
    auto* snapshot = new FAttributes;
    ASSERT_TRUE(root->storeSnapshot(snapshot, &filter, 0x40));
    EXPECT_EQ(filter.seenFlags, 0x40);
    std::vector<int32> tags;
    std::vector<double> values;
    int32 tag = 0;
    double value = 0;
    while (snapshot->getNextFromIntList("Parameter Tags", tag)) tags.push_back(tag);
    while (snapshot->getNextFromFloatList("Parameter Values", value)) values.push_back(value);
    // The order is that of the filter's list, level before gain, not the order of the tags in the
    // node.
    EXPECT_EQ(tags, (std::vector<int32>{PersistNode::kLevel, PersistNode::kGain, 55}));
    ASSERT_EQ(values.size(), 3u);
    EXPECT_FLOAT_EQ(values[0], 0.25f);
    EXPECT_FLOAT_EQ(values[1], 2.f / 3.f);
    EXPECT_FLOAT_EQ(values[2], 0.f);
    std::vector<std::string> subs;
    while (FAttributes* sub = snapshot->getNextFromSubList("SubSnapshots")) {
        String name;
        sub->getString("SubNodeName", name);
        subs.emplace_back(name.text8());
        sub->release();
    }
    // The skipped child stores no parameters and has no children: left out.
    EXPECT_EQ(subs, (std::vector<std::string>{"All"}));
    snapshot->release();
    root->release();
}

//------------------------------------------------------------------------------------------------
// Applying from another thread

TEST_F(PersistTest, SnapshotFromSecondThreadOnlyQueuesChanges) {
    ASSERT_TRUE(plat::isMainThread());
    auto* node = new PersistNode("N", u"N");
    auto* child = new PersistNode("Child", nullptr, node);
    node->addChild(child);
    node->set(3, 37, 1);
    child->set(2, 5, 1);
    auto* snapshot = new FAttributes;
    ASSERT_TRUE(node->storeSnapshot(snapshot, nullptr, 0));
    node->set(0, 0, 0);
    child->set(0, 0, 0);
    // Empties the queue of the changes made while preparing, before the dependent is attached, so
    // that they cannot be counted later.
    deliver();

    // Values that would broadcast at once on the main thread.
    CountingDependent dependent;
    std::vector<UValue*> values = {node->gain, node->level, node->on, child->gain, child->level, child->on};
    for (UValue* value : values) {
        value->setImmediateNotification(true);
        value->addDependent(&dependent);
    }

    std::atomic<bool> result{false};
    // Starts at -1, so a 0 afterwards was really written by the thread, after its apply and before
    // any delivery.
    std::atomic<int32> heardDuringApply{-1};
    std::thread other([&] {
        result = node->applySnapshot(snapshot);
        heardDuringApply = dependent.heard.load();
    });
    // After the join, the values written by the other thread can be read here without a lock.
    other.join();
    EXPECT_TRUE(result.load());
    EXPECT_EQ(heardDuringApply.load(), 0) << "nothing announced from the other thread";
    EXPECT_EQ(dependent.heard.load(), 0);
    EXPECT_EQ(node->values(), (std::vector<int32>{3, 37, 1}));
    EXPECT_EQ(child->values(), (std::vector<int32>{2, 5, 1}));
    // On the second thread the immediate mode must not broadcast, yet the flag has to be set again
    // afterwards, or later changes on the main thread would be queued as well.
    for (UValue* value : values) EXPECT_TRUE(value->hasFlag(UValue::kNotifyImmediately)) << "mode put back";

    deliver();
    // Two nodes with three values each, all going from 0 to something else, give six changes.
    EXPECT_EQ(dependent.heard.load(), 6) << "each change delivered once, on the main thread";

    // On the main thread the same values broadcast at once.
    node->set(0, 0, 0);
    // The set above broadcasts its own changes at once, so the count is cleared after it. The
    // apply then gives 3 and not 6, because the child still has its snapshot values and an
    // unchanged value announces nothing.
    dependent.heard = 0;
    ASSERT_TRUE(node->applySnapshot(snapshot));
    EXPECT_EQ(dependent.heard.load(), 3);

    // The dependent is a local of this test, so the values must let go of it before it goes out of
    // scope.
    for (UValue* value : values) value->removeDependent(&dependent);
    snapshot->release();
    node->release();
}

TEST_F(PersistTest, SnapshotsFromSecondThreadWhileTheMainThreadDelivers) {
    // The engine restores states while the UI keeps delivering: only the update handler's queue
    // is shared between the two threads.
    auto* node = new PersistNode("N", u"N");
    CountingDependent dependent;
    // A braced list in a range-based for needs a single element type, hence the casts to UValue*.
    for (UValue* value : {static_cast<UValue*>(node->gain), static_cast<UValue*>(node->level), node->on})
        value->addDependent(&dependent);
    std::vector<FAttributes*> snapshots;
    for (int32 i = 0; i < 4; i++) {
        // Gives the four states (0, 0, 0), (1, 9, 1), (2, 18, 0) and (3, 27, 1).
        node->set(i % 4, i * 9, i & 1);
        auto* snapshot = new FAttributes;
        ASSERT_TRUE(node->storeSnapshot(snapshot, nullptr, 0));
        snapshots.push_back(snapshot);
    }
    deliver();
    dependent.heard = 0;

    std::atomic<bool> done{false};
    std::atomic<bool> allApplied{true};
    std::thread other([&] {
        for (int round = 0; round < 200; round++)
            if (!node->applySnapshot(snapshots[size_t(round % 4)])) allApplied = false;
        // Set after the last apply, since it ends the delivery loop on the main thread.
        done = true;
    });
    while (!done.load()) deliver();
    other.join();
    // Picks up changes queued after the last delivery of the loop, which may have run just before
    // done was set.
    deliver();
    EXPECT_TRUE(allApplied.load());
    // The exact number depends on how the two threads interleave, so the test asks just for some
    // deliveries.
    EXPECT_GT(dependent.heard.load(), 0);
    // The last round is 199, and 199 % 4 is 3, so the fourth snapshot is the one left standing.
    EXPECT_EQ(node->values(), (std::vector<int32>{3, 27, 1}));

    for (UValue* value : {static_cast<UValue*>(node->gain), static_cast<UValue*>(node->level), node->on})
        value->removeDependent(&dependent);
    for (FAttributes* snapshot : snapshots) snapshot->release();
    node->release();
}

} // namespace
