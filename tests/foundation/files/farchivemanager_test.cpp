/*
 * Tests FArchiveManager from the outside in: first the static functions that take an archive path
 * apart, then the table of mounted file systems, then archive files mounted on first access. The
 * table tests mount file systems by hand under a protocol and a key and watch mount counts,
 * references and open streams decide what may leave. The fixture tests go through a private
 * component registry with fake components, so a resolve runs the whole way from path text to
 * component, archive and stream. Nearly all tests use a manager of their own; the last one covers
 * the shared instance and destroys it first.
 */
#include "sequencer/foundation/files/farchivemanager.h"

#include "sequencer/base/objects/fuid.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fremovablefilesystem.h"
#include "sequencer/foundation/net/furl.h"
#include "sequencer/foundation/files/fvirtualfilesystem.h"
#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/streams/fpluginstreamproxy.h"
#include "tests/foundation/fixtures/fakevfscomponent.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::string str(const ConstString& text) {
    return utf8(text);
}

TEST(FArchiveManagerPaths, extractsProtocolKeyRootAndInnerPath) {
    struct Case {
        const char16* text;
        const char16* protocol; // null: no protocol
        const char16* key;      // null: no key
        // Null leaves the root unchecked; it does not claim that there is none, as null does for
        // the other columns.
        const char16* root;
        const char16* inner; // null: no inner path
    } cases[] = {
        {u"vfs:\\\\D:\\Content\\Library.pack\\\\Drums\\Kick.wav", u"vfs", u"D:\\Content\\Library.pack",
         u"vfs:\\\\D:\\Content\\Library.pack", u"vfs:\\\\D:\\Content\\Library.pack\\\\Drums\\Kick.wav"},
        {u"vfs:\\\\\\\\server\\share\\Library.pack\\\\Kick.wav", u"vfs", u"\\\\server\\share\\Library.pack",
         u"vfs:\\\\\\\\server\\share\\Library.pack", u"vfs:\\\\\\\\server\\share\\Library.pack\\\\Kick.wav"},
        // A native Linux archive path begins with its own backslash.
        {u"vfs:\\\\\\tmp\\Library.pack\\\\Kick.wav", u"vfs", u"\\tmp\\Library.pack",
         u"vfs:\\\\\\tmp\\Library.pack", u"vfs:\\\\\\tmp\\Library.pack\\\\Kick.wav"},
        // An archive inside another one: the key is the whole outer path.
        {u"vfs:\\\\D:\\outer.pack\\\\inner.pack\\\\Kick.wav", u"vfs", u"vfs:\\\\D:\\outer.pack\\\\inner.pack",
         nullptr, u"vfs:\\\\D:\\outer.pack\\\\inner.pack\\\\Kick.wav"},
        {u"vfs:\\\\D:\\Content\\Library.pack\\Kick.wav", u"vfs", nullptr, nullptr, nullptr},
        {u"pluxsound:\\\\a1b2\\Drums\\Kick.wav", u"pluxsound", u"A1B2", u"pluxsound:\\\\A1B2",
         u"\\Drums\\Kick.wav"},
        {u"pluxsound:\\\\a1b2\\", u"pluxsound", u"A1B2", u"pluxsound:\\\\A1B2", u"\\"},
        {u"abcdefghijkl:\\\\k1\\x.wav", u"abcdefghijkl", u"K1", u"abcdefghijkl:\\\\K1", u"\\x.wav"},
        {u"abcdefghijklm:\\\\k1\\x.wav", nullptr, nullptr, nullptr, nullptr},
        {u"\\home\\user\\take.wav", nullptr, nullptr, nullptr, nullptr},
        // Names that would step out of the archive are not served.
        {u"pluxsound:\\\\a1b2\\Drums\\..\\..\\x.wav", u"pluxsound", u"A1B2", u"pluxsound:\\\\A1B2", nullptr},
        {u"pluxsound:\\\\..\\x.wav", u"pluxsound", nullptr, nullptr, nullptr},
        {u"vfs:\\\\D:\\Content\\Library.pack\\\\..\\..\\x.wav", u"vfs", u"D:\\Content\\Library.pack",
         u"vfs:\\\\D:\\Content\\Library.pack", nullptr},
        {u"vfs:\\\\\\tmp\\..\\etc\\Library.pack\\\\x.wav", u"vfs", nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        FPath path(c.text, FPath::kFile);
        String protocol, key, root;
        SCOPED_TRACE(str(ConstString(c.text)));
        // The yes-or-no answers are asserted, so a wrong one ends the test before an unset text is
        // compared.
        ASSERT_EQ(FArchiveManager::getProtocol(&path, protocol), c.protocol != nullptr);
        if (c.protocol) {
            EXPECT_EQ(protocol, c.protocol);
        }
        ASSERT_EQ(FArchiveManager::getArchiveKey(&path, key), c.key != nullptr);
        if (c.key) {
            EXPECT_EQ(key, c.key);
        }
        if (c.root) {
            ASSERT_TRUE(FArchiveManager::getArchiveRoot(&path, root));
            EXPECT_EQ(root, c.root);
        }
        // The caller owns the returned path and must release it; null means the archive has
        // nothing to serve under this name.
        FPath* inner = FArchiveManager::getInnerPath(&path);
        ASSERT_EQ(inner != nullptr, c.inner != nullptr);
        if (inner) {
            String text;
            inner->getFullPath(text);
            EXPECT_EQ(text, c.inner);
            inner->release();
        }
    }

    // The name-only form of a URL path: the archive root itself is the inner root.
    FPath urlForm(u"pluxsound:\\\\a1b2", u"", FPath::kFile);
    FPath* inner = FArchiveManager::getInnerPath(&urlForm);
    ASSERT_NE(inner, nullptr);
    String text;
    inner->getFullPath(text);
    EXPECT_EQ(text, u"\\");
    inner->release();
}

TEST(FArchiveManagerPaths, recognisesArchivePathsRootsAndOutsideContainers) {
    // A root may end in one backslash, but it needs a key, and nothing may follow that backslash.
    struct RootCase {
        const char16* text;
        bool root;
    } roots[] = {
        {u"pluxsound:\\\\A1B2", true},
        {u"pluxsound:\\\\A1B2\\", true},
        {u"pluxsound:\\\\", false},
        {u"pluxsound:\\\\A1B2\\x", false},
        {u"\\home", false},
        {u"abcdefghijklm:\\\\A", false},
        {u"abcdefghijkl:\\\\A", true},
    };
    for (const RootCase& c : roots)
        EXPECT_EQ(FArchiveManager::isArchiveRootPath(ConstString(c.text)), c.root)
            << str(ConstString(c.text));

    // A path counts as inside a container only when it is a vfs path ending in lower-case .aaf or
    // .mxf. The same ending in capitals, under another protocol or on a native path leaves it
    // outside. Protocol names are case-sensitive too: "Trf" makes no archive path.
    struct OutsideCase {
        const char16* text;
        bool archive;
        bool outside;
    } outside[] = {
        {u"vfs:\\\\D:\\a.pack\\\\clip.aaf", true, false},
        {u"vfs:\\\\D:\\a.pack\\\\clip.mxf", true, false},
        {u"vfs:\\\\D:\\a.pack\\\\clip.AAF", true, true},
        {u"vfs:\\\\D:\\a.pack\\\\clip.wav", true, true},
        {u"\\home\\clip.aaf", false, true},
        {u"trf:\\\\K\\clip.aaf", true, true},
        {u"Trf:\\\\K\\clip.wav", false, true},
    };
    for (const OutsideCase& c : outside) {
        FPath path(c.text, FPath::kFile);
        EXPECT_EQ(FArchiveManager::isArchivePath(&path), c.archive) << str(ConstString(c.text));
        EXPECT_EQ(FArchiveManager::isOutsideContainer(&path), c.outside) << str(ConstString(c.text));
    }
    // No path at all counts as outside.
    EXPECT_TRUE(FArchiveManager::isOutsideContainer(nullptr));
}

// Replaces the real unmounting with a counter, so the table's decisions can be tested without a
// component.
class Removable : public FRemovableFileSystem {
public:
    // Holds an open stream of another file system while it lives, as an archive inside an
    // archive does.
    explicit Removable(FRemovableFileSystem* holds = nullptr) : holds(holds) {
        // The reference keeps the held file system alive; the open stream marks it as in use. The
        // destructor must undo both.
        if (holds) {
            holds->addRef();
            holds->streamOpened();
        }
    }
    ~Removable() override {
        if (holds) {
            // The stream is closed before the reference goes, because that release may destroy the
            // held object.
            holds->streamClosed();
            holds->release();
        }
    }
    void unmount() override { ++unmounts; }
    FRemovableFileSystem* holds;
    // Shared by all objects, because a file system may already be destroyed when a test reads the
    // count. A test that uses it must reset it first.
    static inline int32 unmounts = 0;
};

// Mounting the same file system again under the same key raises a count instead of adding an
// entry, and each plain unmount takes one off.
TEST(FArchiveManagerMounts, countsMountsAndFindsKeysIgnoringCase) {
    FArchiveManager manager;
    auto* fs = new Removable;
    FUID id(0x12345678, 0x9ABCDEF0, 0x0FEDCBA9, 0x87654321);
    ASSERT_TRUE(manager.mountById(fs, u"pluxsound", id));
    ASSERT_TRUE(manager.mountById(fs, u"pluxsound", id));
    char8 text[33];
    id.toString(text);
    String key(text);
    EXPECT_EQ(manager.getMountCount(key), 2);
    // Ids are stored as text in one case; a lower-case spelling must reach the same entry.
    String lower(key);
    lower.toLower();
    EXPECT_EQ(manager.getMountCount(lower), 2);
    // An empty id, a null file system and an empty protocol are each refused.
    EXPECT_FALSE(manager.mountById(fs, u"pluxsound", FUID()));
    EXPECT_FALSE(manager.mount(nullptr, u"pluxsound", u"X"));
    EXPECT_FALSE(manager.mount(fs, u"", u"X"));

    String pathText(u"pluxsound:\\\\");
    pathText.append(lower);
    pathText.append(u"\\Drums\\Kick.wav");
    FPath path(pathText.text16(), FPath::kFile);
    EXPECT_TRUE(manager.isMounted(&path));
    EXPECT_TRUE(manager.isMounted(ConstString(pathText)));

    // The key alone is not enough: under another protocol nothing is unmounted, and the count
    // stays at 2.
    EXPECT_FALSE(manager.unmountById(u"quillmark", id, false));
    // False here does not mean that nothing happened: the count falls from 2 to 1. True is
    // returned only when the last mount goes, as in the next unmount.
    EXPECT_FALSE(manager.unmountById(u"pluxsound", id, false));
    EXPECT_EQ(manager.getMountCount(key), 1);
    EXPECT_TRUE(manager.unmountById(u"pluxsound", ConstString(key), false));
    EXPECT_EQ(manager.getMountCount(key), 0);
    EXPECT_FALSE(manager.isMounted(&path));

    ASSERT_TRUE(manager.mountById(fs, u"pluxsound", id));
    ASSERT_TRUE(manager.mountById(fs, u"pluxsound", id));
    // With true as the last argument all mounts go at once, from 2 to 0 in one call.
    EXPECT_TRUE(manager.unmountById(u"pluxsound", id, true));
    EXPECT_EQ(manager.getMountCount(key), 0);
    EXPECT_FALSE(manager.unmountById(u"pluxsound", u"not an id", true));

    ASSERT_TRUE(manager.mount(fs, u"trf", u"k1"));
    // One reference belongs to the test and one to the table. The earlier mounts have given theirs
    // back, or the count would be higher.
    EXPECT_EQ(fs->getRefCount(), 2);
    // Finds the entry by its file system instead of its key; the second call has nothing left to
    // remove.
    EXPECT_TRUE(manager.unmountFileSystem(fs));
    EXPECT_FALSE(manager.unmountFileSystem(fs));
    EXPECT_EQ(fs->getRefCount(), 1);
    fs->release();
}

TEST(FArchiveManagerMounts, urlsResolveTheirDecodedArchiveAndAZeroByteNone) {
    FArchiveManager manager;
    auto* fs = new Removable;
    ASSERT_TRUE(manager.mount(fs, u"pluxsound", u"KEY1"));
    struct Case {
        const char16* url;
        bool resolved;
    };
    // The escape %4B stands for K, so the second address names KEY1 only after decoding.
    const Case cases[] = {
        {u"pluxsound://KEY1/Drums/Kick%20Hard.wav", true},
        {u"pluxsound://%4BEY1/Drums/Kick.wav", true},
        {u"pluxsound://OTHER/Drums/Kick.wav", false},
        // Cut at the zero byte the text would name archive KEY1.
        {u"pluxsound://KEY1%00X/Drums/Kick.wav", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(utf8(ConstString(c.url)));
        FUrl url(c.url);
        FFileSystem* found = manager.resolveFileSystem(&url);
        EXPECT_EQ(found, c.resolved ? fs : nullptr);
        // Resolving returns a reference of the caller's own, apart from the one the table holds.
        if (found) found->release();
    }
    EXPECT_TRUE(manager.unmountFileSystem(fs));
    fs->release();
}

// Native file names may differ in case alone, so these keys must match exactly, unlike the id
// keys.
TEST(FArchiveManagerMounts, vfsKeysAreNativePathsAndCaseSensitive) {
    FArchiveManager manager;
    auto* fs = new Removable;
    ASSERT_TRUE(manager.mount(fs, u"vfs", u"\\tmp\\Lib.pack"));
    EXPECT_EQ(manager.getMountCount(u"\\tmp\\Lib.pack"), 1);
    EXPECT_EQ(manager.getMountCount(u"\\tmp\\lib.pack"), 0);
    EXPECT_EQ(manager.getMountCount(u"\\TMP\\LIB.PACK"), 0);
    fs->release();
}

// Three mounts give two entries: the third key is itself a vfs path, so it names an archive inside
// another one and is left out. A vfs mount is listed as its bare native path, other mounts with
// protocol and upper-case key.
TEST(FArchiveManagerMounts, listsMountsWithoutArchivesInsideArchives) {
    FArchiveManager manager;
    auto* fs = new Removable;
    manager.mount(fs, u"pluxsound", u"a1b2");
    manager.mount(fs, u"vfs", u"\\tmp\\outer.pack");
    manager.mount(fs, u"vfs", u"vfs:\\\\\\tmp\\outer.pack\\\\inner.pack");
    CmLinkedList list;
    // An owning list releases the paths that listMounts() puts into it.
    list.setOwnership(CmContainer::kOwning);
    manager.listMounts(list);
    std::vector<std::string> texts;
    for (int32 i = 0; i < list.count(); ++i) {
        FNPath* path = castToFNPath(list.at(i));
        ASSERT_NE(path, nullptr);
        EXPECT_TRUE(path->isFolder());
        String text;
        path->getFullPath(text);
        texts.push_back(str(text));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"pluxsound:\\\\A1B2", "\\tmp\\outer.pack"}));

    // The lookup ignores the case of the key, and the returned path belongs to the caller. An
    // unknown key gives null.
    FNPath* mountPath = manager.getMountPath(u"a1b2");
    ASSERT_NE(mountPath, nullptr);
    String text;
    mountPath->getFullPath(text);
    EXPECT_EQ(text, u"pluxsound:\\\\A1B2");
    mountPath->release();
    EXPECT_EQ(manager.getMountPath(u"none"), nullptr);
    fs->release();
}

