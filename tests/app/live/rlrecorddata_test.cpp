// The record settings of a project and the take count: what their stored forms keep, what a
// restore takes from a set it did not write, and the count's life with the projects.
#include "sequencer/app/application/psequencerapplication.h"
#include "sequencer/app/live/rlrecorddata.h"
#include "sequencer/app/live/takecount.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/archives/fxmlrootarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/project/mroot.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

FNPath folderPath(const char* native) {
    return FNPath(FNFileSystem::fromNativePath(native).text16(), FPath::kFolder);
}

std::vector<std::string> foldersOf(const RLRecordData& data) {
    std::vector<std::string> out;
    for (int32 i = 0; i < data.countRecordFolders(); ++i)
        out.push_back(nativeText(*castToFNPath(data.getRecordFolders().at(i))));
    return out;
}

RLRecordData* filledRecord() {
    auto* data = new RLRecordData;
    data->setProduction(String(u"Festival"));
    data->setArtist(String(u"The Band"));
    data->setEngineer(String(u"Eve"));
    data->setDirector(String(u"Dan"));
    data->setFlag(RLRecordData::kProductionForFile, true);
    data->setFlag(RLRecordData::kArtistForFolder, true);
    data->addRecordFolder(folderPath("/shows/one/Audio"));
    data->addRecordFolder(folderPath("/shows/two/Audio"));
    data->addRecordFolder(folderPath("/shows/one/Audio"));
    return data;
}

void expectSameRecord(const RLRecordData& a, const RLRecordData& b) {
    EXPECT_EQ(text8(a.getProduction()), text8(b.getProduction()));
    EXPECT_EQ(text8(a.getArtist()), text8(b.getArtist()));
    EXPECT_EQ(text8(a.getEngineer()), text8(b.getEngineer()));
    EXPECT_EQ(text8(a.getDirector()), text8(b.getDirector()));
    EXPECT_EQ(a.getNamingFlags(), b.getNamingFlags());
    EXPECT_EQ(foldersOf(a), foldersOf(b));
    EXPECT_EQ(nativeText(a.getActiveRecordFolder()), nativeText(b.getActiveRecordFolder()));
}

} // namespace

TEST(RecordDataTest, EveryStoredFormKeepsTheWholeRecord) {
    RLRecordData* original = filledRecord();
    EXPECT_EQ(foldersOf(*original), (std::vector<std::string>{"/shows/one/Audio", "/shows/two/Audio"}));
    EXPECT_EQ(nativeText(original->getActiveRecordFolder()), "/shows/one/Audio");

    struct Form {
        const char* what;
        std::function<bool(RLRecordData& from, RLRecordData& into)> copy;
    } forms[] = {
        {"attributes",
         [](RLRecordData& from, RLRecordData& into) {
             auto* set = new FAttributes;
             const bool ok = from.storeAttributes(*set) && into.restoreAttributes(*set);
             set->release();
             return ok;
         }},
        {"binary",
         [](RLRecordData& from, RLRecordData& into) {
             FMemoryStream stream;
             CmBinaryArchive writer(&stream, true);
             if (!from.save(writer)) return false;
             stream.rewind();
             CmBinaryArchive reader(&stream, false);
             return into.load(reader);
         }},
        {"clone",
         [](RLRecordData& from, RLRecordData& into) {
             auto* copy = static_cast<RLRecordData*>(from.clone());
             auto* set = new FAttributes;
             const bool ok = copy->storeAttributes(*set) && into.restoreAttributes(*set);
             copy->release();
             set->release();
             return ok;
         }},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.what);
        auto* copy = new RLRecordData;
        ASSERT_TRUE(form.copy(*original, *copy));
        expectSameRecord(*original, *copy);
        copy->release();
    }
    original->release();
}

TEST(RecordDataTest, AStoredSetOutlivesItsRecord) {
    RLRecordData* data = filledRecord();
    auto* set = new FAttributes;
    data->storeAttributes(*set);
    // A project root keeps the set after the record has changed or gone.
    data->release();
    RLRecordData restored;
    ASSERT_TRUE(restored.restoreAttributes(*set));
    EXPECT_EQ(foldersOf(restored), (std::vector<std::string>{"/shows/one/Audio", "/shows/two/Audio"}));
    set->release();
}

TEST(RecordDataTest, RestoreTakesOnlyWhatASetHolds) {
    RLRecordData* data = filledRecord();
    // Texts and switches not in the set are cleared; the folders stay when the set has none.
    FAttributes empty;
    data->restoreAttributes(empty);
    EXPECT_TRUE(data->getProduction().isEmpty());
    EXPECT_TRUE(data->getEngineer().isEmpty());
    EXPECT_EQ(data->getNamingFlags(), 0);
    EXPECT_EQ(data->countRecordFolders(), 2);
    EXPECT_EQ(nativeText(data->getActiveRecordFolder()), "/shows/one/Audio");

    // Any value other than 0 sets a switch.
    FAttributes switches;
    switches.setInt("artistForFile", 7);
    switches.setInt("productionForFile", 0);
    data->restoreAttributes(switches);
    EXPECT_EQ(data->getNamingFlags(), RLRecordData::kArtistForFile);
    data->release();
}

