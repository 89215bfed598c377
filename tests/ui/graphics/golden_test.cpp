// Golden scenes of the back ends: each scene is drawn at 256 x 256 into a bitmap of the back end
// (the "default" one, GDI, and "GDI+") through a UOffscreen device over the bitmap
// and compared with tests/data/graphics/golden/<back end>/<scene>.png. Aliased scenes
// match exactly; antialiased shapes, text and stretched images may differ by at most 2 per
// channel on at most 0.5 % of the pixels (rasteriser and font versions). A failing scene writes
// <scene>-actual.png and <scene>-diff.png into golden-failures/<back end>/ beside the test
// program; GOLDEN_UPDATE=1 rewrites the goldens (look at them before committing).
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/files/fnfileiterator.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawdevice.h"
#include "sequencer/ui/graphics/drawing/uoffscreen.h"
#include "sequencer/ui/graphics/drawing/upen.h"
#include "sequencer/ui/graphics/drawing/upolygon.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/graphics/graphics.h"
#include "sequencer/ui/layout/umultipane.h"
#include "sequencer/ui/trees/window/gtreeviewer.h"
#include "sequencer/win/draw/core/imagecodecs.h"
#include "sequencer/win/draw/gdiplus/gdiplusflat.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/urect.h"
#include "tests/support/tempfolder.h"
#include "tests/support/testfonts.h"
#include "tests/support/ui/scopeddefaultscheme.h"
#include "tests/support/ui/treefixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace Graphics;
namespace fs = std::filesystem;

constexpr int32 kSize = 256;

URect goldenBox(int32 left, int32 top, int32 right, int32 bottom) {
    return URect(FRect(left, top, right, bottom));
}

UPen pen(uint32 argb, int32 width, bool antialias = false) {
    return UPen(UColor(argb), width, antialias);
}

UBrush brush(uint32 argb, bool antialias = false) {
    UBrush b;
    b.setColor(UColor(argb));
    b.setAntialias(antialias);
    return b;
}

UPolygon polygon(std::initializer_list<double> xy) {
    UPolygon shape;
    for (auto it = xy.begin(); it != xy.end(); it += 2) {
        const double point[2] = {*it, *(it + 1)};
        shape.addPoint(point);
    }
    return shape;
}

// What the scenes draw with besides the device: the private font's family (borrowed from the
// back end's collection) and a small bitmap.
struct Kit {
    IFontFamily* privateFamily = nullptr;
    UBitmap* sample = nullptr;
};

void drawLines(UPhysicalDrawDevice& d, Kit&) {
    for (int32 width = 1; width <= 3; ++width) {
        const int32 y = 20 * width;
        d.setPen(pen(0xFF000000u, width));
        d.moveTo(UPoint(10, y));
        d.lineTo(UPoint(120, y));
        d.moveTo(UPoint(130 + 10 * width, 10));
        d.lineTo(UPoint(130 + 10 * width, 120));
        d.moveTo(UPoint(10, 80 + 10 * width));
        d.lineTo(UPoint(120, 120 + 10 * width));
    }
    UPen dashes = pen(0xFF0000C0u, 1);
    dashes.setStyle(1);
    d.setPen(dashes);
    d.moveTo(UPoint(10, 160));
    d.lineTo(UPoint(240, 160));
    Graphics::penStyleRecord record;
    record.count = 2;
    record.dashes[0] = 3;
    record.dashes[1] = 2;
    for (int32 width = 1; width <= 3; ++width) {
        UPen own = pen(0xFFC00000u, width);
        own.setStyle(2);
        own.setStyleRecord(record);
        d.setPen(own);
        d.moveTo(UPoint(10, 170 + 15 * width));
        d.lineTo(UPoint(240, 170 + 15 * width));
        d.moveTo(UPoint(180 + 15 * width, 10));
        d.lineTo(UPoint(180 + 15 * width, 140));
    }
    int32 values[] = {10, 240, 100, 240, 110, 235, 200, 250};
    d.setPen(pen(0xFF008000u, 1));
    d.drawLines(values, 8);
}

