/*
 * Covers the native file system from error numbers up to archives, mostly by acting on a fresh
 * temporary folder and then looking at the disk. Operations that take a path may change it: a
 * rename or move makes it name the new file, and an open can correct its spelling. Results that
 * are new path objects must be released by the caller. The archive tests mount a folder in the
 * process-wide manager and check that archive paths are answered there and never fall through to
 * the disk. Shell actions and file selection run through process-wide hooks, which a test sets and
 * must clear again.
 */
#include "sequencer/foundation/files/fnfilesystem.h"

#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/files/farchivemanager.h"
#include "sequencer/foundation/files/ffilesysteminterface.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fpathinterface.h"
#include "sequencer/foundation/files/fshellactions.h"
#include "sequencer/foundation/files/fvirtualfilesystem.h"
#include "sequencer/foundation/streams/ffilestream.h"
#include "sequencer/foundation/streams/uprogressnotifier.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>

#include <unistd.h>

namespace {

TEST(FNFileSystemErrors, mapsErrnoToWindowsNumbersAndFileErrorCodes) {
    struct Case {
        int errorNumber;
        // Only EIO in this table depends on it: the same errno gives 29 for a write, 30 for a read
        // and 31 otherwise. All three then map to the one read/write error.
        FNFileSystem::IoDirection direction;
        int32 windows;
        int32 fileError;
    } cases[] = {
        {0, FNFileSystem::kIoOther, 0, kFileErrorOk},
        {ENOENT, FNFileSystem::kIoOther, 2, kFileErrorNotFound},
        {EACCES, FNFileSystem::kIoOther, 5, kFileErrorNotAllowed},
        {EPERM, FNFileSystem::kIoOther, 5, kFileErrorNotAllowed},
        {EIO, FNFileSystem::kIoWrite, 29, kFileErrorReadWrite},
        {EIO, FNFileSystem::kIoRead, 30, kFileErrorReadWrite},
        {EIO, FNFileSystem::kIoOther, 31, kFileErrorReadWrite},
        {ENOSPC, FNFileSystem::kIoWrite, 112, kFileErrorDiskFull},
        {EDQUOT, FNFileSystem::kIoWrite, 112, kFileErrorDiskFull},
        {ENAMETOOLONG, FNFileSystem::kIoOther, 123, kFileErrorNameTooLong},
        {EINVAL, FNFileSystem::kIoOther, 123, kFileErrorNameTooLong},
        {EROFS, FNFileSystem::kIoWrite, 6009, kFileErrorReadOnly},
        {ENOTDIR, FNFileSystem::kIoOther, 3, kFileErrorUnexpected},
        {EEXIST, FNFileSystem::kIoOther, 80, kFileErrorUnexpected},
        {EMFILE, FNFileSystem::kIoOther, FNFileSystem::kWinErrnoBase | EMFILE, kFileErrorUnexpected},
    };
    // Runs the two mappings in a chain, errno to Windows number and that number to a file error.
    // EMFILE has no Windows number here, so it is carried as kWinErrnoBase combined with the errno
    // and ends as the unexpected error.
    for (const Case& c : cases) {
        int32 windows = FNFileSystem::mapErrno(c.errorNumber, c.direction);
        EXPECT_EQ(windows, c.windows) << "errno " << c.errorNumber;
        EXPECT_EQ(FNFileSystem::mapWin32Error(windows), c.fileError) << "errno " << c.errorNumber;
    }
    EXPECT_EQ(FNFileSystem::mapWin32Error(6009), kFileErrorReadOnly);
    // A number the table does not know gives the unexpected error and not success.
    EXPECT_EQ(FNFileSystem::mapWin32Error(12345), kFileErrorUnexpected);
    String text;
    FNFileSystem::formatSystemError(0, text);
    EXPECT_EQ(utf8(text), "No error occurred.");
    // The errno packed into the number still yields a text. Its wording belongs to the system, so
    // the test asks only that it is not empty.
    FNFileSystem::formatSystemError(FNFileSystem::kWinErrnoBase | EMFILE, text);
    EXPECT_FALSE(text.isEmpty());
}

TEST(FNFileSystemErrors, reportsRealFailuresThroughTheStream) {
    TempFolder temp;
    ASSERT_TRUE(temp.ok());
    FNPath missing = temp.path("missing.wav");
    // Starts at -1, so a call that failed without setting the error would be noticed.
    int32 error = -1;
    EXPECT_EQ(nativeFileSystem().openStream(&missing, FFileSystem::kRead, &error), nullptr);
    EXPECT_EQ(error, 2);
    EXPECT_EQ(FNFileSystem::mapWin32Error(error), kFileErrorNotFound);

    // /dev/full refuses every write with ENOSPC.
    FNPath full(u"\\dev\\full", FPath::kFile);
    FStream* stream = nativeFileSystem().openStream(&full, FFileSystem::kWrite, &error);
    // The device is a Linux feature, so the rest is skipped where it cannot be opened.
    if (!stream) GTEST_SKIP() << "no /dev/full";
    char bytes[16] = {};
    // The failure shows as a short count from the write itself, and the stream keeps the reason
    // for getError.
    EXPECT_LT(stream->writeRaw(bytes, sizeof(bytes)), 16);
    FFileStream* file = static_cast<FFileStream*>(stream);
    // With true the stream gives the Windows number, here 112 for ENOSPC, and with false the
    // program's own file error made from it.
    EXPECT_EQ(file->getError(true), 112);
    EXPECT_EQ(file->getError(false), kFileErrorDiskFull);
    nativeFileSystem().closeStream(stream);
}

TEST(FNFileSystem, createsTheFolderChainForANewStream) {
    TempFolder temp;
    ASSERT_TRUE(temp.ok());
    // None of a, b and c exists yet, so createStream has to make all three before it can make the
    // file.
    FNPath path = temp.path("a/b/c/take.wav");
    int32 error = -1;
    FStream* stream = nativeFileSystem().createStream(&path, FFileSystem::kWrite, &error);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->writeRaw("abc", 3), 3);
    EXPECT_TRUE(nativeFileSystem().closeStream(stream));
    EXPECT_EQ(temp.readFile("a/b/c/take.wav"), "abc");
    EXPECT_TRUE(nativeFileSystem().fileExists(&path));
    EXPECT_FALSE(nativeFileSystem().folderExists(&path));
    // The path is declared a file although a/b is a folder. The query finds the folder on disk and
    // the path reports itself as one afterwards.
    FNPath folder = temp.path("a/b", FPath::kFile);
    EXPECT_TRUE(nativeFileSystem().folderExists(&folder));
    EXPECT_TRUE(folder.isFolder());
}