// An entry goes only if it is mounted once, has no open stream and is referenced by nobody but the
// table. Each file system here breaks a different one of these rules, except plain, which breaks
// none.
TEST(FArchiveManagerMounts, unmountUnusedKeepsUsedEntriesAndRemovesUncoveredOnes) {
    FArchiveManager manager;
    Removable::unmounts = 0;
    auto* outer = new Removable;
    // While inner lives, outer has an extra reference and an open stream, so it becomes unused
    // only when inner is destroyed.
    auto* inner = new Removable(outer);
    auto* twice = new Removable;
    auto* streaming = new Removable;
    auto* held = new Removable;
    auto* plain = new Removable;
    manager.mount(outer, u"trf", u"outer");
    manager.mount(inner, u"trf", u"inner");
    manager.mount(twice, u"trf", u"twice");
    manager.mount(twice, u"trf", u"twice");
    manager.mount(streaming, u"trf", u"streaming");
    manager.mount(held, u"trf", u"held");
    manager.mount(plain, u"trf", u"plain");
    streaming->streamOpened();
    // All but held give up the test's reference. That extra reference is what keeps held in the
    // table below.
    for (Removable* fs : {outer, inner, twice, streaming, plain}) fs->release();

    // One call must remove both nested archives: dropping inner frees outer, so a single pass that
    // met outer first would leave it behind.
    manager.unmountUnused();
    EXPECT_EQ(manager.getMountCount(u"outer"), 0);
    EXPECT_EQ(manager.getMountCount(u"inner"), 0);
    EXPECT_EQ(manager.getMountCount(u"plain"), 0);
    // A second mount counts as use, even with no stream open and no outside reference.
    EXPECT_EQ(manager.getMountCount(u"twice"), 2);
    EXPECT_EQ(manager.getMountCount(u"streaming"), 1);
    // A caller still holds a reference from resolving the archive.
    EXPECT_EQ(manager.getMountCount(u"held"), 1);
    // The three are inner, outer and plain.
    EXPECT_EQ(Removable::unmounts, 3);

    // The pointer is still valid here, because the table kept its reference to the entry.
    streaming->streamClosed();
    held->release();
    manager.unmountUnused();
    EXPECT_EQ(manager.getMountCount(u"streaming"), 0);
    EXPECT_EQ(manager.getMountCount(u"held"), 0);
    EXPECT_EQ(manager.getMountCount(u"twice"), 2);
}