void drawFrames(UPhysicalDrawDevice& d, Kit&) {
    for (int32 width = 1; width <= 3; ++width) {
        d.setPen(pen(0xFF000000u, width));
        const int32 at = 10 + 40 * (width - 1);
        d.frameRect(goldenBox(at, 10, at + 30, 40));
        d.frameRect(goldenBox(at, 50, at + 1, 90));
        d.frameRect(goldenBox(at + 10, 50, at + 12, 52));
    }
    URectList list;
    for (int32 i = 0; i < 6; ++i) list.add(FRect(140 + 18 * i, 10, 155 + 18 * i, 25 + 5 * i));
    d.setPen(pen(0xFF0000FFu, 1));
    d.drawRects(list, false);
    d.setBrush(brush(0xFF00A000u));
    URectList filled;
    for (int32 i = 0; i < 6; ++i) filled.add(FRect(140 + 18 * i, 80, 155 + 18 * i, 95 + 5 * i));
    d.drawRects(filled, true);
    // A frame far larger than the device is cut to the clip first.
    d.setPen(pen(0xFFFF00FFu, 2));
    d.frameRect(goldenBox(-100000, 150, 100000, 240));
    d.setClipRect(goldenBox(20, 160, 200, 230));
    d.frameRect(goldenBox(10, 170, 210, 220));
}

void drawFills(UPhysicalDrawDevice& d, Kit&) {
    // Stripes underneath show what the translucent fills let through.
    for (int32 x = 0; x < kSize; x += 32) {
        d.setBrush(brush(x % 64 ? 0xFF3060C0u : 0xFFE0E0E0u));
        d.fillRect(goldenBox(x, 0, x + 32, kSize));
    }
    const uint32 alphas[] = {0xFF000000u, 0x80000000u, 0x00000000u};
    const uint32 colours[] = {0xFF0000u, 0x00C000u, 0xFFFF00u};
    for (int32 row = 0; row < 3; ++row)
        for (int32 column = 0; column < 3; ++column) {
            d.setBrush(brush(alphas[row] | colours[column]));
            const int32 x = 16 + 80 * column, y = 16 + 80 * row;
            d.fillRect(goldenBox(x, y, x + 64, y + 64));
        }
    d.clearRect(goldenBox(100, 100, 156, 156));
}

void drawEllipses(UPhysicalDrawDevice& d, Kit&) {
    const URect bounds[] = {goldenBox(10, 10, 70, 50), goldenBox(90, 10, 130, 90),
                            goldenBox(150, 10, 246, 106)};
    const float fullTurn = 6.2831855f;
    for (const URect& b : bounds) {
        d.setPen(pen(0xFF000000u, 1));
        d.frameArc(b, 0, fullTurn);
    }
    d.setBrush(brush(0xFFD04000u));
    d.fillArc(goldenBox(10, 120, 110, 180), 0, fullTurn);
    d.setPen(pen(0xFF0000A0u, 3, true));
    d.frameArc(goldenBox(130, 120, 240, 240), 0, fullTurn);
    d.setBrush(brush(0x8000A000u, true));
    d.fillArc(goldenBox(150, 140, 220, 220), 0, fullTurn);
}

void drawArcs(UPhysicalDrawDevice& d, Kit&) {
    const float pi = 3.14159265f;
    d.setPen(pen(0xFF000000u, 1, true));
    d.frameArc(goldenBox(10, 10, 120, 120), 0, pi);
    d.frameArc(goldenBox(130, 10, 240, 120), pi / 4, pi / 2);
    d.setBrush(brush(0xFF2080FFu, true));
    d.fillArc(goldenBox(10, 130, 120, 240), pi / 2, 3 * pi / 2);
    d.setBrush(brush(0xC0FF4000u, true));
    d.fillArc(goldenBox(130, 130, 240, 240), -pi / 3, pi / 3);
}

void drawPolygons(UPhysicalDrawDevice& d, Kit&) {
    d.setPen(pen(0xFF000000u, 1));
    d.framePolygon(polygon({10, 10, 120, 20, 60, 110}));
    d.setBrush(brush(0xFF00A0A0u));
    d.fillPolygon(polygon({140, 10, 240, 10, 240, 110, 190, 60, 140, 110}));
    // A star: its points cross, so the middle stays open (even-odd).
    d.setBrush(brush(0xFFC000C0u));
    d.fillPolygon(polygon({60, 130, 90, 240, 10, 170, 110, 170, 30, 240}));
    d.setPen(pen(0xFF804000u, 2));
    d.drawPolyline(polygon({130, 140, 160, 230, 190, 140, 220, 230, 250, 140}));
}