TEST(FNFileSystem, liftsTheReadOnlyAttributeWhenAskedTo) {
    TempFolder temp;
    ASSERT_TRUE(temp.ok());
    temp.writeFile("ro.txt", "old");
    FNPath path = temp.path("ro.txt");
    EXPECT_TRUE(nativeFileSystem().setWritable(&path, false));
    // Returns false because the file is read-only already: the result tells whether something was
    // changed, not whether the file is now in the wanted state.
    EXPECT_FALSE(nativeFileSystem().setWritable(&path, false));
    EXPECT_FALSE(nativeFileSystem().isWritable(&path));
    // Root may write to a read-only file, so the refusal can only be expected from an ordinary
    // user. isWritable above goes by the attribute and says no to both.
    if (geteuid() != 0) {
        EXPECT_EQ(nativeFileSystem().createStream(&path, FFileSystem::kWrite, nullptr), nullptr);
    }
    // With kLiftReadOnly the file is made writable first, so the same call now succeeds and
    // replaces the old contents.
    FStream* stream =
        nativeFileSystem().createStream(&path, FFileSystem::kWrite | FFileSystem::kLiftReadOnly, nullptr);
    ASSERT_NE(stream, nullptr);
    stream->writeRaw("new", 3);
    nativeFileSystem().closeStream(stream);
    EXPECT_EQ(temp.readFile("ro.txt"), "new");
    EXPECT_TRUE(nativeFileSystem().deleteFile(&path));
    EXPECT_FALSE(temp.exists("ro.txt"));
}