// A real folder plays the archive. The iterator must turn the entries of that folder back into
// paths under the protocol and key, so a caller never sees where the files really lie.
TEST(FArchiveManagerMounts, iteratesArchiveFoldersAsArchivePaths) {
    TempFolder temp;
    ASSERT_TRUE(temp.ok());
    temp.makeFolder("Drums");
    temp.writeFile("Drums/Kick.wav", "k");
    FNPath root = temp.folder();
    auto* folderSystem = new FVFileSystem(&root, true);
    FArchiveManager manager;
    ASSERT_TRUE(manager.mount(folderSystem, u"pluxsound", u"a1b2"));
    // From here on the table keeps the file system alive; the pointer is used below only to
    // compare addresses.
    folderSystem->release();

    FPath folder(u"pluxsound:\\\\a1b2\\Drums\\", FPath::kFolder);
    FFileIterator* iterator = manager.newIterator(&folder);
    ASSERT_NE(iterator, nullptr);
    FPath* entry = iterator->next();
    ASSERT_NE(entry, nullptr);
    String text;
    entry->getFullPath(text);
    // The folder was asked for with a lower-case key; entries carry the stored upper-case one.
    EXPECT_EQ(text, u"pluxsound:\\\\A1B2\\Drums\\Kick.wav");
    EXPECT_EQ(iterator->next(), nullptr);

    // The iterator keeps the archive mounted while it lives.
    manager.unmountUnused();
    iterator->release();

    FFileSystem* resolved = manager.resolveFileSystem(&folder);
    // Shows that the entry survived unmountUnused() while the iterator was alive. Without the
    // iterator it would have been removed, as it was mounted once and unused.
    ASSERT_EQ(resolved, folderSystem);
    FPath kick(u"pluxsound:\\\\a1b2\\Drums\\Kick.wav", FPath::kFile);
    FPath* inner = FArchiveManager::getInnerPath(&kick);
    EXPECT_TRUE(resolved->fileExists(inner));
    inner->release();
    resolved->release();

    // For a key that nobody mounted, resolving and iterating both return null.
    FPath unknown(u"pluxsound:\\\\ffff\\x.wav", FPath::kFile);
    EXPECT_EQ(manager.resolveFileSystem(&unknown), nullptr);
    EXPECT_EQ(manager.newIterator(&unknown), nullptr);
}

