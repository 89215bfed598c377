/*
 * Exercises path objects from parsed text through to disk: splitting into folder and name,
 * conversion to native text, unique names, relative paths, two storage formats, and standard and
 * default folders. Paths are held with backslash separators and a folder part that ends in one, so
 * slash input is converted on the way in and back again when native text is made. Tests that
 * depend on existing files build them in a temporary folder first, because the result follows what
 * is on disk. Application folder names and default paths outlive a single path object, so the
 * order of calls matters there.
 */
#include "sequencer/foundation/files/fnpath.h"

#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "tests/foundation/fixtures/testarchive.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

namespace {

// A trailing separator does not turn the path into a folder: "\Audio\" opened as a file splits
// into folder "\" and name "Audio". Only the bare root overrides the requested kind, since it has
// no name left. A leading "./" or ".\" is dropped, leaving an empty folder.
TEST(FNPath, parsesTextIntoFolderAndName) {
    struct Case {
        const char16* text;
        const char* folder;
        const char* name;
        bool folderKind;
    } cases[] = {
        {u"/home/user/Take.wav", "\\home\\user\\", "Take.wav", false},
        {u"\\Audio\\Take.wav", "\\Audio\\", "Take.wav", false},
        {u".\\Take.wav", "", "Take.wav", false},
        {u"./Take.wav", "", "Take.wav", false},
        {u"\\Audio\\", "\\", "Audio", false},
        {u"\\", "\\", "", true},
        {u"/", "\\", "", true},
        {u"\\file", "\\", "file", false},
        {u"relative", "", "relative", false},
    };
    for (const Case& c : cases) {
        FNPath path(c.text, FPath::kFile);
        EXPECT_EQ(utf8(path.getFolder()), c.folder) << utf8(String(c.text));
        EXPECT_EQ(utf8(path.getName()), c.name) << utf8(String(c.text));
        EXPECT_EQ(path.isFolder(), c.folderKind) << utf8(String(c.text));
    }
}

TEST(FNPath, givesNativeTextUpTo259Characters) {
    // 258 letters plus the leading separator make exactly 259 characters, the longest text that
    // still converts.
    std::u16string name(259 - 1, u'a');
    char16 buffer[FNPath::kMaxNativePath];
    FNPath fits((u"\\" + name).c_str(), FPath::kFile);
    fits.getNativePath(buffer);
    EXPECT_EQ(std::u16string(buffer).size(), 259u);
    // One more letter makes 260. The result is then an empty string, not a shortened path that
    // could name another file, and toNativePath reports failure.
    FNPath tooLong((u"\\" + name + u"a").c_str(), FPath::kFile);
    tooLong.getNativePath(buffer);
    EXPECT_EQ(buffer[0], 0);
    std::string native;
    EXPECT_FALSE(FNFileSystem::toNativePath(&tooLong, native));
}

// Paths a and b differ only in the first letter of the folder, so the folder part is compared by
// case too, not just the name.
TEST(FNPath, comparesCaseSensitively) {
    FNPath a(u"\\Audio\\take.wav", FPath::kFile), b(u"\\audio\\take.wav", FPath::kFile),
        c(u"\\Audio\\take.wav", FPath::kFile);
    EXPECT_TRUE(a.isEqual(&c));
    EXPECT_FALSE(a.isEqual(&b));
    EXPECT_TRUE(a.isCaseSensitive());
}

TEST(FNPath, makesUniqueNamesWithNumberedSuffixes) {
    TempFolder temp;
    ASSERT_TRUE(temp.ok());
    temp.writeFile("take.wav", "x");
    FNPath path = temp.path("take.wav");
    ASSERT_TRUE(path.makeUniqueName());
    EXPECT_EQ(utf8(path.getName()), "take-01.wav");
    temp.writeFile("take-01.wav", "x");
    // Starts over from the plain name. With both "take.wav" and "take-01.wav" on disk, the count
    // moves on to 02.
    FNPath again = temp.path("take.wav");
    again.makeUniqueName();
    EXPECT_EQ(utf8(again.getName()), "take-02.wav");

    // A name that already ends in a number is counted up with its two digits kept, so 07 becomes
    // 08 and not "solo-07-01".
    temp.writeFile("solo-07.wav", "x");
    FNPath numbered = temp.path("solo-07.wav");
    numbered.makeUniqueName();
    EXPECT_EQ(utf8(numbered.getName()), "solo-08.wav");

    temp.writeFile("mix-01.wav", "x");
    temp.writeFile("mix-02.wav", "x");
    temp.writeFile("mix.wav", "x");
    FNPath listed = temp.path("mix.wav");
    listed.makeUniqueName();
    EXPECT_EQ(utf8(listed.getName()), "mix-03.wav");

    // A folder has no extension to keep at the end, so the suffix goes after the whole name.
    temp.makeFolder("Audio");
    FNPath folder = temp.path("Audio", FPath::kFolder);
    folder.makeUniqueName();
    EXPECT_EQ(utf8(folder.getName()), "Audio-01");

    // Nothing on disk has this name, so it stays as it is.
    FNPath fresh = temp.path("new.wav");
    fresh.makeUniqueName();
    EXPECT_EQ(utf8(fresh.getName()), "new.wav");
}

// Passing true replaces the extension present, so a second call changes nothing; passing false
// adds the new one behind it, giving "take.aif.wav".
TEST(FNPath, appendsTheTypeExtensionWithinTheLengthLimit) {
    FFileType wave(u"Wave File", u"WAVE", u"wav", u"wave");
    FNPath aif(u"\\x\\take.aif", FPath::kFile);
    aif.setFileType(wave);
    aif.appendFileTypeExtension(true);
    EXPECT_EQ(utf8(aif.getName()), "take.wav");
    aif.appendFileTypeExtension(true);
    EXPECT_EQ(utf8(aif.getName()), "take.wav");
    FNPath kept(u"\\x\\take.aif", FPath::kFile);
    kept.setFileType(wave);
    kept.appendFileTypeExtension(false);
    EXPECT_EQ(utf8(kept.getName()), "take.aif.wav");
    // 300 letters plus ".wav" would be 304 characters; the name is held to 260.
    FNPath longName((u"\\x\\" + std::u16string(300, u'n')).c_str(), FPath::kFile);
    longName.setFileType(wave);
    longName.appendFileTypeExtension(true);
    EXPECT_EQ(longName.getName().length(), 260);
}

TEST(FNPath, makesRelativePathsAndResolvesThem) {
    // The base's own name counts as a level: relative to "\Project", a file in "\Project\Audio\"
    // keeps just "Audio\", while one in "\Other\" first climbs one level with "..\".
    FNPath base(u"\\Project", FPath::kFolder);
    struct Case {
        const char16* target;
        const char* folder;
        const char* name;
    } cases[] = {
        {u"\\Project\\Audio\\take.wav", "Audio\\", "take.wav"},
        {u"\\Other\\x.wav", "..\\Other\\", "x.wav"},
        {u"\\Project\\x.wav", "", "x.wav"},
    };
    for (const Case& c : cases) {
        FNPath target(c.target, FPath::kFile);
        FNPath relative(base, target);
        EXPECT_EQ(utf8(relative.getFolder()), c.folder);
        EXPECT_EQ(utf8(relative.getName()), c.name);
        // Resolving returns a new path that the caller must release, or null when the path is
        // already absolute, as checked after the loop.
        FNPath* resolved = relative.resolveAgainst(base);
        ASSERT_NE(resolved, nullptr);
        EXPECT_TRUE(resolved->isEqual(&target)) << utf8(resolved->getFolder()) << utf8(resolved->getName());
        resolved->release();
    }
    FNPath absolute(u"\\abs\\x", FPath::kFile);
    EXPECT_EQ(absolute.resolveAgainst(base), nullptr);
}

TEST(FNPath, roundTripsThroughAnArchiveAndReadsSlashFolders) {
    FMemoryStream* stream = new FMemoryStream;
    FNPath path(u"\\Audio\\take.wav", FPath::kFile);
    path.setFileType(FFileType(u"Wave", u"WAVE", u"wav", u"wave"));
    {
        TestArchive out(stream, true);
        ASSERT_TRUE(path.save(out));
    }
    // The same stream is written and then read, so its position must go back to the start before
    // loading.
    stream->rewind();
    FNPath loaded;
    {
        TestArchive in(stream, false);
        ASSERT_TRUE(loaded.load(in));
    }
    EXPECT_TRUE(loaded.isEqual(&path));
    EXPECT_EQ(utf8(loaded.peekFileType().getExtension()), "wav");

    // The style-2 form keeps "/" separators.
    FMemoryStream* slashes = new FMemoryStream;
    {
        TestArchive out(slashes, true);
        // Written by hand in the order load reads it: name, file type, the style number 2, a
        // 16-bit zero, then the folder. Loading turns "/Audio" into "\Audio\", adding the closing
        // separator.
        slashes->writeStringRecord(u"take.wav");
        FFileType().save(out);
        slashes->writeInt32(2);
        slashes->writeInt16(0);
        slashes->writeStringRecord(u"/Audio");
    }
    slashes->rewind();
    FNPath styled;
    {
        TestArchive in(slashes, false);
        ASSERT_TRUE(styled.load(in));
    }
    EXPECT_EQ(utf8(styled.getFolder()), "\\Audio\\");

    // A truncated record is an error.
    FMemoryStream* cut = new FMemoryStream;
    // Only the name is present, so load runs out of data at the file type and must return false.
    cut->writeStringRecord(u"take.wav");
    cut->rewind();
    {
        TestArchive in(cut, false);
        FNPath broken;
        EXPECT_FALSE(broken.load(in));
    }
    stream->release();
    slashes->release();
    cut->release();
}

TEST(FNPath, roundTripsThroughAttributes) {
    FNPath path(u"\\Audio\\take.wav", FPath::kFile);
    path.setFileType(FFileType(u"Wave", u"WAVE", u"wav", u"wave"));
    FAttributes* tree = new FAttributes;
    ASSERT_TRUE(path.storeAttributes(*tree));
    String text;
    EXPECT_TRUE(tree->getString("Name", text));
    EXPECT_EQ(utf8(text), "take.wav");
    // Nothing is stored under "Type", yet the extension and type code still come back after
    // restoring.
    EXPECT_FALSE(tree->contains("Type"));
    FNPath restored;
    ASSERT_TRUE(restored.restoreAttributes(*tree));
    EXPECT_TRUE(restored.isEqual(&path));
    EXPECT_EQ(utf8(restored.peekFileType().getExtension()), "wav");
    // The four characters of "WAVE" packed with the first in the highest byte: 57, 41, 56, 45 in
    // hex.
    EXPECT_EQ(restored.peekFileType().getTypeCode(), 0x57415645);
    tree->release();

    FAttributes* slashes = new FAttributes;
    slashes->setString("Name", u"x.wav");
    slashes->setString("Path", u"/Audio");
    // The value 2 marks a slash-separated folder, as in the archive form.
    slashes->setInt("PathType", 2);
    FNPath converted;
    converted.restoreAttributes(*slashes);
    EXPECT_EQ(utf8(converted.getFolder()), "\\Audio\\");
    slashes->release();
}

TEST(FNPath, findsTheXdgStandardFolders) {
    TempFolder temp;
    ASSERT_TRUE(temp.ok());
    // Must be set before the user data path is built, since that folder is looked up beneath it.
    ScopedEnv configHome("XDG_CONFIG_HOME", temp.native);
    FNPath::setApplicationFolderNames(u"Tolvane", u"Marrick Live");
    FNPath settings(u"Defaults.xml", FNPath::kUserDataFolder, FPath::kFile, nullptr, true);
    // The final true creates the folder at construction, so it exists before any file is written;
    // a subfolder such as "Presets" is created the same way.
    EXPECT_TRUE(temp.exists("Tolvane/Marrick Live_64"));
    std::string native;
    ASSERT_TRUE(FNFileSystem::toNativePath(&settings, native));
    EXPECT_EQ(native, temp.nativeOf("Tolvane/Marrick Live_64/Defaults.xml"));
    FNPath sub(u"x", FNPath::kUserDataFolder, FPath::kFile, u"Presets", true);
    EXPECT_TRUE(temp.exists("Tolvane/Marrick Live_64/Presets"));
    FNPath program(u"x", FNPath::kProgramFolder, FPath::kFile);
    EXPECT_FALSE(program.getFolder().isEmpty());
    configHome.restore();
    // The names are set through a static call and would otherwise carry over into later tests.
    FNPath::setApplicationFolderNames(nullptr, nullptr);
}

} // namespace