void drawRoundRects(UPhysicalDrawDevice& d, Kit&) {
    d.setPen(pen(0xFF000000u, 1));
    d.frameRoundRect(goldenBox(10, 10, 120, 80), 8);
    d.setPen(pen(0xFF0000C0u, 3));
    d.frameRoundRect(goldenBox(140, 10, 246, 80), -1);
    d.setBrush(brush(0xFF40A040u));
    d.fillRoundRect(goldenBox(10, 110, 120, 240), 20);
    d.setBrush(brush(0x80C02020u));
    d.fillRoundRect(goldenBox(140, 110, 246, 240), 4);
}

void drawText(UPhysicalDrawDevice& d, Kit& kit) {
    ASSERT_NE(kit.privateFamily, nullptr) << "the private font did not load";
    IFontFace* face = kit.privateFamily->createFace(14, 0);
    UFont font;
    font.setPlatformFont(face);
    face->release();
    d.setFont(font);
    // The nine alignments, each in a framed cell.
    const int32 flags[3][3] = {{0x11, 0x10, 0x12}, {0x01, 0x00, 0x02}, {0x21, 0x20, 0x22}};
    d.setPen(pen(0xFFB0B0B0u, 1));
    for (int32 row = 0; row < 3; ++row)
        for (int32 column = 0; column < 3; ++column) {
            const URect cell = goldenBox(4 + 84 * column, 4 + 60 * row, 84 * column + 84, 60 * row + 60);
            d.frameRect(cell);
            d.drawString(u"Marrick", cell, flags[row][column], 0);
        }
    d.drawText(u"baseline 14 px", UPoint(10, 220));
    d.setPen(pen(0xFFFF0000u, 1));
    d.moveTo(UPoint(8, 220));
    d.lineTo(UPoint(248, 220));
    IFontFace* bold = kit.privateFamily->createFace(20, 3);
    UFont heavy;
    heavy.setPlatformFont(bold);
    bold->release();
    d.setFont(heavy);
    d.drawText(u"Size 20, style 3", UPoint(10, 250));
}

void drawBitmaps(UPhysicalDrawDevice& d, Kit& kit) {
    UBitmap* sample = kit.sample;
    d.setBrush(brush(0xFF4060A0u));
    d.fillRect(goldenBox(0, 128, kSize, kSize));
    const URect whole = goldenBox(0, 0, 16, 16);
    d.drawBitmap(sample, whole, goldenBox(10, 10, 26, 26), 0);
    d.drawBitmap(sample, goldenBox(4, 4, 12, 12), goldenBox(40, 10, 48, 18), 0);
    d.drawBitmapAlpha(sample, whole, goldenBox(70, 10, 86, 26), 128);
    d.drawBitmapAlpha(sample, whole, goldenBox(10, 140, 26, 156), 128);
    d.drawBitmap(sample, whole, goldenBox(100, 10, 228, 118), 0);
    d.drawBitmap(sample, whole, goldenBox(40, 140, 240, 240), 0);
}

// The fixture tree as its viewer paints it: tree lines and expand boxes, the built-in closed and
// open folders (with its flap), an informer icon, one refused (-1) icon, a selected entry with
// its focus frame and a drop target.
void drawTreeViewer(UPhysicalDrawDevice& d, Kit& kit) {
    ASSERT_NE(kit.privateFamily, nullptr) << "the private font did not load";
    ScopedDefaultScheme scheme;
    FixtureTree fixture;
    // The titles in the private font, so that every back end finds it.
    IFontFace* face = kit.privateFamily->createFace(12, 0);
    auto* font = new UFont;
    font->setPlatformFont(face);
    face->release();
    fixture.informer->getAppearance().setTextFont(font);
    font->release();
    auto* viewer =
        new GTreeViewer(goldenBox(0, 0, kSize, kSize), fixture.informer, GTreeViewer::kFocusAlways);
    viewer->setFocusEntry(fixture.kick, false, false, true);
    fixture.tree->setOpen(fixture.drums, true);
    fixture.informer->setDropTarget(fixture.keys);
    viewer->drawContent(d, goldenBox(0, 0, kSize, kSize));
    fixture.informer->setDropTarget(nullptr);
    viewer->release();
}