// Archives of the ".tpack" type, opened by the fake component of a registry of the test's own.
class FArchiveManagerVfs : public ::testing::Test {
protected:
    // The type is registered by address and once per process, so it must be a static that outlives
    // each single test.
    static FFileType& packType() {
        static FFileType type = [] {
            FFileType made(u"Test Pack", u"TPCK", u"tpack");
            return made;
        }();
        static bool registered = (registerFileType(&type), true);
        (void)registered;
        return type;
    }
    // The data pointer is the component given at registration. Each creation returns that same
    // object with a reference added, so its counters collect over all mounts. The cast picks one
    // of its several interface bases, since a direct conversion to FUnknown would be ambiguous.
    static FUnknown* createComponent(void* data) {
        auto* component = static_cast<fakevfs::Component*>(data);
        component->addRef();
        return static_cast<IVirtualFileSystemComponent*>(component);
    }

    void SetUp() override {
        ASSERT_TRUE(temp.ok());
        packType();
        component = new fakevfs::Component("tpack");
        other = new fakevfs::Component("other");
        // The ids differ only in their last part, enough to keep the two registrations apart. The
        // other component serves a different extension, so it shows whether the manager chooses by
        // file type.
        FUID otherId(0xA0000001, 0, 0, 1), id(0xA0000001, 0, 0, 2);
        registry.registerCompiledInWithData(FComponentDescription::kManyInstances, "VirtualFileSystem",
                                            u"A Other", &otherId, &createComponent, other);
        registry.registerCompiledInWithData(FComponentDescription::kManyInstances, "VirtualFileSystem",
                                            u"B Pack", &id, &createComponent, component);
        manager.setComponentRegistry(&registry);
        // The file must exist so that the manager can open it; what Kick.wav contains comes from
        // the fake archive's map.
        temp.writeFile("lib.tpack", "archive bytes");
        String archiveText;
        temp.path("lib.tpack").getFullPath(archiveText);
        archiveKey = archiveText;
        // For an archive at \tmp\x\lib.tpack the text becomes
        // vfs:\\\tmp\x\lib.tpack\\Drums\Kick.wav, with the native path's own backslash following
        // the protocol.
        String text(u"vfs:\\\\");
        text.append(archiveText);
        text.append(u"\\\\Drums\\Kick.wav");
        kickText = text;
        // The archive's file system gets the whole "vfs" path.
        component->archive->files[kickText.text16()] = "kick";
    }
    // Unused archives are unmounted first, while the components they were opened with still have
    // the test's reference.
    void TearDown() override {
        manager.unmountUnused();
        component->release();
        other->release();
    }