TEST(RecordDataTest, AFolderListFromOutsideIsBoundedAndTakesOnlyFolders) {
    auto* list = new FAttributes;
    list->setInt("ownership", 1);
    for (int32 i = 0; i < RLRecordData::kMaxRecordFolders + 5; ++i) {
        const std::string name = "/f/" + std::to_string(i);
        list->addToObjectList("obj", new FNPath(folderPath(name.c_str())), true);
        if (i == 2) list->addToObjectList("obj", new CmString("not a folder"), true);
    }
    FAttributes set;
    set.addToSubList(RLRecordData::kFoldersKey, list);
    set.addToObjectList(RLRecordData::kActiveFolderKey, new CmString("not a folder"), true);
    RLRecordData data;
    data.addRecordFolder(folderPath("/kept"));
    data.restoreAttributes(set);
    // Reading stops at the first entry that is no folder; the active folder stays as it was.
    EXPECT_LE(data.countRecordFolders(), RLRecordData::kMaxRecordFolders);
    EXPECT_EQ(nativeText(data.getActiveRecordFolder()), "/kept");
    for (const std::string& folder : foldersOf(data)) EXPECT_EQ(folder.rfind("/f/", 0), 0u) << folder;
}

TEST(TakeCountTest, StoredCountsAreNeverNegative) {
    struct Case {
        const char* what;
        bool present;
        int64 stored;
        int64 expected;
    } cases[] = {
        {"a count", true, 4, 4},
        {"zero", true, 0, 0},
        {"below zero", true, -3, 0},
        {"missing", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TakeCount count;
        count.setCurrent(9);
        FAttributes set;
        if (c.present) set.setInt(TakeCount::kCountKey, c.stored);
        count.restoreAttributes(set);
        EXPECT_EQ(count.getTakeCount(), c.expected);
    }
}

TEST(TakeCountTest, CountAdvancesResetsAndMovesPastATake) {
    TakeCount count;
    EXPECT_EQ(count.getTakeCount(), 1);
    count.advance();
    count.advance();
    EXPECT_EQ(count.getTakeCount(), 3);
    count.moveBeyond(7);
    EXPECT_EQ(count.getTakeCount(), 8);
    // A take below the count leaves it.
    count.moveBeyond(2);
    EXPECT_EQ(count.getTakeCount(), 8);
    count.reset();
    EXPECT_EQ(count.getTakeCount(), 1);
}

TEST(TakeCountTest, TheXmlFormCarriesTheCountToTheNextOpening) {
    auto* manager = new MProject;
    MProject::setInstance(manager);
    FMemoryStream stream;
    {
        RLTakeCountHolder holder;
        holder.getCounter().setCurrent(4);
        FXmlRootArchive writer(&stream, 1);
        ASSERT_TRUE(holder.store(writer));
        ASSERT_TRUE(writer.write(PSequencerApplication::kProjectXmlRootElement));
    }
    stream.rewind();
    auto* holder = new RLTakeCountHolder;
    FXmlRootArchive reader(&stream, 0);
    ASSERT_TRUE(reader.read(PSequencerApplication::kProjectXmlRootElement));
    EXPECT_TRUE(holder->restore(reader));
    EXPECT_EQ(holder->getCounter().getTakeCount(), 4);
    // The manager reads the number through the counter the holder handed it.
    ASSERT_EQ(manager->getTakeCounter(), &holder->getCounter());
    // Closing the project starts the count again.
    auto* root = new MRoot(nullptr);
    manager->addProject(root);
    ASSERT_TRUE(manager->removeProject(root));
    EXPECT_EQ(manager->getTakeCounter()->getTakeCount(), 1);
    holder->release();
    EXPECT_EQ(manager->getTakeCounter(), nullptr);
    root->release();
    MProject::setInstance(nullptr);
    manager->release();
}

TEST(TakeCountTest, TakesEndingOnOtherThreadsAreAllCounted) {
    // The transport's thread advances the count while others read it: no advance is lost.
    TakeCount count;
    constexpr int32 kThreads = 4;
    constexpr int32 kTakes = 20000;
    std::vector<std::thread> threads;
    for (int32 t = 0; t < kThreads; ++t)
        threads.emplace_back([&count] {
            for (int32 i = 0; i < kTakes; ++i) {
                count.advance();
                if (count.getTakeCount() < 1) ADD_FAILURE();
            }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(count.getTakeCount(), 1 + int64(kThreads) * kTakes);
}
