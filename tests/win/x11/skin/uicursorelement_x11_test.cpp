// Skin cursor resources on a real X server: a "cursor" element builds its cursor from a cursor
// file or an image of the skin pack, only from names inside the pack, and keeps or drops the
// built cursor when it is read again.
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/fvirtualfilesystem.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/drawing/ucursor.h"
#include "sequencer/ui/graphics/graphics.h"
#include "sequencer/ui/skin/uiattributelist.h"
#include "sequencer/ui/skin/uiresourceelements.h"
#include "tests/support/cursorfiles.h"
#include "tests/support/tempfolder.h"
#include "tests/win/x11/x11fixture.h"

#include <unistd.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Lays out a skin pack on disk with usable, broken and escaping entries, and a file system rooted
// at the pack folder. Tests read attributes into an element first and build its cursor from those
// files afterwards.
class SkinCursorFiles : public seamtest::X11Test {
protected:
    void SetUp() override {
        X11Test::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be checked here
        // before going on without a server.
        if (IsSkipped()) return;
        ASSERT_TRUE(temp.ok());
        temp.makeFolder("pack");
        temp.makeFolder("pack/cursors");
        temp.writeFile("pack/cursors/arrow.cur", cursorFileBytes({CursorFileImage{32, 32, 5, 9, 1, 40, 3}}));
        // Written by the same helper as arrow.cur but placed beside the pack, so that a refusal
        // points to its location and not to unreadable contents.
        temp.writeFile("outside.cur", cursorFileBytes({CursorFileImage{32, 32, 1, 1, 1, 40, 4}}));
        temp.writeFile("pack/cursors/broken.cur", "no cursor");
        // The link's own name lies inside the pack while its target does not, which a check of the
        // path text alone would miss.
        ASSERT_EQ(
            symlink(temp.nativeOf("outside.cur").c_str(), temp.nativeOf("pack/cursors/link.cur").c_str()), 0);
        Graphics::IFactory* factory = Graphics::createFactory(ConstString("GDI+"));
        ASSERT_NE(factory, nullptr);
        Graphics::setFactory(factory);
        factory->release();
        auto* image = new UBitmap(UPoint(8, 8), 0);
        image->colorize(UColor(0xFF20A040u), 0);
        FNPath png = temp.path("pack/hand.png");
        ASSERT_TRUE(image->save(png));
        image->release();
        FNPath root = temp.path("pack", FPath::kFolder);
        files = new FVFileSystem(&root, true);
    }
    void TearDown() override {
        // TearDown also runs after a skip or a failed assertion in SetUp, when files is still
        // null.
        if (files) files->release();
        Graphics::setFactory(nullptr);
        X11Test::TearDown();
    }

    static std::unique_ptr<UICursorElement>
    cursorOf(std::vector<std::pair<const char*, const char*>> attributes) {
        UIAttributeList list;
        for (const auto& [name, value] : attributes) list.setValue(name, value);
        auto element = std::make_unique<UICursorElement>();
        element->readAttributes(list);
        return element;
    }
    // Goes through readAttributes on an existing element, because keeping or dropping a built
    // cursor can only be seen on one that already has it.
    static void reread(UICursorElement& element,
                       std::vector<std::pair<const char*, const char*>> attributes) {
        UIAttributeList list;
        for (const auto& [name, value] : attributes) list.setValue(name, value);
        element.readAttributes(list);
    }

    TempFolder temp{"skincursor"};
    FVFileSystem* files = nullptr;
};

TEST_F(SkinCursorFiles, cursorsAreBuiltFromFilesAndImagesInsideThePackOnly) {
    struct Case {
        const char* path;
        bool built;
    };
    // A leading slash still starts at the pack's root. "cursors/../../outside.cur" climbs one
    // level out of cursors and one out of the pack, so it names a file that exists and must be
    // refused all the same.
    const Case cases[] = {
        {"cursors/arrow.cur", true},          {"/cursors/arrow.cur", true},   {"hand.png", true},
        {"cursors/../../outside.cur", false}, {"../outside.cur", false},      {"cursors/link.cur", false},
        {"cursors/broken.cur", false},        {"cursors/missing.cur", false},
    };
    for (const Case& c : cases) {
        auto element = cursorOf({{"name", "x"}, {"path", c.path}, {"hotspot", "2,3"}});
        EXPECT_EQ(element->build(files), c.built) << c.path;
        EXPECT_EQ(element->getCursor() != nullptr, c.built) << c.path;
    }
    auto element = cursorOf({{"name", "x"}, {"path", "hand.png"}});
    // The path is one that builds above; without a file system the answer is false.
    EXPECT_FALSE(element->build(nullptr));
}

TEST_F(SkinCursorFiles, readingAgainKeepsTheCursorOnlyForTheSamePathAndHotSpot) {
    auto element = cursorOf({{"name", "hand"}, {"path", "hand.png"}, {"hotspot", "2,3"}});
    ASSERT_TRUE(element->build(files));
    // Compared by address only, to tell whether the element still holds the same cursor object.
    UCursor* built = element->getCursor();
    reread(*element, {{"name", "hand"}, {"path", "hand.png"}, {"hotspot", "2,3"}});
    EXPECT_EQ(element->getCursor(), built) << "same path and hot spot";
    reread(*element, {{"name", "hand"}, {"path", "hand.png"}, {"hotspot", "4,3"}});
    EXPECT_EQ(element->getCursor(), nullptr) << "another hot spot";
    // The new hot spot is stored although the cursor built for (2, 3) is gone; the next build uses
    // it.
    EXPECT_EQ(element->getHotspot(), FPoint(4, 3));

    // Each reread that should drop the cursor needs one built just before it, or the null check
    // would pass without proving anything. The hot spot stays at (4, 3) below, so only the path
    // differs.
    ASSERT_TRUE(element->build(files));
    reread(*element, {{"name", "hand"}, {"path", "cursors/arrow.cur"}, {"hotspot", "4,3"}});
    EXPECT_EQ(element->getCursor(), nullptr) << "another path";
    ASSERT_TRUE(element->build(files));
    // The raw text is compared with the stored one, which holds "\" where the file had "/".
    reread(*element, {{"name", "hand"}, {"path", "cursors/arrow.cur"}, {"hotspot", "4,3"}});
    // The attributes are the same as in the previous read, yet the cursor is dropped, because
    // "cursors/arrow.cur" does not equal the stored "cursors\arrow.cur".
    EXPECT_EQ(element->getCursor(), nullptr);
    ASSERT_TRUE(element->build(files));
    // A hot spot that does not read counts as (0, 0) and is not stored.
    reread(*element, {{"name", "hand"}, {"path", "cursors\\arrow.cur"}, {"hotspot", "7"}});
    // The path now matches the stored spelling, so the hot spot decides: "7" has no second number
    // and counts as (0, 0), which differs from (4, 3).
    EXPECT_EQ(element->getCursor(), nullptr);
    EXPECT_EQ(element->getHotspot(), FPoint(4, 3));
}

} // namespace