    TempFolder temp;
    FComponentRegistry registry;
    // Declared after the registry it is given a pointer to, so it is destroyed before it.
    FArchiveManager manager;
    fakevfs::Component* component = nullptr;
    fakevfs::Component* other = nullptr;
    String archiveKey;
    String kickText;
};

// The life of one mount: the first resolve opens the archive, the second finds it in the table, an
// open stream holds it, and the last release lets it go.
TEST_F(FArchiveManagerVfs, mountsOnFirstAccessAndUnmountsWhenUnused) {
    FPath kick(kickText.text16(), FPath::kFile);
    FFileSystem* fs = manager.resolveFileSystem(&kick);
    ASSERT_NE(fs, nullptr);
    EXPECT_TRUE(fs->isTypeOf("FRemovableFileSystem", true));
    EXPECT_EQ(component->initializeCount, 1);
    // A component for another extension must not even be started.
    EXPECT_EQ(other->initializeCount, 0);
    EXPECT_EQ(manager.getMountCount(archiveKey), 1);
    // The full set: this component reports reading, writing and iterating, and the file is
    // writable.
    EXPECT_EQ(static_cast<FPluginFileSystem*>(fs)->getCapabilities(), 7);

    FFileSystem* again = manager.resolveFileSystem(&kick);
    EXPECT_EQ(again, fs);
    again->release();
    EXPECT_EQ(manager.getMountCount(archiveKey), 1);
    // Still one after two resolves, so the second was answered from the table.
    EXPECT_EQ(component->openCount, 1);

    FPath* inner = FArchiveManager::getInnerPath(&kick);
    ASSERT_NE(inner, nullptr);
    EXPECT_TRUE(fs->fileExists(inner));
    // The archive is asked for the whole vfs text, not for a name relative to its root.
    EXPECT_EQ(component->archive->asked.back(), std::u16string(kickText.text16()));
    FStream* stream = fs->openStream(inner, FFileSystem::kRead, nullptr);
    inner->release();
    ASSERT_NE(stream, nullptr);
    fs->release();

    // The test has released the file system, so the open stream alone keeps the archive mounted.
    manager.unmountUnused();
    EXPECT_EQ(manager.getMountCount(archiveKey), 1);
    // Four bytes are read into eight zeroed ones, which leaves the terminator the string
    // comparison needs.
    char buffer[8] = {};
    EXPECT_EQ(stream->readRaw(buffer, 4), 4);
    EXPECT_STREQ(buffer, "kick");
    stream->release();

    manager.unmountUnused();
    EXPECT_EQ(manager.getMountCount(archiveKey), 0);
    // Unmounting also terminates the component, once for its one initialization.
    EXPECT_EQ(component->terminateCount, 1);
}