// A folder whose owner may write is writable only for a process the system lets write there:
// another user sees the owner's folder as read-only unless the folder lets others write.
TEST(FNFileSystem, aFolderIsWritableOnlyForAProcessAllowedToWriteThere) {
    if (geteuid() != 0) GTEST_SKIP() << "needs to act as another user";
    TempFolder temp;
    ASSERT_TRUE(temp.ok());
    // The other user must be able to pass through the temporary folder to reach the folders in it.
    // Without this a closed parent would make both cases unwritable.
    ASSERT_EQ(chmod(temp.nativeOf("").c_str(), 0755), 0);
    struct Case {
        const char* folder;
        mode_t mode;
        bool writableForOthers;
    };
    const Case cases[] = {{"owners", 0755, false}, {"everyones", 0777, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        temp.makeFolder(c.folder);
        // Sets the mode outright, because one given at creation would be cut down by the umask:
        // 0777 under 022 would become 0755.
        ASSERT_EQ(chmod(temp.nativeOf(c.folder).c_str(), c.mode), 0);
        FNPath folder = temp.path(c.folder, FPath::kFolder);
        EXPECT_TRUE(nativeFileSystem().isWritable(&folder)) << "for its owner";
        // Giving up root cannot be undone within a process, so the question is asked from a child
        // and the test itself stays root.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The group is changed before the user, since a process that is no longer root may not
        // change its group. Exit code 3 means the switch failed and matches neither expected
        // answer.
        if (child == 0) {
            // The user nobody, by number: the child asks and answers through its exit code.
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
            // _exit leaves without running destructors or the test framework's own exit work, so
            // the child does not remove the temporary folder that the parent is still using.
            _exit(nativeFileSystem().isWritable(&folder) ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The exit code has a meaning only if the child ended by itself and was not killed by a
        // signal.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.writableForOthers ? 1 : 0);
    }
}

TEST(FNFileSystem, opensADecomposedNameStoredPrecomposed) {
    TempFolder temp;
    ASSERT_TRUE(temp.ok());
    // The name on disk holds é as the one character U+00E9, bytes C3 A9. The path asked for spells
    // it as e followed by the combining accent U+0301, bytes CC 81. They look the same but are
    // different names to a Linux file system.
    temp.writeFile("caf\xC3\xA9.wav", "x");
    String decomposed = FNFileSystem::fromNativePath(temp.nativeOf("cafe\xCC\x81.wav").c_str());
    FNPath path(decomposed.text16(), FPath::kFile);
    FStream* stream = nativeFileSystem().openStream(&path, FFileSystem::kRead, nullptr);
    ASSERT_NE(stream, nullptr);
    nativeFileSystem().closeStream(stream);
    // Opening also corrected the path, which now has the spelling found on disk, so later calls
    // with it match directly.
    EXPECT_EQ(utf8(path.getName()), "caf\xC3\xA9.wav");
}

TEST(FNFileSystem, renamesAndMovesWithoutReplacingExistingFiles) {
    TempFolder temp;
    ASSERT_TRUE(temp.ok());
    temp.writeFile("a.txt", "a");
    temp.writeFile("b.txt", "b");
    FNPath a = temp.path("a.txt");
    // b.txt exists, so the rename is refused. A plain POSIX rename would have replaced it without
    // a word.
    EXPECT_FALSE(nativeFileSystem().rename(&a, u"b.txt"));
    EXPECT_EQ(temp.readFile("b.txt"), "b");
    EXPECT_TRUE(nativeFileSystem().rename(&a, u"c.txt"));
    // The path object follows the file, so the caller can go on using it. A copy of the path made
    // before would still hold the old name.
    EXPECT_EQ(utf8(a.getName()), "c.txt");
    EXPECT_EQ(temp.readFile("c.txt"), "a");

    temp.makeFolder("sub");
    FNPath target = temp.path("sub/moved.txt");
    EXPECT_TRUE(nativeFileSystem().move(&a, &target, true));
    EXPECT_EQ(utf8(a.getName()), "moved.txt");
    EXPECT_EQ(temp.readFile("sub/moved.txt"), "a");
    FNPath b = temp.path("b.txt");
    // The target is there from the first move, and a move replaces an existing file no more than a
    // rename does.
    EXPECT_FALSE(nativeFileSystem().move(&b, &target, true));
}

TEST(FNFileSystem, copiesIntoFoldersButNeverOverAFile) {
    TempFolder temp;
    ASSERT_TRUE(temp.ok());
    temp.writeFile("src.txt", "source");
    temp.writeFile("dst.txt", "keep");
    temp.makeFolder("into");
    FNPath source = temp.path("src.txt");
    FNPath existing = temp.path("dst.txt");
    // Null is the failure result of copy. The destination is checked too, since a copy that opened
    // it first would already have emptied it.
    EXPECT_EQ(nativeFileSystem().copy(&source, &existing, nullptr, nullptr), nullptr);
    EXPECT_EQ(temp.readFile("dst.txt"), "keep");

    FNPath folder = temp.path("into", FPath::kFolder);
    // With a folder as destination the file keeps its name inside it. The result is then a new
    // path that the caller releases.
    FPath* result = nativeFileSystem().copy(&source, &folder, nullptr, nullptr);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(utf8(result->getName()), "src.txt");
    result->release();
    EXPECT_EQ(temp.readFile("into/src.txt"), "source");

    temp.writeFile("empty.txt", "");
    FNPath empty = temp.path("empty.txt");
    FNPath emptyCopy = temp.path("empty-copy.txt");
    // With a file as destination the result is the very path passed in, so it must not be
    // released. Zero bytes copied is a success here and not taken for a failed read.
    EXPECT_EQ(nativeFileSystem().copy(&empty, &emptyCopy, nullptr, nullptr), &emptyCopy);
    EXPECT_EQ(temp.sizeOf("empty-copy.txt"), 0);
}

// Asks for cancellation from inside the copy, at the first progress report above zero. Some of the
// data has been handled by then, so the copy has work to undo. The flag pointer is tested because
// a notifier has one only while an operation lends it.
class CancellingNotifier : public UProgressNotifier {
public:
    void setValue(int32 position) override {
        UProgressNotifier::setValue(position);
        if (position > 0 && getCancelFlag()) getCancelFlag()->store(true);
    }
};

TEST(FNFileSystem, cancelledCopyLeavesNoDestination) {
    TempFolder temp;
    ASSERT_TRUE(temp.ok());
    temp.writeFile("big.bin", std::string(300000, 'x'));
    FNPath source = temp.path("big.bin");
    FNPath destination = temp.path("copy.bin");
    CancellingNotifier notifier;
    EXPECT_EQ(nativeFileSystem().copy(&source, &destination, &notifier, nullptr), nullptr);
    // The partly written file is removed, so a cancelled copy cannot be mistaken for a whole one.
    EXPECT_FALSE(temp.exists("copy.bin"));
    // The copy takes its flag and its nesting level back on the cancelled way out as well. The
    // notifier outlives the copy and would otherwise keep a pointer to a flag that is gone.
    EXPECT_EQ(notifier.getCancelFlag(), nullptr);
    EXPECT_EQ(notifier.getNesting(), 0);
}

TEST(FNFileSystem, countsEntriesFlatAndRecursively) {
    TempFolder temp;
    ASSERT_TRUE(temp.ok());
    FNPath root = temp.folder();
    EXPECT_EQ(nativeFileSystem().countEntries(&root, true, false, nullptr), 0);
    temp.writeFile("one", "1");
    temp.writeFile("two", "22");
    temp.makeFolder("sub");
    temp.writeFile("sub/three", "333");
    int64 total = 0;
    // A folder counts as an entry: one, two and sub make 3. The recursive count adds sub/three and
    // makes 4.
    EXPECT_EQ(nativeFileSystem().countEntries(&root, true, false, nullptr), 3);
    EXPECT_EQ(nativeFileSystem().countEntries(&root, true, true, &total), 4);
    // The total is in bytes, 1 + 2 + 3, and the folder itself adds nothing.
    EXPECT_EQ(total, 6);
    EXPECT_FALSE(nativeFileSystem().isFolderEmpty(&root));
    // The tree still holds files, so it is not empty, and the call says so with false.
    EXPECT_FALSE(nativeFileSystem().removeEmptyFolders(&root));
    temp.makeFolder("e1");
    temp.makeFolder("e1/e2");
    FNPath e1 = temp.path("e1", FPath::kFolder);
    // e1 contains nothing but another empty folder, so it counts as empty all the way down and its
    // subfolder goes.
    EXPECT_TRUE(nativeFileSystem().removeEmptyFolders(&e1));
    EXPECT_FALSE(temp.exists("e1/e2"));
}

TEST(FNFileSystem, makesValidNamesAndFolderTexts) {
    String name(u"a:b?c*d.wav");
    // The result tells whether the name had to be changed, which is why the valid name below gives
    // false. Spaces at both ends are removed and count as a change.
    EXPECT_TRUE(nativeFileSystem().makeValidName(name, 0, true));
    EXPECT_EQ(utf8(name), "a_b_c_d.wav");
    String plain(u"fine.wav");
    EXPECT_FALSE(nativeFileSystem().makeValidName(plain, 0, true));
    String padded(u"  x  ");
    EXPECT_TRUE(nativeFileSystem().makeValidName(padded, 0, true));
    EXPECT_EQ(utf8(padded), "x");
    // The colon of the drive stays because it belongs to the path. The later ones are replaced one
    // for one: ':' by '_', '?' by 'S', '*' by 'x', and '<' and '|' by '_'.
    String folder(u"C:\\x:y?z*<|");
    EXPECT_TRUE(nativeFileSystem().makeValidFolderPath(folder, 0));
    EXPECT_EQ(utf8(folder), "C:\\x_ySzx__");
}

TEST(FNFileSystem, formatsSizesWithBytesAsBytes) {
    TempFolder temp;
    ASSERT_TRUE(temp.ok());
    temp.writeFile("small", std::string(500, 'x'));
    temp.writeFile("three", std::string(3 * 1024 * 1024, 'x'));
    struct Case {
        const char* file;
        // Limits the unit: 0 sets no limit, 2 stops at KB and 1 at bytes. The file of 3 * 1024 *
        // 1024 = 3145728 bytes is 3.000 MB, 3072.000 KB or the plain number. Bytes are whole and
        // carry no decimals.
        int32 largestUnit;
        const char* text;
    } cases[] = {
        {"small", 0, "500 Bytes"},
        {"three", 0, "3.000 MB"},
        {"three", 2, "3072.000 KB"},
        {"three", 1, "3145728 Bytes"},
    };
    for (const Case& c : cases) {
        FNPath path = temp.path(c.file);
        String text;
        EXPECT_TRUE(nativeFileSystem().formatSize(&path, text, c.largestUnit));
        EXPECT_EQ(utf8(text), c.text);
    }
    FNPath missing = temp.path("missing");
    String text;
    // A file that is not there gives false and not a size of 0 bytes.
    EXPECT_FALSE(nativeFileSystem().formatSize(&missing, text, 0));
}

TEST(FNFileSystem, percentDecodesLenientlyOrStrictly) {
    struct Case {
        std::string text;
        // Decides what a broken escape does. The lenient way keeps it as text and goes on, so
        // "%4g%41" gives "%4gA". The strict way fails the whole text.
        bool strict;
        bool ok;
        // The length is spelled out for "a%00b", because %00 decodes to a real zero byte and a
        // plain literal would end there after one character.
        std::string decoded;
    } cases[] = {
        {"/a%20b/%C3%A4%3b", true, true, "/a b/\xC3\xA4;"},
        {"100%", false, true, "100%"},
        {"100%", true, false, ""},
        {"%4g%41", false, true, "%4gA"},
        {"%4g", true, false, ""},
        {"a%00b", true, true, std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(FNFileSystem::percentDecode(c.text, out, c.strict), c.ok) << c.text;
        // After a failure the output is not looked at, so nothing is promised about it.
        if (c.ok) {
            EXPECT_EQ(out, c.decoded) << c.text;
        }
    }
}

TEST(FNFileSystem, hiddenOnlyForExistingDotNames) {
    TempFolder temp;
    ASSERT_TRUE(temp.ok());
    temp.writeFile(".hidden", "x");
    temp.writeFile("shown", "x");
    FNPath hidden = temp.path(".hidden"), shown = temp.path("shown"), missing = temp.path(".missing");
    EXPECT_TRUE(nativeFileSystem().isHidden(&hidden));
    EXPECT_FALSE(nativeFileSystem().isHidden(&shown));
    // The name starts with a dot, but there is no such file. The name alone does not make a path
    // hidden.
    EXPECT_FALSE(nativeFileSystem().isHidden(&missing));
}

TEST(FNFileSystem, changeFileTypeReportsAFailedRename) {
    TempFolder temp;
    ASSERT_TRUE(temp.ok());
    FFileType wave(u"Wave", u"WAVE", u"wav", u"wav");
    temp.writeFile("take.aif", "a");
    FNPath path = temp.path("take.aif");
    // Both the file and the path change: take.aif is renamed on disk to the type's extension, and
    // the path then names take.wav.
    EXPECT_TRUE(nativeFileSystem().changeFileType(&path, wave));
    EXPECT_EQ(utf8(path.getName()), "take.wav");
    EXPECT_TRUE(temp.exists("take.wav"));

    // The target name is taken: the rename fails and the path still names the file on disk.
    temp.writeFile("mix.aif", "m");
    temp.writeFile("mix.wav", "other");
    FNPath blocked = temp.path("mix.aif");
    EXPECT_FALSE(nativeFileSystem().changeFileType(&blocked, wave));
    EXPECT_EQ(utf8(blocked.getName()), "mix.aif");
    EXPECT_EQ(temp.readFile("mix.wav"), "other");
}

TEST(FNFileSystem, knowsRootsAndAbsolutePaths) {
    struct Case {
        const char16* text;
        bool root;
        bool absolute;
    } cases[] = {
        {u"\\", true, true},
        {u"\\Audio", false, true},
        {u"..\\x", false, false},
        {u"Audio\\x", false, false},
    };
    // Root is asked of the text and absolute of a path object. A leading backslash makes a path
    // absolute, while ".." and a bare name are relative.
    for (const Case& c : cases) {
        FNPath path(c.text, FPath::kFile);
        EXPECT_EQ(nativeFileSystem().isRootPath(c.text), c.root) << utf8(String(c.text));
        EXPECT_EQ(nativeFileSystem().isAbsolutePath(&path), c.absolute) << utf8(String(c.text));
    }
    std::string native;
    FNPath root(u"\\", FPath::kFolder);
    ASSERT_TRUE(FNFileSystem::toNativePath(&root, native));
    // The root must keep its one separator; dropping it like the one at the end of a folder path
    // would leave an empty name.
    EXPECT_EQ(native, "/");
}

TEST(FNFileSystem, findsMatchesAndMirrorsFolders) {
    TempFolder temp;
    ASSERT_TRUE(temp.ok());
    temp.makeFolder("src");
    temp.makeFolder("src/a");
    temp.makeFolder("src/a/b");
    temp.writeFile("src/a/b/Take.wav", "x");
    temp.writeFile("src/Take.wav", "y");
    FNPath source = temp.path("src", FPath::kFolder);
    CmLinkedList results;
    // The list owns the paths found and frees them, so the test does not release them.
    results.setOwnership(CmContainer::kOwning);
    EXPECT_TRUE(nativeFileSystem().findRecursive(u"Take.wav", &source, results));
    // One match lies directly in src and one two folders down in src/a/b, so both the start folder
    // and its subfolders are searched.
    EXPECT_EQ(results.count(), 2);

    // Wrong in both the name and the extension. matchCase finds the entry that differs only in
    // case and writes the real spelling into the path.
    FNPath wrongCase = temp.path("src/take.WAV");
    EXPECT_TRUE(nativeFileSystem().matchCase(&wrongCase));
    EXPECT_EQ(utf8(wrongCase.getName()), "Take.wav");

    temp.makeFolder("dst");
    FNPath target = temp.path("dst", FPath::kFolder);
    EXPECT_TRUE(nativeFileSystem().mirrorFolders(&source, &target));
    EXPECT_TRUE(temp.exists("dst/a/b"));
    // Mirroring repeats the folders and leaves the files out, unlike copyFolder further down.
    EXPECT_FALSE(temp.exists("dst/a/b/Take.wav"));

    FNPath copyTarget = temp.path("copy", FPath::kFolder);
    nativeFileSystem().createFolder(&copyTarget);
    // With -1 the copy goes through the whole tree, down to the file in a/b.
    nativeFileSystem().copyFolder(&source, &copyTarget, -1);
    EXPECT_EQ(temp.readFile("copy/a/b/Take.wav"), "x");
    EXPECT_EQ(temp.readFile("copy/Take.wav"), "y");

    // The folder still has files and subfolders in it; with true they are deleted along with it.
    EXPECT_TRUE(nativeFileSystem().deleteFolder(&copyTarget, true));
    EXPECT_FALSE(temp.exists("copy"));
}

TEST(FNFileSystem, deletingALinkToAFolderKeepsTheFolderItNames) {
    // The link is the path given, or an entry of the folder given; the plug-in interface's
    // remove reaches the same operation.
    struct Case {
        // Where the link is made and which path is deleted. In the second case the link is met
        // inside the folder being deleted, so the recursion has to recognise it as well as the
        // call itself.
        const char* link;
        const char* deleted;
        bool throughInterface;
    } cases[] = {
        {"link", "link", false},
        {"holder/link", "holder", false},
        {"link", "link", true},
    };
    for (const Case& c : cases) {
        TempFolder temp;
        ASSERT_TRUE(temp.ok());
        temp.makeFolder("elsewhere");
        temp.writeFile("elsewhere/keep.wav", "kept");
        temp.makeFolder("holder");
        ASSERT_EQ(symlink(temp.nativeOf("elsewhere").c_str(), temp.nativeOf(c.link).c_str()), 0);
        // The path says folder, and through the link the system would say so too. The deletion
        // must look at the entry itself, or it would go on into elsewhere.
        FNPath deleted = temp.path(c.deleted, FPath::kFolder);
        if (c.throughInterface) {
            IPath* path = FPathInterface::make(&deleted);
            EXPECT_EQ(FFileSystemInterface::instance().remove(path), kResultOk) << c.link;
            // make returned a face of its own, which is released here, while the path stays on the
            // stack.
            path->release();
        } else {
            EXPECT_TRUE(nativeFileSystem().deleteFolder(&deleted, true)) << c.link;
        }
        EXPECT_FALSE(temp.exists(c.deleted)) << c.link;
        // This is the point of the test: the link is gone, and the file behind it is still there
        // with its contents.
        EXPECT_EQ(temp.readFile("elsewhere/keep.wav"), "kept") << c.link;
    }
}

TEST(FNFileSystem, movesFilesToTheUsersTrash) {
    TempFolder temp;
    ASSERT_TRUE(temp.ok());
    temp.makeFolder("data");
    // Sends the trash into the test's folder, so the user's real one is left alone. The variable
    // must be set before the file is moved.
    ScopedEnv dataHome("XDG_DATA_HOME", temp.nativeOf("data"));
    temp.writeFile("gone.wav", "x");
    FNPath path = temp.path("gone.wav");
    EXPECT_TRUE(nativeFileSystem().moveToRecycleBin(&path));
    EXPECT_FALSE(temp.exists("gone.wav"));
    EXPECT_TRUE(temp.exists("data/Trash/files/gone.wav"));
    // The trash keeps a note beside the file with its original path, which a desktop needs in
    // order to restore it.
    EXPECT_NE(temp.readFile("data/Trash/info/gone.wav.trashinfo").find("Path=" + temp.nativeOf("gone.wav")),
              std::string::npos);
}

// A folder of the test served as the archive pluxsound:\\A1B2 of the process-wide manager.
class FNFileSystemArchive : public ::testing::Test {
protected:
    // The archive is mounted under the id a1b2, which the manager shows in capitals as A1B2. The
    // tests use both spellings for the same archive.
    void SetUp() override {
        ASSERT_TRUE(temp.ok());
        temp.makeFolder("archive");
        temp.makeFolder("archive/Drums");
        temp.writeFile("archive/Drums/Kick.wav", "kick");
        temp.makeFolder("out");
        FNPath root = temp.path("archive", FPath::kFolder);
        archive = new FVFileSystem(&root, false);
        ASSERT_TRUE(FArchiveManager::instance()->mount(archive, u"pluxsound", u"a1b2"));
    }
    // The manager lives as long as the process, so the archive is unmounted here and cannot show
    // up in later tests. The pointer is needed for that, which is why the fixture releases its
    // reference last.
    void TearDown() override {
        FArchiveManager::instance()->unmountFileSystem(archive);
        archive->release();
    }
    static std::string text(const FPath& path) {
        String full;
        path.getFullPath(full);
        return utf8(full);
    }
    TempFolder temp;
    FVFileSystem* archive = nullptr;
    FNPath kick{u"pluxsound:\\\\a1b2\\Drums\\Kick.wav", FPath::kFile};
    FNPath drums{u"pluxsound:\\\\a1b2\\Drums", FPath::kFolder};
};

TEST_F(FNFileSystemArchive, testsReadsAndListsArchivePathsThroughTheArchive) {
    EXPECT_TRUE(nativeFileSystem().fileExists(&kick));
    EXPECT_FALSE(nativeFileSystem().folderExists(&kick));
    EXPECT_TRUE(nativeFileSystem().folderExists(&drums));
    // A folder path is not asked as a file.
    EXPECT_FALSE(nativeFileSystem().fileExists(&drums));
    FNPath missing(u"pluxsound:\\\\a1b2\\Drums\\Snare.wav", FPath::kFile);
    EXPECT_FALSE(nativeFileSystem().fileExists(&missing));
    EXPECT_EQ(nativeFileSystem().getFileSize(&kick), 4);
    int64 modified = 0, created = 0;
    EXPECT_TRUE(nativeFileSystem().getFileTimes(&kick, modified, created));
    EXPECT_GT(modified, 0);

    int32 error = -1;
    FStream* stream = nativeFileSystem().openStream(&kick, FFileSystem::kRead, &error);
    ASSERT_NE(stream, nullptr);
    char buffer[16] = {};
    int32 got = 0;
    stream->read(buffer, sizeof(buffer), &got);
    // Only 4 of the 16 bytes asked for exist, so the count and not the buffer's size gives the
    // length of the text.
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(got)), "kick");
    EXPECT_TRUE(nativeFileSystem().closeStream(stream));
    // Unbuffered access has no meaning inside an archive.
    error = 0;
    EXPECT_EQ(nativeFileSystem().openStream(&kick, FFileSystem::kRead | FFileSystem::kUnbuffered, &error),
              nullptr);
    // error was set to 0 before the call, so the refusal has to report a reason and not just
    // return null.
    EXPECT_NE(error, 0);

    std::unique_ptr<FFileIterator> iterator(nativeFileSystem().newIterator(&drums, 0));
    ASSERT_NE(iterator, nullptr);
    std::vector<std::string> names;
    while (FPath* entry = iterator->next()) names.push_back(text(*entry));
    // The folder was given as a1b2, yet the entries carry the capital id, since their paths are
    // built from the mounted archive.
    EXPECT_EQ(names, (std::vector<std::string>{"pluxsound:\\\\A1B2\\Drums\\Kick.wav"}));
}

TEST_F(FNFileSystemArchive, copiesIntoAndOutOfArchives) {
    FNPath out = temp.path("out", FPath::kFolder);
    FPath* copied = nativeFileSystem().copy(&kick, &out, nullptr, nullptr);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(utf8(copied->getName()), "Kick.wav");
    copied->release();
    EXPECT_EQ(temp.readFile("out/Kick.wav"), "kick");

    temp.writeFile("snare.wav", "snare");
    FNPath snare = temp.path("snare.wav");
    copied = nativeFileSystem().copy(&snare, &drums, nullptr, nullptr);
    ASSERT_NE(copied, nullptr);
    // The result is built from the destination folder's own text, so here the id keeps the small
    // letters the caller used.
    EXPECT_EQ(text(*copied), "pluxsound:\\\\a1b2\\Drums\\snare.wav");
    copied->release();
    EXPECT_EQ(temp.readFile("archive/Drums/snare.wav"), "snare");
    // No copy replaces an existing file, inside an archive either.
    EXPECT_EQ(nativeFileSystem().copy(&snare, &drums, nullptr, nullptr), nullptr);

    // No archive is mounted as ffff. Such a path fails both as source and as destination.
    FNPath unknown(u"pluxsound:\\\\ffff\\x.wav", FPath::kFile);
    EXPECT_EQ(nativeFileSystem().copy(&unknown, &out, nullptr, nullptr), nullptr);
    EXPECT_EQ(nativeFileSystem().copy(&snare, &unknown, nullptr, nullptr), nullptr);
}

TEST_F(FNFileSystemArchive, answersVolumeAndRootQueriesForArchives) {
    EXPECT_EQ(nativeFileSystem().getVolumeKind(&kick), kVolumeManaged);
    String name;
    EXPECT_TRUE(nativeFileSystem().getVolumeName(&kick, name));
    EXPECT_EQ(utf8(name), "pluxsound:\\\\A1B2");
    FNPath* root = nativeFileSystem().getRoot(&kick);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(text(*root), "pluxsound:\\\\A1B2");
    EXPECT_TRUE(root->isFolder());
    EXPECT_TRUE(root->isRoot());
    root->release();
    // An archive path is not writable in the sense of a disk attribute, even though copy can put a
    // file into the archive.
    EXPECT_FALSE(nativeFileSystem().isWritable(&kick));
    EXPECT_FALSE(nativeFileSystem().setWritable(&kick, true));
    EXPECT_FALSE(nativeFileSystem().isHidden(&kick));
    EXPECT_FALSE(nativeFileSystem().isVolumeLocked(&kick));
    EXPECT_TRUE(nativeFileSystem().isAbsolutePath(&kick));
    EXPECT_TRUE(kick.isAbsolute());
    // Both start at 1, so the zeros below show that the call wrote them. It succeeds with zero
    // sizes because an archive has no free space of its own to measure.
    uint64 freeBytes = 1, totalBytes = 1;
    EXPECT_TRUE(nativeFileSystem().getFreeSpace(&kick, &freeBytes, &totalBytes));
    EXPECT_EQ(freeBytes, 0u);
    EXPECT_EQ(totalBytes, 0u);

    // A root needs the id, with or without a final separator. The bare prefix names no archive,
    // and one more name after the id is an entry.
    struct Case {
        const char16* text;
        bool root;
    } cases[] = {
        {u"pluxsound:\\\\A1B2", true},
        {u"pluxsound:\\\\A1B2\\", true},
        {u"pluxsound:\\\\A1B2\\x", false},
        {u"pluxsound:\\\\", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nativeFileSystem().isRootPath(c.text), c.root) << utf8(String(c.text));
    // A parsed archive root is a folder root with an empty name.
    FNPath parsed(u"pluxsound:\\\\A1B2\\", FPath::kFile);
    // The path was declared a file, but the parsed text shows an archive root and that overrides
    // the declared kind.
    EXPECT_TRUE(parsed.isFolder());
    EXPECT_TRUE(parsed.getName().isEmpty());

    // Lists the volumes of the given kinds as texts. The list owns the paths and dies with the
    // call, so the texts are copied out first.
    auto listed = [](int32 kinds) {
        CmLinkedList list;
        list.setOwnership(CmContainer::kOwning);
        EXPECT_TRUE(nativeFileSystem().listVolumes(list, kinds));
        std::vector<std::string> texts;
        for (int32 i = 0; i < list.count(); ++i) texts.push_back(text(*castToFNPath(list.at(i))));
        return texts;
    };
    std::vector<std::string> managed = listed(kVolumeManaged);
    // Searched for and not compared whole, because the machine adds volumes of its own. The
    // archive must appear among the managed ones and must be absent when hard disks are asked for.
    EXPECT_NE(std::find(managed.begin(), managed.end(), "pluxsound:\\\\A1B2"), managed.end());
    std::vector<std::string> disks = listed(kVolumeHardDisk);
    EXPECT_EQ(std::find(disks.begin(), disks.end(), "pluxsound:\\\\A1B2"), disks.end());
}

TEST_F(FNFileSystemArchive, archivePathsNeverReachTheDisk) {
    // Run in the test's folder, where an archive text taken as a relative disk name would land.
    char saved[4096];
    // The working directory belongs to the whole process, so it is saved here and set back before
    // the final checks.
    ASSERT_NE(getcwd(saved, sizeof(saved)), nullptr);
    ASSERT_EQ(chdir(temp.native.c_str()), 0);
    FNPath unknown(u"pluxsound:\\\\ffff\\Drums\\x.wav", FPath::kFile);
    FNPath unknownFolder(u"pluxsound:\\\\ffff\\Drums", FPath::kFolder);
    // This archive is mounted, unlike ffff, but createStream does not make files in it. deleteFile
    // on kick is refused in the same way.
    FNPath fresh(u"pluxsound:\\\\a1b2\\new.wav", FPath::kFile);
    int32 error = 0;
    EXPECT_FALSE(nativeFileSystem().fileExists(&unknown));
    EXPECT_FALSE(nativeFileSystem().folderExists(&unknownFolder));
    EXPECT_EQ(nativeFileSystem().openStream(&unknown, FFileSystem::kRead, &error), nullptr);
    EXPECT_NE(error, 0);
    EXPECT_EQ(nativeFileSystem().createStream(&unknown, FFileSystem::kWrite, nullptr), nullptr);
    EXPECT_EQ(nativeFileSystem().createStream(&fresh, FFileSystem::kWrite, nullptr), nullptr);
    EXPECT_FALSE(nativeFileSystem().createFolder(&unknownFolder));
    EXPECT_FALSE(nativeFileSystem().deleteFile(&kick));
    EXPECT_EQ(nativeFileSystem().getFileSize(&unknown), 0);
    std::string native;
    // This refusal is what keeps archive paths off the disk: without a native name there is
    // nothing to hand to the system.
    EXPECT_FALSE(FNFileSystem::toNativePath(&kick, native));
    EXPECT_EQ(chdir(saved), 0);
    // Taken as a relative name, pluxsound:\\ffff\Drums would have left a folder called
    // "pluxsound:" here.
    EXPECT_FALSE(temp.exists("pluxsound:"));
    EXPECT_EQ(temp.readFile("archive/Drums/Kick.wav"), "kick");
    EXPECT_FALSE(temp.exists("archive/new.wav"));
}

TEST(FNFileSystem, asksTheArchiveManagerWhetherAPathIsOutsideAContainer) {
    struct Case {
        const char16* text;
        bool outside;
    } cases[] = {
        {u"vfs:\\\\D:\\a.pack\\\\clip.aaf", false},
        {u"vfs:\\\\D:\\a.pack\\\\clip.mxf", false},
        // The test is case-sensitive.
        {u"vfs:\\\\D:\\a.pack\\\\clip.AAF", true},
        {u"vfs:\\\\D:\\a.pack\\\\clip.wav", true},
        {u"\\home\\clip.aaf", true},
    };
    for (const Case& c : cases) {
        FNPath path(c.text, FPath::kFile);
        EXPECT_EQ(nativeFileSystem().isOutsideContainer(&path), c.outside) << utf8(String(c.text));
        // The file system must give the manager's own answer, so a rule changed in one place
        // cannot drift from the other.
        EXPECT_EQ(nativeFileSystem().isOutsideContainer(&path), FArchiveManager::isOutsideContainer(&path));
    }
    // A null path lies in no container and so counts as outside.
    EXPECT_TRUE(nativeFileSystem().isOutsideContainer(nullptr));
}

TEST(FNFileSystem, answersThePluginFileSystemInterface) {
    for (const TUID& id : {IFileSystem::iid, IFileSystem::kSecondIid, IFileSystem::kThirdIid}) {
        void* face = nullptr;
        ASSERT_EQ(nativeFileSystem().queryInterface(id, &face), kResultOk);
        // The native file system passes on the shared interface object and not itself, whichever
        // of the three ids is asked for. Under FObject's id it answers with its own address.
        EXPECT_EQ(face, static_cast<IFileSystem*>(&FFileSystemInterface::instance()));
    }
    void* object = nullptr;
    EXPECT_EQ(nativeFileSystem().queryInterface(FObject::iid, &object), kResultOk);
    EXPECT_EQ(object, static_cast<FObject*>(&nativeFileSystem()));
}

// Kept outside the test because the spawner is a plain function pointer and has no object to store
// its calls in.
std::vector<std::vector<std::string>> nativeSpawns;

bool recordNativeSpawn(const std::vector<std::string>& argv) {
    nativeSpawns.push_back(argv);
    // Reports success without starting a program, so openWith returns true and nothing runs on the
    // machine.
    return true;
}

// Stands in for the file dialog: it notes the mode of each request and picks the path the test put
// into answer.
class ChooseOne : public IFileSelector {
public:
    int32 run(const FileSelectorRequest& request, CmContainer& chosen, int16& chosenType) override {
        modes.push_back(request.mode);
        // Adds a new copy each time, so the caller can keep and release its result while answer is
        // changed for the next request.
        chosen.add(new FNPath(answer));
        chosenType = 0;
        return 1;
    }
    std::vector<int32> modes;
    FNPath answer;
};

TEST(FNFileSystem, offersShellActionsAndFileSelection) {
    TempFolder temp;
    ASSERT_TRUE(temp.ok());
    temp.writeFile("take.wav", "x");
    temp.makeFolder("Rec");
    FNPath take = temp.path("take.wav");
    nativeSpawns.clear();
    FShellActions::setSpawner(&recordNativeSpawn);
    nativeFileSystem().revealInShell(&take);
    EXPECT_TRUE(nativeFileSystem().openWith(u"audacity", &take));
    // Set back at once, so a later test does not record into this list by accident.
    FShellActions::setSpawner(nullptr);
    ASSERT_EQ(nativeSpawns.size(), 2u);
    // The program and the file are separate arguments, and the file is in the system's own
    // notation with forward slashes.
    EXPECT_EQ(nativeSpawns[1], (std::vector<std::string>{"audacity", temp.nativeOf("take.wav")}));

    ChooseOne selector;
    FShellActions::setFileSelector(&selector);
    selector.answer = temp.path("Rec", FPath::kFolder);
    FNPath start = temp.folder();
    FNPath* folder = nativeFileSystem().selectFolder(u"Folder", &start);
    ASSERT_NE(folder, nullptr);
    // The selected path comes with a reference for the caller; the two file selections below are
    // released in the same way.
    folder->release();
    selector.answer = take;
    FFileType wav(u"Wave File", u"WAVE", u"wav");
    FNPath* opened = nativeFileSystem().selectFileToOpen(u"Open", &wav, &start);
    ASSERT_NE(opened, nullptr);
    opened->release();
    FNPath* saved = nativeFileSystem().selectFileToSave(u"Save", &wav, &start);
    ASSERT_NE(saved, nullptr);
    saved->release();
    // The selector is a local object while the hook is process-wide, so it must be cleared before
    // the test ends or the pointer would dangle.
    FShellActions::setFileSelector(nullptr);
    // The order of the modes shows that each of the three calls made exactly one request of its
    // own kind.
    EXPECT_EQ(selector.modes,
              (std::vector<int32>{FileSelectorRequest::kSelectFolder, FileSelectorRequest::kOpenFile,
                                  FileSelectorRequest::kSaveFile}));
}

} // namespace

TEST(FNFileSystem, replaceFileMovesASaveOverItsFileOrLeavesBothAlone) {
    TempFolder temp;
    ASSERT_TRUE(temp.ok());
    temp.writeFile("settings.xml", "old");
    temp.writeFile("settings.xml.saving", "new");
    FNPath target = temp.path("settings.xml");
    FNPath beside = temp.path("settings.xml.saving");
    // The finished save comes first and the file it replaces second. Here the existing target is
    // overwritten, which rename and move refuse to do.
    EXPECT_TRUE(nativeFileSystem().replaceFile(&beside, &target));
    EXPECT_EQ(temp.readFile("settings.xml"), "new");
    EXPECT_FALSE(nativeFileSystem().fileExists(&beside));

    // Without a save beside it the file stays as it was.
    EXPECT_FALSE(nativeFileSystem().replaceFile(&beside, &target));
    EXPECT_EQ(temp.readFile("settings.xml"), "new");
}