// A scheme that answers the private font for every index, so that every back end finds it.
class PrivateFontScheme : public UScheme {
public:
    explicit PrivateFontScheme(const UFont& font) : font(font) {}
    const UFont& getFont(int32) const override { return font; }

private:
    UFont font;
};

// Stands for an open window, so that the views inside it lay themselves out as in one.
class OpenWindowStandIn : public UView {
public:
    explicit OpenWindowStandIn(const URect& frame) : UView(frame, nullptr) {}
    bool isWindowOpen() const override { return true; }
};

// Two tab containers as they paint: tabs on top in the scheme's frame, one name too wide for its
// tab (shortened, left-aligned) and the others centred, the active tab in bold; tabs at the
// bottom of fixed width without the frame.
void drawMultiPanes(UPhysicalDrawDevice& d, Kit& kit) {
    ASSERT_NE(kit.privateFamily, nullptr) << "the private font did not load";
    IFontFace* face = kit.privateFamily->createFace(12, 0);
    UFont font;
    font.setPlatformFont(face);
    face->release();
    auto* scheme = new PrivateFontScheme(font);
    UScheme::setDefaultScheme(scheme);
    auto* holder = new OpenWindowStandIn(goldenBox(0, 0, kSize, kSize));
    holder->setDrawDevice(&d);
    struct Tabs {
        FRect frame;
        int32 style;
        int32 fixedWidth;
        std::vector<const char16*> names;
        int32 active;
    };
    const Tabs tabs[] = {
        {FRect(8, 8, 248, 120), UMultiPane::kTabsTop, 0, {u"In", u"Outputs and sends", u"Bus"}, 1},
        {FRect(8, 136, 248, 248), UMultiPane::kTabsBottom | UMultiPane::kHideFrame, 70, {u"Mix", u"Edit"}, 0},
    };
    for (const Tabs& t : tabs) {
        auto* view = new UMultiPane(URect(t.frame), t.style);
        view->setFixedTabWidth(t.fixedWidth);
        holder->addSubView(view);
        for (const char16* name : t.names) {
            auto* pane = new UView(goldenBox(0, 0, t.frame.getWidth(), t.frame.getHeight() - 24), name);
            pane->setAttach(UView::kAttachAll);
            view->addSubView(pane);
        }
        view->setActivePane(t.active);
    }
    holder->draw(goldenBox(0, 0, kSize, kSize));
    holder->setDrawDevice(nullptr);
    holder->release();
    UScheme::setDefaultScheme(nullptr);
    scheme->release();
}

struct Scene {
    const char* name;
    bool antialiased;
    void (*draw)(UPhysicalDrawDevice&, Kit&);
};

// A back end the scenes are drawn with: the name its factory is made by and its golden folder.
struct BackEnd {
    const char* factoryName;
    const char* folder;
};

const BackEnd kBackEnds[] = {{"default", "gdi"}, {"GDI+", "gdiplus"}};

void PrintTo(const BackEnd& backEnd, std::ostream* out) {
    *out << backEnd.factoryName;
}

void PrintTo(const Scene& scene, std::ostream* out) {
    *out << scene.name;
}

const Scene kScenes[] = {
    {"lines", false, drawLines},
    {"frames", false, drawFrames},
    {"fills", false, drawFills},
    {"ellipses", true, drawEllipses},
    {"arcs", true, drawArcs},
    {"polygons", true, drawPolygons},
    {"roundrects", true, drawRoundRects},
    {"text", true, drawText},
    {"bitmaps", true, drawBitmaps},
    {"treeviewer", true, drawTreeViewer},
    {"multipane", true, drawMultiPanes},
};

fs::path sourceRoot() {
    const std::string conf = testFontsConfig();
    const std::string tail = "tests/data/fonts/fonts.conf";
    return fs::path(conf.substr(0, conf.size() - tail.size()));
}

fs::path goldenFolder(const BackEnd& backEnd) {
    return sourceRoot() / "tests/data/graphics/golden" / backEnd.folder;
}

fs::path failureFolder(const BackEnd& backEnd) {
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    return (error ? fs::current_path() : exe.parent_path()) / "golden-failures" / backEnd.folder;
}