// A failed attempt must leave no entry and must not be remembered, so that the same path can
// succeed later.
TEST_F(FArchiveManagerVfs, archiveNoComponentOpensStaysUnmountedAndIsTriedAgain) {
    temp.writeFile("lib.unknown", "x");
    String unknownText;
    temp.path("lib.unknown").getFullPath(unknownText);
    String text(u"vfs:\\\\");
    text.append(unknownText);
    text.append(u"\\\\a.wav");
    FPath unknown(text.text16(), FPath::kFile);
    EXPECT_EQ(manager.resolveFileSystem(&unknown), nullptr);

    // Makes the component refuse to start although its extension fits.
    component->initializeResult = kResultFalse;
    FPath kick(kickText.text16(), FPath::kFile);
    EXPECT_EQ(manager.resolveFileSystem(&kick), nullptr);
    EXPECT_EQ(manager.getMountCount(archiveKey), 0);
    component->initializeResult = kResultOk;
    FFileSystem* fs = manager.resolveFileSystem(&kick);
    ASSERT_NE(fs, nullptr);
    // The refused start counts as well: one failure and one success make two.
    EXPECT_EQ(component->initializeCount, 2);
    fs->release();

    // An archive file that cannot be opened stays unmounted too.
    String missing(u"vfs:\\\\");
    String missingText;
    temp.path("gone.tpack").getFullPath(missingText);
    missing.append(missingText);
    missing.append(u"\\\\a.wav");
    FPath gone(missing.text16(), FPath::kFile);
    // The type is known, but no file of that name was written, so there is nothing to open.
    EXPECT_EQ(manager.resolveFileSystem(&gone), nullptr);
    EXPECT_EQ(manager.getMountCount(missingText), 0);
}

