// The pool's media tree: the default folders, the folder setup of restored trees (current and
// older ones), where media go and how often they are listed, history numbers, recordings moving
// to and from the Trash by their use, and both stored forms with the forms written before the
// tree (which read as a new default pool) and forged records.
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/archives/fxmlrootarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/media/pmediadescriptor.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/model/media/ppoolcache.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/project/mtracklist.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "tests/model/audio/audiomodeltesting.h"
#include "tests/support/model/poolhelpers.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A clip over the stand-in audio of path, with one reference for the caller.
PAudioClip* poolTreeClip(const char16* path, bool recorded = false) {
    auto* audio = new FakeClipAudio(44100, 44100.0f, path);
    auto* clip = new PAudioClip(static_cast<PClipAudio*>(audio));
    // The clip holds the audio from here on, so the reference from its creation is given back.
    audio->release();
    if (recorded) clip->setStateFlag(PMediaDescriptor::kRecorded, true);
    return clip;
}

// The IDs and names of the root's direct sub-entries, as "id:name".
std::vector<std::string> poolTopFolders(const PPool& pool) {
    // Subfolders deeper down are not listed, and a pool without a tree or root gives an empty
    // list.
    std::vector<std::string> out;
    GTree* tree = pool.getMediaTree();
    if (!tree || !tree->getRoot()) return out;
    for (GTreeEntry* entry = tree->getRoot()->getFirstSubEntry(); entry; entry = entry->getNextSibling())
        out.push_back(std::to_string(entry->getID()) + ":" + String(entry->getOwnName()).text8());
    return out;
}

// The pool an attribute list holding tree under "Media Tree" restores.
PPool* poolFromTree(GTree* tree) {
    FAttributes attributes;
    // The list takes the tree over. It ends with this function, while callers go on using entries
    // of the tree, so the restored pool has to keep the tree itself and not a copy. The caller
    // releases the pool.
    attributes.setObject(PPool::kMediaTreeKey, tree, true);
    auto* pool = new PPool;
    EXPECT_TRUE(pool->restoreAttributes(attributes));
    return pool;
}

// The pool through its attribute form in an XML archive.
PPool* poolThroughXml(PPool& pool) {
    FMemoryStream stream;
    {
        // The writer ends with this block, before the stream is rewound and read from the start.
        FXmlRootArchive writer(&stream, 1);
        EXPECT_TRUE(writer.addRoot("Pool", &pool));
        EXPECT_TRUE(writer.write("Document"));
    }
    stream.rewind();
    // The pool is made empty first and then filled by the archive, unlike in the binary form,
    // where the reader makes the object.
    auto* back = new PPool;
    FXmlRootArchive reader(&stream, 0);
    EXPECT_TRUE(reader.read("Document"));
    EXPECT_TRUE(reader.restoreRoot("Pool", back));
    return back;
}

// The pool through the binary archive.
PPool* poolThroughBinary(PPool& pool) {
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        EXPECT_TRUE(writer.writeObject(&pool));
    }
    stream.rewind();
    CmBinaryArchive reader(&stream, false);
    // The reader creates the pool from the class name in the stream. The type is checked before
    // the cast, and anything else comes back as null, which the callers check for.
    CmObject* object = reader.readObject("PPool");
    EXPECT_NE(object, nullptr);
    return object && object->isTypeOf("PPool") ? static_cast<PPool*>(object) : nullptr;
}