bool writePng(const win32::core::DecodedImage& image, const fs::path& path) {
    const win32::core::ImageCodec& png = win32::core::imageCodecs().front();
    std::vector<uint8_t> bytes;
    if (!png.encode || !png.encode(image, bytes)) return false;
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool readPng(const fs::path& path, win32::core::DecodedImage& image) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return win32::core::decodeImage(bytes.data(), bytes.size(), image);
}

// The straight pixels of a bitmap as an image to compare and write.
win32::core::DecodedImage imageOf(IBitmap* bitmap) {
    win32::core::DecodedImage image;
    image.width = kSize;
    image.height = kSize;
    image.hasAlpha = true;
    IBitmapAccessor* accessor = bitmap->lock(0);
    if (!accessor) return image;
    image.pixels.resize(size_t(4) * kSize * kSize);
    for (int32 y = 0; y < kSize; ++y)
        std::memcpy(&image.pixels[size_t(4) * kSize * size_t(y)], accessor->getRow(y), size_t(4) * kSize);
    accessor->release();
    return image;
}

class GoldenTest : public ::testing::TestWithParam<std::tuple<BackEnd, Scene>> {
protected:
    void SetUp() override {
        ASSERT_FALSE(plat::open(nullptr));
        useTestFonts();
        factory = createFactory(ConstString(std::get<0>(GetParam()).factoryName));
        ASSERT_NE(factory, nullptr);
        // Polygons, arcs and round rectangles make their paths through the process factory.
        setFactory(factory);
        kit.privateFamily = loadPrivateFamily();
        kit.sample = makeSample();
    }
    void TearDown() override {
        if (kit.sample) kit.sample->release();
        // The face cache is process-wide: faces of this back end must not reach the next one.
        UFontFaceCache::clear();
        setFactory(nullptr);
        if (factory) factory->release();
        plat::close();
    }

    // FreeSans as "A.TTF", a family the test fonts do not list, added to the back end's collection
    // as the application adds its "fonts" folder. One copy for the whole run: the font core keeps
    // every file it was given, so a deleted copy would shadow a later one.
    IFontFamily* loadPrivateFamily() {
        static TempFolder folder("goldenfonts");
        static const std::string file = copyPrivateTestFont(folder.native);
        if (file.empty()) return nullptr;
        IFontCollection* fonts = factory->getFontCollection();
        if (!fonts) return nullptr;
        const int32 before = fonts->countFamilies();
        FNPath where = folder.path("", FPath::kFolder);
        FNFileIterator iterator(&where, 0, false);
        fonts->addFontFiles(static_cast<FObject*>(&iterator));
        // The family the file brought: new in this collection, or listed already when the font
        // core knew the file from before.
        const String name = privateFamilyName(file);
        IFontFamily* found = name.isEmpty() ? nullptr : fonts->findFamily(name.text16());
        if (found && String(found->getName()) == name) return found;
        return fonts->countFamilies() > before ? fonts->getFamily(fonts->countFamilies() - 1) : nullptr;
    }

    // The family name the font file carries, read through GDI+'s private collections.
    static String privateFamilyName(const std::string& file) {
        win32::GpFontCollection* collection = nullptr;
        win32::GdipNewPrivateFontCollection(&collection);
        const std::u16string path(file.begin(), file.end());
        win32::GpFontFamily* found = nullptr;
        win32::INT count = 0;
        String name;
        if (win32::GdipPrivateAddFontFile(collection, path.c_str()) == win32::Ok &&
            win32::GdipGetFontCollectionFamilyList(collection, 1, &found, &count) == win32::Ok &&
            count == 1) {
            win32::WCHAR text[win32::LF_FACESIZE] = {};
            win32::GdipGetFamilyName(found, text, 0);
            name = String(text);
            win32::GdipDeleteFontFamily(found);
        }
        win32::GdipDeletePrivateFontCollection(&collection);
        return name;
    }

