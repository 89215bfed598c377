/*
 * Checks GDocument on its own, without an application or a desktop: the plain answers of its base
 * operations, its counted hold on a path object, and the source of its default folder. The path
 * test reads the reference count after each step, so the references the test itself got from new
 * must be released by hand at the end. The last test writes to a default path store that the whole
 * program shares, so what it finds there at first depends on what ran before.
 */
#include "sequencer/ui/window/application/gdocument.h"

#include "sequencer/foundation/files/fnpath.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Document, theBaseOperationsAnswerThePlainDefaults) {
    GDocument document;
    EXPECT_TRUE(document.isTypeOf("GDocument") && document.isTypeOf("CmObject"));
    EXPECT_TRUE(document.getTitle().isEmpty());
    document.setTitle(String("Show"));
    EXPECT_EQ(std::string(document.getTitle().text8()), "Show");

    EXPECT_FALSE(document.isModified());
    EXPECT_FALSE(document.canBeSaved()) << "an unchanged document has nothing to save";
    document.setModified();
    EXPECT_TRUE(document.isModified());
    EXPECT_TRUE(document.canBeSaved());
    document.clearModified();
    EXPECT_FALSE(document.isModified());

    EXPECT_TRUE(document.activate());
    EXPECT_TRUE(document.deactivate());
    EXPECT_TRUE(document.canClose());
    EXPECT_TRUE(document.isValid());
    EXPECT_EQ(document.openWindow(0), nullptr);
    EXPECT_EQ(document.getWindow(), nullptr) << "no desktop shows it";
    // Filled beforehand, so a call that returns false but still writes to its argument would show.
    String creator("unchanged");
    EXPECT_FALSE(document.getCreatorText(creator));
    EXPECT_EQ(std::string(creator.text8()), "unchanged");
}

TEST(Document, thePathIsHeldByAReferenceOfItsOwnAlsoInCopies) {
    auto* path = new FNPath(u"/shows/Show.fdoc", FPath::kFile);
    auto* other = new FNPath(u"/shows/Other.fdoc", FPath::kFile);
    {
        GDocument document;
        document.setPath(path);
        EXPECT_EQ(document.getPath(), path);
        // One reference belongs to the test from new, the second to the document.
        EXPECT_EQ(path->getRefCount(), 2);
        document.setPath(path);
        EXPECT_EQ(path->getRefCount(), 2) << "the same path again changes nothing";
        document.setTitle(String("Show"));
        document.setModified();
        {
            // The copy takes a reference of its own, 2 to 3, and giving it another path drops only
            // that one.
            GDocument copy(document);
            EXPECT_EQ(copy.getPath(), path);
            EXPECT_EQ(path->getRefCount(), 3);
            EXPECT_EQ(std::string(copy.getTitle().text8()), "Show");
            EXPECT_TRUE(copy.isModified());
            copy.setPath(other);
            EXPECT_EQ(path->getRefCount(), 2);
            EXPECT_EQ(other->getRefCount(), 2);
        }
        EXPECT_EQ(other->getRefCount(), 1);
        document.setPath(nullptr);
        EXPECT_EQ(path->getRefCount(), 1);
        // Set again so that the destructor has a reference to release when the block ends.
        document.setPath(path);
    }
    EXPECT_EQ(path->getRefCount(), 1) << "the destructor releases the path";
    path->release();
    other->release();
}

TEST(Document, theDefaultFolderIsThePathElseTheStoredProjectPath) {
    GDocument document;
    FNPath out(u"/unchanged", FPath::kFolder);
    // Nothing stored under the key yet in this program.
    FNPath probe(FPath::kFolder);
    if (!probe.restoreDefaultPath(GDocument::kDefaultFolderKey)) {
        EXPECT_FALSE(document.getDefaultPath(out));
        EXPECT_EQ(std::string(out.getName().text8()), "unchanged");
    }
    FNPath stored(u"/projects/Stored", FPath::kFolder);
    stored.storeAsDefaultPath(GDocument::kDefaultFolderKey);
    ASSERT_TRUE(document.getDefaultPath(out));
    EXPECT_EQ(std::string(out.getName().text8()), "Stored");

    auto* path = new FNPath(u"/shows/Show/Show.fdoc", FPath::kFile);
    document.setPath(path);
    // The document's reference keeps the path alive for the comparison below.
    path->release();
    ASSERT_TRUE(document.getDefaultPath(out));
    EXPECT_TRUE(out.isEqual(path)) << "the document's own path wins";
}

} // namespace