TEST_F(FArchiveManagerVfs, archiveOpenedForReadingOnlyLosesWriteCapability) {
    FPath kick(kickText.text16(), FPath::kFile);
    component->capabilities.erase("CanWrite");
    FFileSystem* fs = manager.resolveFileSystem(&kick);
    ASSERT_NE(fs, nullptr);
    EXPECT_EQ(static_cast<FPluginFileSystem*>(fs)->getCapabilities(),
              FPluginFileSystem::kCanRead | FPluginFileSystem::kCanIterate);
    fs->release();
    // Capabilities are settled at mounting. Were the archive still mounted, the next resolve would
    // return the old file system and the second half would test nothing.
    manager.unmountUnused();
    ASSERT_EQ(manager.getMountCount(archiveKey), 0);

    // A component that could write, on a file that can only be read.
    component->capabilities.insert("CanWrite");
    ASSERT_EQ(chmod(temp.nativeOf("lib.tpack").c_str(), 0444), 0);
    // Root may write in spite of the file mode, so the read-only case cannot be set up there.
    if (access(temp.nativeOf("lib.tpack").c_str(), W_OK) == 0)
        GTEST_SKIP() << "the file stays writable for root";
    fs = manager.resolveFileSystem(&kick);
    ASSERT_NE(fs, nullptr);
    EXPECT_EQ(static_cast<FPluginFileSystem*>(fs)->getCapabilities(),
              FPluginFileSystem::kCanRead | FPluginFileSystem::kCanIterate);
    fs->release();
}