    // 16 x 16: a red-to-blue ramp, a white cross, a transparent corner and a half-transparent
    // band, so that 1:1, translucent and stretched drawing all show.
    UBitmap* makeSample() {
        const Point size{16, 16};
        IBitmap* bitmap = factory->getBitmapFactory()->createBitmap(&size);
        if (!bitmap) return nullptr;
        if (IBitmapAccessor* pixels = bitmap->lock(IBitmap::kWrite)) {
            for (int32 y = 0; y < 16; ++y) {
                auto* row = static_cast<uint32*>(pixels->getRow(y));
                for (int32 x = 0; x < 16; ++x) {
                    uint32 argb = 0xFF000000u | (uint32(x * 16) << 16) | uint32(255 - x * 16);
                    if (x == 7 || y == 7) argb = 0xFFFFFFFFu;
                    if (x < 3 && y < 3) argb = 0;
                    if (y >= 12) argb = (argb & 0x00FFFFFFu) | 0x80000000u;
                    row[x] = argb; // B, G, R, A in memory: 0xAARRGGBB little-endian
                }
            }
            pixels->release();
        }
        auto* sample = new UBitmap(bitmap);
        bitmap->release();
        return sample;
    }

    IFactory* factory = nullptr;
    Kit kit;
};

TEST_P(GoldenTest, matchesItsGolden) {
    const BackEnd& backEnd = std::get<0>(GetParam());
    const Scene& scene = std::get<1>(GetParam());
    const Point size{kSize, kSize};
    IBitmap* bitmap = factory->getBitmapFactory()->createBitmap(&size);
    ASSERT_NE(bitmap, nullptr);
    // The scenes paint as views paint into bitmaps: through an offscreen device of the process
    // factory over the bitmap.
    auto* target = new UBitmap(bitmap);
    {
        UOffscreen device(target, nullptr);
        ASSERT_NE(device.getBackEnd(), nullptr);
        device.reset();
        scene.draw(device, kit);
    }
    target->release();
    const win32::core::DecodedImage actual = imageOf(bitmap);
    bitmap->release();
    if (HasFatalFailure()) return;

    const fs::path golden = goldenFolder(backEnd) / (std::string(scene.name) + ".png");
    const char* update = std::getenv("GOLDEN_UPDATE");
    if (update && std::string(update) == "1") {
        ASSERT_TRUE(writePng(actual, golden)) << golden;
        GTEST_SKIP() << "rewrote " << golden;
    }
    win32::core::DecodedImage expected;
    ASSERT_TRUE(readPng(golden, expected)) << "no golden " << golden << " (GOLDEN_UPDATE=1 makes it)";
    ASSERT_EQ(expected.width, kSize);
    ASSERT_EQ(expected.height, kSize);

    // Count the pixels that differ, and by how much.
    win32::core::DecodedImage diff = actual;
    int32 differing = 0, worst = 0;
    for (size_t i = 0; i < actual.pixels.size(); i += 4) {
        int32 largest = 0;
        for (size_t c = 0; c < 4; ++c)
            largest =
                std::max(largest, std::abs(int32(actual.pixels[i + c]) - int32(expected.pixels[i + c])));
        worst = std::max(worst, largest);
        if (largest) ++differing;
        // The diff shows differing pixels in red over a faint copy of the golden.
        const uint8_t grey =
            uint8_t((expected.pixels[i] + expected.pixels[i + 1] + expected.pixels[i + 2]) / 12 + 160);
        const uint8_t pixel[4] = {largest ? uint8_t(0) : grey, largest ? uint8_t(0) : grey,
                                  largest ? uint8_t(255) : grey, 255};
        std::memcpy(&diff.pixels[i], pixel, 4);
    }
    const int32 allowed = scene.antialiased ? kSize * kSize / 200 : 0;
    const int32 allowedDepth = scene.antialiased ? 2 : 0;
    const bool matches = differing <= allowed && worst <= allowedDepth;
    if (!matches) {
        writePng(actual, failureFolder(backEnd) / (std::string(scene.name) + "-actual.png"));
        writePng(diff, failureFolder(backEnd) / (std::string(scene.name) + "-diff.png"));
    }
    EXPECT_TRUE(matches) << scene.name << ": " << differing << " pixels differ, by up to " << worst
                         << "; see " << failureFolder(backEnd);
}

INSTANTIATE_TEST_SUITE_P(Scenes, GoldenTest,
                         ::testing::Combine(::testing::ValuesIn(kBackEnds), ::testing::ValuesIn(kScenes)),
                         [](const ::testing::TestParamInfo<std::tuple<BackEnd, Scene>>& info) {
                             return std::string(std::get<0>(info.param).folder) + "_" +
                                    std::get<1>(info.param).name;
                         });

} // namespace