TEST(PoolTree, aNewPoolHasTheDefaultFolders) {
    // A plain nullptr would fit both the project and the folder constructor, so the cast picks the
    // project one.
    auto* pool = new PPool(static_cast<MRoot*>(nullptr));
    ASSERT_NE(pool->getMediaTree(), nullptr);
    EXPECT_EQ(String(pool->getMediaTree()->getRoot()->getOwnName()), String(PPool::kRootName));
    // The fixed IDs are 1 and 3. The default pool has no folder with the ID 2, though a restored
    // one may bring one along.
    EXPECT_EQ(poolTopFolders(*pool), (std::vector<std::string>{"1:Audio", "3:Trash"}));
    // Setting up the default folders does not count as a change to the pool.
    EXPECT_FALSE(pool->isModified());
    for (GTreeEntry* folder : {pool->getAudioFolder(), pool->getTrashFolder()}) {
        ASSERT_NE(folder, nullptr);
        EXPECT_FALSE(folder->isEditable()) << "the fixed folders cannot be dragged";
    }
    EXPECT_EQ(pool->findFolder(PPool::kAudioFolderID), pool->getAudioFolder());
    // A new pool has no stored ID, which reads as 0. Asking for the ID makes one that is not 0.
    EXPECT_EQ(pool->getStoredPoolID(), 0);
    const int32 id = pool->getPoolID();
    EXPECT_NE(id, 0);
    EXPECT_EQ(pool->getPoolID(), id) << "once asked, the pool ID stays";
    pool->release();
}