// Lets mounting, streaming and unmounting overlap. An archive may come and go many times, but
// never while a worker still uses it.
TEST_F(FArchiveManagerVfs, workersResolveAndStreamWhileTheMainThreadUnmounts) {
    FPath kick(kickText.text16(), FPath::kFile);
    std::atomic<bool> stop{false};
    std::atomic<int32> reads{0};
    std::vector<std::thread> workers;
    for (int32 t = 0; t < 4; ++t)
        workers.emplace_back([&] {
            while (!stop.load()) {
                FFileSystem* fs = manager.resolveFileSystem(&kick);
                if (!fs) continue;
                FPath* inner = FArchiveManager::getInnerPath(&kick);
                FStream* stream = fs->openStream(inner, FFileSystem::kRead, nullptr);
                inner->release();
                if (stream) {
                    char buffer[4];
                    // Only complete reads count, so the number also shows that streams stay usable
                    // while unmounting goes on.
                    if (stream->readRaw(buffer, 4) == 4) reads.fetch_add(1);
                    // The stream is closed through its file system, so this must come before the
                    // worker's reference to that system is released.
                    fs->closeStream(stream);
                }
                fs->release();
            }
        });
    // Runs at least 2000 rounds, then goes on until 100 reads have succeeded. If the reads are
    // there by round 500 it still runs to 2000; if they never come, it gives up at 200000 instead
    // of hanging.
    for (int32 i = 0; i < 200000 && (i < 2000 || reads.load() < 100); ++i) manager.unmountUnused();
    // Workers loop until they see this flag, so it must be set before they are joined.
    stop.store(true);
    for (std::thread& worker : workers) worker.join();
    manager.unmountUnused();
    EXPECT_EQ(manager.getMountCount(archiveKey), 0);
    // Each start must have its matching end, however often the archive was remounted. These
    // counters are plain integers and are compared only after the workers have been joined.
    EXPECT_EQ(component->initializeCount, component->terminateCount);
}

// Destroying first makes the threads compete to create the instance, even if something in the
// process used it before.
TEST(FArchiveManagerInstance, isMadeOnceAcrossThreadsAndMadeAgainAfterDestroy) {
    FArchiveManager::destroyInstance();
    std::vector<std::thread> threads;
    // Sized in advance, so each thread writes its own element and the vector does not move. The
    // index is captured by value because the loop goes on changing it.
    std::vector<FArchiveManager*> seen(8, nullptr);
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = FArchiveManager::instance(); });
    for (std::thread& thread : threads) thread.join();
    for (FArchiveManager* manager : seen) EXPECT_EQ(manager, seen[0]);
    ASSERT_NE(seen[0], nullptr);
    FArchiveManager::destroyInstance();
    FArchiveManager* fresh = FArchiveManager::instance();
    ASSERT_NE(fresh, nullptr);
    // A new instance is recognised by its empty table. Comparing addresses would prove nothing, as
    // the old memory may be used again.
    EXPECT_EQ(fresh->getMountCount(u"anything"), 0);
}

} // namespace