TEST(FNPathDefaults, restoresRememberedFolderKeepingKindAndFlags) {
    FNPath chosen(u"\\home\\user\\Audio\\Take.wav", FPath::kFile);
    chosen.storeAsDefaultPath("Default Path for \".wav\" Files");
    // Empty and null keys are accepted but store nothing, which is why restoring "" fails below.
    chosen.storeAsDefaultPath("");
    chosen.storeAsDefaultPath(nullptr);

    FNPath path(u"\\old\\place", FPath::kFolder);
    path.setHidden(true);
    // An unknown key returns false and leaves the path untouched.
    EXPECT_FALSE(path.restoreDefaultPath("Never Stored"));
    EXPECT_EQ(path.getFolder(), "\\old\\");
    EXPECT_FALSE(path.restoreDefaultPath(""));

    // Folder and name are taken from the remembered file, but the path stays a hidden folder: kind
    // and flags belong to the receiver.
    ASSERT_TRUE(path.restoreDefaultPath("Default Path for \".wav\" Files"));
    EXPECT_EQ(path.getFolder(), "\\home\\user\\Audio\\");
    EXPECT_EQ(path.getName(), "Take.wav");
    EXPECT_EQ(path.getKind(), FPath::kFolder);
    EXPECT_TRUE(path.getFlags() & FPath::kHidden);

    // The global default is of folder kind even though the path stored above was a file.
    ASSERT_NE(FNFileSystem::instance()->getGlobalDefaultPath(), nullptr);
    EXPECT_EQ(FNFileSystem::instance()->getGlobalDefaultPath()->getKind(), FPath::kFolder);
}