// Restored trees: the top folders' IDs as stored (0: none), and what the setup leaves.
TEST(PoolTree, theFolderSetupNumbersRestoredTrees) {
    struct Case {
        const char* what;
        std::vector<int32> storedIDs;
        std::vector<std::string> folders;
    };
    // Without IDs the position decides: the first folder becomes Audio, the last Trash. Of three,
    // the middle one gets 2. Of five, F2 is gone, F3 gets 2 and F4 keeps 0. With IDs the stored
    // numbers count: {2, 3} lacks Audio, so one is put in front, F1 keeps its name and 2, and F2
    // reads as Trash. A folder with the ID -1 is dropped.
    const Case cases[] = {
        {"no folders", {}, {"1:Audio", "3:Trash"}},
        {"two folders without IDs", {0, 0}, {"1:Audio", "3:Trash"}},
        {"three folders without IDs", {0, 0, 0}, {"1:Audio", "2:F2", "3:Trash"}},
        {"five folders without IDs", {0, 0, 0, 0, 0}, {"1:Audio", "2:F3", "0:F4", "3:Trash"}},
        {"a current tree", {1, 2, 3}, {"1:Audio", "2:F2", "3:Trash"}},
        {"a current tree without Trash", {1, 2}, {"1:Audio", "3:Trash"}},
        {"a single current folder", {1}, {"1:Audio", "3:Trash"}},
        {"a current tree with a package folder", {1, -1, 3}, {"1:Audio", "3:Trash"}},
        {"a current tree without Audio", {2, 3}, {"1:Audio", "2:F1", "3:Trash"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* tree = new GTree(u"Stored", nullptr, GTree::kOwnsObjects);
        std::vector<GTreeEntry*> top;
        for (size_t i = 0; i < c.storedIDs.size(); i++) {
            // Names count from 1, so F1 is the first stored folder. A name that survives shows
            // which folder was kept.
            const std::u16string name = u"F" + std::u16string(1, char16(u'1' + i));
            GTreeEntry* folder = tree->addEntry(tree->getRoot(), name.c_str(), -1);
            ASSERT_NE(folder, nullptr);
            // The ID that the tree gave the entry is overwritten with the stored one, to imitate a
            // tree from an archive.
            folder->setID(c.storedIDs[i]);
            top.push_back(folder);
        }
        // A medium inside the first folder gets an ID above the top folders'.
        GTreeEntry* medium = nullptr;
        // The clip's only reference goes to the tree, which was made to own its objects, so it is
        // not released here.
        if (!top.empty()) medium = tree->addEntry(top.front(), poolTreeClip(u"/takes/a.wav"), u"a.wav", -1);
        PPool* pool = poolFromTree(tree);
        EXPECT_EQ(poolTopFolders(*pool), c.folders);
        EXPECT_EQ(String(pool->getMediaTree()->getRoot()->getOwnName()), String(PPool::kRootName));
        ASSERT_NE(pool->getAudioFolder(), nullptr);
        ASSERT_NE(pool->getTrashFolder(), nullptr);
        EXPECT_EQ(pool->getTrashFolder()->getID(), PPool::kTrashFolderID);
        // In all cases with a folder the medium survives the setup, even where its folder was
        // renamed. Its entry ID above 3 cannot collide with the fixed folder IDs.
        if (medium) {
            EXPECT_EQ(pool->countMedia(), 1);
            EXPECT_GT(medium->getID(), 3);
        }
        pool->release();
    }
}

// A restored tree holding objects that are neither media nor folder paths keeps only these.
TEST(PoolTree, aRestoredTreeKeepsOnlyMediaAndFolderPaths) {
    auto* tree = new GTree(u"Stored", nullptr, GTree::kOwnsObjects);
    GTreeEntry* audio = tree->addEntry(tree->getRoot(), u"Audio", -1);
    audio->setID(1);
    tree->addEntry(audio, poolTreeClip(u"/takes/kept.wav"), u"kept.wav", -1);
    // This object is neither a medium nor a path, so its entry is dropped on restoring. Two of the
    // three entries below Audio remain, of which one is a medium.
    tree->addEntry(audio, new FAttributes, u"foreign", -1);
    tree->addEntry(audio, new FNPath(u"/takes/", FPath::kFolder), u"folder", -1);
    PPool* pool = poolFromTree(tree);
    EXPECT_EQ(pool->countMedia(), 1);
    EXPECT_EQ(pool->getAudioFolder()->subEntryCount(), 2);
    pool->release();
}

// The history number tells media of one file apart. The pool assigns it when a medium joins, so
// the order of the calls below decides the numbers.
TEST(PoolTree, mediaAreListedOnceInTheirFolderWithUniqueHistoryNumbers) {
    auto* pool = new PPool(static_cast<MRoot*>(nullptr));
    PAudioClip* first = poolTreeClip(u"/takes/take.wav");
    PAudioClip* second = poolTreeClip(u"/takes/take.wav");
    PAudioClip* third = poolTreeClip(u"/takes/take.wav");
    PAudioClip* other = poolTreeClip(u"/takes/other.wav");
    // A number above 0 shows that counting goes on from the highest one in the pool, not from the
    // number of media: 4, then 5, then 6.
    first->setHistoryNumber(4);
    EXPECT_EQ(pool->insertMedium(first), first);
    EXPECT_EQ(pool->insertMedium(first), first) << "a medium already listed is answered as it is";
    EXPECT_EQ(pool->countMedia(), 1);
    // insertMedium answers with the medium and so accepts a repeated call; addMedia answers
    // whether something was added and so says false.
    EXPECT_FALSE(pool->addMedia(first));
    EXPECT_EQ(pool->getFolderForMedium(first), pool->getAudioFolder()) << "an audio clip goes to Audio";
    EXPECT_EQ(first->getPool(), pool);
    EXPECT_TRUE(pool->isModified());

    EXPECT_TRUE(pool->addMedia(second));
    EXPECT_EQ(second->getHistoryNumber(), 5) << "one above the highest of the same file";
    EXPECT_TRUE(pool->addMedia(third));
    EXPECT_EQ(third->getHistoryNumber(), 6);
    EXPECT_TRUE(pool->addMedia(other));
    EXPECT_EQ(other->getHistoryNumber(), 0) << "another file keeps its number";
    // Three clips share take.wav, while other.wav has a single one.
    EXPECT_FALSE(pool->isOnlyMediumForFile(first));
    EXPECT_TRUE(pool->isOnlyMediumForFile(other));
    FNPath take(u"/takes/take.wav", FPath::kFile);
    EXPECT_TRUE(pool->usesPath(&take));
    // Media are counted by class name here. Four are listed, at indexes 0 to 3, so index 4 is the
    // first one that answers null.
    EXPECT_EQ(pool->countMedia("PAudioClip"), 4);
    EXPECT_EQ(pool->countMedia("PVideoClip"), 0);
    EXPECT_EQ(pool->getMediumAt(4), nullptr);

    EXPECT_TRUE(pool->moveMediumToTrash(other));
    EXPECT_TRUE(pool->isMediumInTrash(other));
    EXPECT_TRUE(pool->moveMediumToTrash(other)) << "already in the Trash";
    // The clip returns to Audio, the folder for its kind, and keeps its place in the pool's
    // listing.
    EXPECT_TRUE(pool->restoreMediumFromTrash(other));
    EXPECT_EQ(pool->getFolderForMedium(other), pool->getAudioFolder());

    EXPECT_TRUE(pool->removeMedium(second));
    EXPECT_FALSE(pool->containsMedia(second));
    // Removing also clears the medium's pointer to the pool. The clip itself lives on through the
    // test's reference.
    EXPECT_EQ(second->getPool(), nullptr);
    for (PAudioClip* clip : {first, second, third, other}) clip->release();
    pool->release();
}

// The media of a project's events join the pool in event order, one by one, each numbered one
// above the media of its file that are in the pool by then (never below its own number); media
// of other files, and files of the same name in other folders, do not count. A clip played
// twice joins once.
TEST(PoolTree, joiningEventMediaNumbersEachFileApartInEventOrder) {
    struct JoinMedium {
        const char16* path; // null: a clip without a file
        int32 history;
        int32 expected;
    };
    struct Case {
        const char* behaviour;
        std::vector<JoinMedium> inPool;
        std::vector<JoinMedium> played; // in event order
        bool playFirstTwice;
    };
    // In the second case the pool holds number 4. The first clip gets 4 + 1 = 5, the second keeps
    // its 9 because that is above 6, and the third brings 2 but gets 9 + 1 = 10. In the third case
    // a.wav goes from 3 to 4 while b.wav goes from 7 to 8, each counted for itself.
    const std::vector<Case> cases = {
        {"three clips of one file",
         {},
         {{u"/t/a.wav", 0, 0}, {u"/t/a.wav", 0, 1}, {u"/t/a.wav", 0, 2}},
         false},
        {"above a pool medium of the file, never below the own number",
         {{u"/t/a.wav", 4, 4}},
         {{u"/t/a.wav", 0, 5}, {u"/t/a.wav", 9, 9}, {u"/t/a.wav", 2, 10}},
         false},
        {"other files keep their numbers",
         {{u"/t/b.wav", 7, 7}},
         {{u"/t/a.wav", 3, 3}, {u"/t/b.wav", 0, 8}, {u"/t/a.wav", 0, 4}},
         false},
        {"the same name in another folder is another file",
         {{u"/one/a.wav", 2, 2}},
         {{u"/two/a.wav", 0, 0}, {u"/one/a.wav", 0, 3}},
         false},
        {"a clip without a file between them",
         {},
         {{u"/t/a.wav", 0, 0}, {nullptr, 0, 0}, {u"/t/a.wav", 0, 1}},
         false},
        {"a clip played twice joins once", {}, {{u"/t/a.wav", 0, 0}, {u"/t/a.wav", 0, 1}}, true},
    };
    for (const Case& c : cases) {
        auto* root = new MRoot(nullptr);
        MTrackList* list = addPoolTrackList(*root);
        // The pool belongs to the project and is not released by the test; it goes with root.
        PPool* pool = root->getPool();
        auto* node = new MListNode(u"Track");
        auto* track = new MTrackEvent(node);
        // The track event holds the node from here on, so the pointer stays usable for adding
        // events while the track lives.
        node->release();
        ASSERT_TRUE(list->addEvent(track));
        std::vector<std::pair<PAudioClip*, int32>> clips;
        // Clips are noted in the order they are made, those of the pool first and then the played
        // ones, next to the number they should end with.
        auto makeClip = [&](const JoinMedium& m) {
            PAudioClip* clip = poolTreeClip(m.path);
            clip->setHistoryNumber(m.history);
            clips.emplace_back(clip, m.expected);
            return clip;
        };
        // These are listed before the walk, and their numbers must not change when others join.
        for (const JoinMedium& m : c.inPool) ASSERT_TRUE(pool->addMedia(makeClip(m))) << c.behaviour;
        double at = 0.0;
        auto play = [&](PAudioClip* clip) {
            auto* event = new MAudioEvent(clip);
            event->setStart(at);
            event->setLength(1.0);
            // Events are 1.0 long and start 2.0 apart, so they do not overlap and their order in
            // time is the order of c.played.
            at += 2.0;
            ASSERT_TRUE(node->addEvent(event));
        };
        // The played clips start at this index, behind those put in the pool directly.
        const size_t firstPlayed = clips.size();
        for (const JoinMedium& m : c.played) play(makeClip(m));
        // The same clip gets a second event behind all the others. It is not noted again, so the
        // expected count stays the same.
        if (c.playFirstTwice) play(clips[firstPlayed].first);

        std::vector<PPool::MediaUse> uses;
        // The walk is called for what it does on the way: it adds played media that the pool does
        // not list yet. The uses it returns are not checked here.
        pool->collectMediaUse(uses);
        EXPECT_EQ(pool->countMedia(), int32(clips.size())) << c.behaviour;
        for (size_t i = 0; i < clips.size(); ++i)
            EXPECT_EQ(clips[i].first->getHistoryNumber(), clips[i].second) << c.behaviour << ", medium " << i;
        for (auto& [clip, expected] : clips) clip->release();
        root->release();
    }
}

// The media of one file, and the media that follow the tempo map, in tree order.
TEST(PoolTree, mediaAreCollectedByFileAndByMusicalTime) {
    auto* pool = new PPool(static_cast<MRoot*>(nullptr));
    PAudioClip* first = poolTreeClip(u"/takes/take.wav");
    PAudioClip* second = poolTreeClip(u"/takes/take.wav");
    PAudioClip* other = poolTreeClip(u"/takes/other.wav");
    // The clips go into Audio one after the other, and this order is the one expected in the
    // results.
    for (PAudioClip* clip : {first, second, other}) ASSERT_EQ(pool->insertMedium(clip), clip);
    struct Case {
        const char16* path;
        std::vector<PMediaDescriptor*> media;
    };
    // A path that no medium uses leaves the list empty.
    const Case cases[] = {
        {u"/takes/take.wav", {first, second}},
        {u"/takes/other.wav", {other}},
        {u"/takes/none.wav", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(String(c.path).text8());
        FNPath path(c.path, FPath::kFile);
        std::vector<PMediaDescriptor*> found;
        pool->collectMediaForPath(&path, found);
        EXPECT_EQ(found, c.media);
    }
    std::vector<PMediaDescriptor*> musical;
    // Clips count in samples until one is made musical.
    EXPECT_FALSE(pool->collectMusicalDomainMedia(musical));
    EXPECT_TRUE(musical.empty());
    // getTimeDomain gives access to the clip's own domain, so assigning to it changes the clip
    // without telling the pool. The next call has to look at the media afresh.
    second->getTimeDomain() = TTimeDomain(nullptr, nullptr, TTimeDomain::kMusicalTicks);
    EXPECT_TRUE(pool->collectMusicalDomainMedia(musical));
    EXPECT_EQ(musical, std::vector<PMediaDescriptor*>{second});
    for (PAudioClip* clip : {first, second, other}) clip->release();
    pool->release();
}

// A folder of another pool's tree takes no medium: the medium is left as it was, pointing at
// no pool, so it outlives both pools safely and can still join one.
TEST(PoolTree, aMediumRefusedByTheTreeKeepsNoPool) {
    auto* pool = new PPool(static_cast<MRoot*>(nullptr));
    auto* other = new PPool(static_cast<MRoot*>(nullptr));
    PAudioClip* clip = poolTreeClip(u"/takes/take.wav");
    // The folder exists, but in the tree of the other pool, so the insertion is refused with null.
    // A pointer to the pool set on the way must be taken back.
    EXPECT_EQ(pool->insertMedium(clip, other->getAudioFolder()), nullptr);
    EXPECT_EQ(clip->getPool(), nullptr);
    EXPECT_FALSE(pool->containsMedia(clip));
    EXPECT_FALSE(other->containsMedia(clip));
    // The pool goes while the clip lives on. This is the moment at which a pointer left behind
    // would lead to freed memory.
    pool->release();
    EXPECT_EQ(clip->getPool(), nullptr) << "no pointer at a pool that is gone";
    // The refusal leaves no trace: the same clip is accepted by the pool whose folder was used
    // before.
    EXPECT_EQ(other->insertMedium(clip), clip);
    EXPECT_EQ(clip->getPool(), other);
    clip->release();
    other->release();
}

// The recorded flag decides. A recording follows its use by events in both directions, while an
// imported clip that no event plays stays in Audio.
TEST(PoolTree, recordingsRestInTheTrashWhileNoEventPlaysThem) {
    auto* root = new MRoot(nullptr);
    MTrackList* list = addPoolTrackList(*root);
    PPool* pool = root->getPool();
    auto* node = new MListNode(u"Track");
    auto* track = new MTrackEvent(node);
    node->release();
    ASSERT_TRUE(list->addEvent(track));
    PAudioClip* take = poolTreeClip(u"/takes/take.wav", true);
    PAudioClip* imported = poolTreeClip(u"/takes/imported.wav");
    auto* event = new MAudioEvent(take);
    event->setLength(1.0);
    ASSERT_TRUE(node->addEvent(event));
    // Only the imported clip is added by hand. The recording is left to the walk, which lists it
    // because an event plays it.
    ASSERT_TRUE(pool->addMedia(imported));

    std::vector<PPool::MediaUse> uses;
    pool->collectMediaUse(uses);
    EXPECT_EQ(pool->getFolderForMedium(take), pool->getAudioFolder()) << "a played recording joins Audio";
    node->removeEvent(event);
    // The walk is what moves media, so it is repeated after each change to the events before the
    // folders are checked.
    pool->collectMediaUse(uses);
    EXPECT_TRUE(pool->isMediumInTrash(take)) << "an unplayed recording goes to the Trash";
    EXPECT_FALSE(pool->isMediumInTrash(imported)) << "other media stay where they are";
    ASSERT_TRUE(node->addEvent(event));
    pool->collectMediaUse(uses);
    EXPECT_EQ(pool->getFolderForMedium(take), pool->getAudioFolder()) << "and comes back when played";
    take->release();
    imported->release();
    root->release();
}

// Both stored forms keep the tree, the record folder entry as an entry of that tree, the
// physical record folder by its index (0, and -1 once it left the list), the paths and the ID.
TEST(PoolTree, bothStoredFormsKeepTheTreeAndTheRecordFolders) {
    FakeClipAudioScope audio;
    struct Case {
        const char* what;
        // Each form is a function that writes the pool and reads it back, so the same checks run
        // for both.
        PPool* (*through)(PPool&);
    };
    const Case cases[] = {{"attributes in XML", &poolThroughXml}, {"binary", &poolThroughBinary}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FNPath folder(u"/projects/show/", FPath::kFolder);
        auto* pool = new PPool(&folder);
        PAudioClip* take = poolTreeClip(u"/projects/show/Audio/take.wav", true);
        // A physical record folder clears the record folder entry: it is chosen first.
        FNPath record(u"/disk/takes/", FPath::kFolder);
        pool->setPhysicalRecordFolder(&record);
        GTreeEntry* sub = pool->getMediaTree()->addEntry(pool->getAudioFolder(), u"Takes", -1);
        // The subfolder is made in the pool's own tree and below Audio, as a record folder entry
        // has to be.
        ASSERT_TRUE(pool->setRecordFolderEntry(sub));
        ASSERT_TRUE(pool->addMedia(take));
        EXPECT_EQ(pool->getFolderForMedium(take), sub) << "a recording goes to the record folder entry";
        FNPath document(u"/projects/show/show.rlpr", FPath::kFile);
        pool->setDocumentPath(&document);
        // The ID is made when first asked for, so it is asked for here, before the pool is
        // written, to have one to compare with.
        const int32 id = pool->getPoolID();

        PPool* back = c.through(*pool);
        ASSERT_NE(back, nullptr);
        // Takes lies below Audio and therefore does not appear among the top folders.
        EXPECT_EQ(poolTopFolders(*back), (std::vector<std::string>{"1:Audio", "3:Trash"}));
        ASSERT_EQ(back->countMedia(), 1);
        EXPECT_EQ(back->getMediumAt(0)->getName(), String(u"take")) << "named after its file";
        ASSERT_NE(back->getRecordFolderEntry(), nullptr);
        // The entry must point into the restored pool's own tree. A separate copy would carry the
        // right name too, but new recordings put there would not appear in the pool.
        EXPECT_EQ(back->getRecordFolderEntry()->getTree(), back->getMediaTree());
        EXPECT_EQ(String(back->getRecordFolderEntry()->getOwnName()), String(u"Takes"));
        EXPECT_EQ(back->getFolderForMedium(back->getMediumAt(0)), back->getRecordFolderEntry());
        EXPECT_EQ(back->getStoredPoolID(), id);
        ASSERT_NE(back->getDocumentPath(), nullptr);
        EXPECT_TRUE(back->getDocumentPath()->isEqual(&document));
        ASSERT_NE(back->getWorkingDirectory(), nullptr);
        EXPECT_TRUE(back->getWorkingDirectory()->isEqual(&folder));
        // Restoring sets many values, yet a pool that was just read counts as unchanged.
        EXPECT_FALSE(back->isModified());
        if (c.through == &poolThroughXml) {
            // The list has one folder, so 0 names it. The index is checked for the XML form alone.
            EXPECT_EQ(back->getPhysicalRecordFolderIndex(), 0);
            ASSERT_NE(back->getRecordFolder(), nullptr);
            EXPECT_TRUE(back->getRecordFolder()->isEqual(&record));
        }
        back->release();
        take->release();
        pool->release();
    }
}

// Restoring drops objects that are no paths, so elements can move up and the stored index must
// follow the folder it meant or become -1.
TEST(PoolTree, aPhysicalRecordFolderOutsideTheListIsStoredAsMinusOne) {
    // The stored index names an element of the stored list, whose other objects are dropped.
    struct Case {
        bool pathFirst;
        int32 index;
        int32 restored;
    };
    // With the path first, 0 stays 0, 1 names the dropped object and 7 lies past the end, so both
    // become -1. With the path second, 1 names the path, which moves up to 0 once the object
    // before it is dropped.
    const Case cases[] = {{true, -1, -1}, {true, 0, 0},  {true, 1, -1}, {true, 7, -1},
                          {false, 0, -1}, {false, 1, 0}, {false, 2, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pathFirst ? "path first, " : "path second, ") + std::to_string(c.index));
        FAttributes attributes;
        // A tree has to be present even though it is empty: a record without one reads as a
        // default pool and its other values would not be tested.
        attributes.setObject(PPool::kMediaTreeKey, new GTree(u"Media", nullptr, GTree::kOwnsObjects), true);
        auto* folders = new CmArray;
        // The array owns its elements, so the objects added below are not released by the test.
        folders->setOwnership(CmContainer::kOwning);
        if (!c.pathFirst) folders->add(new FAttributes);
        folders->add(new FNPath(u"/disk/a/", FPath::kFolder));
        if (c.pathFirst) folders->add(new FAttributes);
        attributes.setObject(PPool::kRecordFoldersKey, folders, true);
        attributes.setInt(PPool::kPhysicalRecordFolderIndexKey, c.index);
        auto* pool = new PPool;
        EXPECT_TRUE(pool->restoreAttributes(attributes));
        EXPECT_EQ(pool->countRecordFolders(), 1) << "only paths count as record folders";
        EXPECT_EQ(pool->getPhysicalRecordFolderIndex(), c.restored);
        pool->release();
    }
}

// What the program wrote before the tree, and records a writer never makes.
TEST(PoolTree, formerAndForgedRecordsReadAsADefaultPool) {
    FAttributes former;
    former.setInt(PPool::kFormerCountKey, 0);
    FAttributes wrongTree;
    // The key is the right one, but the object under it is no tree.
    wrongTree.setObject(PPool::kMediaTreeKey, new FAttributes, true);
    FAttributes foreignEntry;
    foreignEntry.setObject(PPool::kMediaTreeKey, new GTree(u"Media", nullptr, GTree::kOwnsObjects), true);
    auto* otherTree = new GTree(u"Other", nullptr, 0);
    GTreeEntry* stray = otherTree->addEntry(otherTree->getRoot(), u"Stray", -1);
    // The entry is real but hangs in a tree that the pool does not restore. The false leaves it
    // with otherTree, which the test releases at the end.
    foreignEntry.setObject(PPool::kRecordFolderKey, stray, false);
    for (FAttributes* attributes : {&former, &wrongTree, &foreignEntry}) {
        auto* pool = new PPool;
        // Restoring answers true for all three: such a record is no error and must not stop a
        // project from loading.
        EXPECT_TRUE(pool->restoreAttributes(*attributes));
        EXPECT_EQ(poolTopFolders(*pool), (std::vector<std::string>{"1:Audio", "3:Trash"}));
        EXPECT_EQ(pool->getRecordFolderEntry(), nullptr) << "an entry of another tree is no record folder";
        EXPECT_EQ(pool->countMedia(), 0);
        pool->release();
    }
    otherTree->release();
}

// A binary pool whose class record says version 1 holds the tree, both paths and the record
// folder entry; its pool ID and user attributes are not read.
TEST(PoolTree, aBinaryPoolOfClassVersion1ReadsWithoutIDAndUserAttributes) {
    FakeClipAudioScope audio;
    FNPath folder(u"/projects/show/", FPath::kFolder);
    auto* pool = new PPool(&folder);
    PAudioClip* take = poolTreeClip(u"/projects/show/Audio/take.wav");
    // The clip is no recording and there is no record folder entry yet, so it goes to Audio
    // itself.
    ASSERT_TRUE(pool->addMedia(take));
    GTreeEntry* sub = pool->getMediaTree()->addEntry(pool->getAudioFolder(), u"Takes", -1);
    ASSERT_TRUE(pool->setRecordFolderEntry(sub));
    // Asking makes an ID, so the stream does hold one. Without this call the 0 expected at the end
    // would prove nothing.
    pool->getPoolID();
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(writer.writeObject(pool));
    }
    // The bytes come from the present writer and only the version in the class record is changed,
    // so the ID and the user attributes are still in the stream. The reader has to leave them
    // alone because of the version.
    const std::string bytes = withClassVersion(
        std::string(static_cast<const char*>(stream.getData()), size_t(stream.getSize())), "PPool", 1);
    FMemoryStream forged;
    forged.write(bytes.data(), int32(bytes.size()), nullptr);
    forged.rewind();
    CmBinaryArchive reader(&forged, false);
    CmObject* object = reader.readObject("PPool");
    ASSERT_NE(object, nullptr);
    auto* back = static_cast<PPool*>(object);
    EXPECT_EQ(back->countMedia(), 1);
    ASSERT_NE(back->getRecordFolderEntry(), nullptr);
    EXPECT_EQ(String(back->getRecordFolderEntry()->getOwnName()), String(u"Takes"));
    ASSERT_NE(back->getWorkingDirectory(), nullptr);
    EXPECT_TRUE(back->getWorkingDirectory()->isEqual(&folder));
    // The pool written above had an ID other than 0, so 0 shows that it was not taken over.
    EXPECT_EQ(back->getStoredPoolID(), 0);
    back->release();
    take->release();
    pool->release();
}

} // namespace

namespace {

// A cache write where no medium has data leaves no cache file (an existing one is deleted); a
// missing cache reads as success.
TEST(PoolTree, aCacheWithoutDataLeavesNoFile) {
    FakeClipAudioScope audio;
    TempFolder folder("ppooltree");
    ASSERT_TRUE(folder.ok());
    // The old cache lies next to the project under its name with another ending: Show.rlpr leads
    // to Show.pch.
    folder.writeFile("Show.pch", "stale");
    auto* pool = new PPool(static_cast<MRoot*>(nullptr));
    PAudioClip* take = poolTreeClip(u"/takes/take.wav");
    ASSERT_TRUE(pool->addMedia(take));
    const FNPath project = folder.path("Show.rlpr");
    // Having nothing to write is a success. The old file must go all the same, or a later load
    // would read data that no longer belongs to the project.
    EXPECT_TRUE(pool->writeCacheFile(project, getPoolFileType(kPoolCacheFile)));
    EXPECT_FALSE(folder.exists("Show.pch"));
    // The write above left no file, so this reads a cache that is missing.
    EXPECT_TRUE(pool->readCacheFile(project, getPoolFileType(kPoolCacheFile)));
    take->release();
    pool->release();
}

} // namespace
