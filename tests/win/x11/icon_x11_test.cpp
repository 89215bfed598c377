#include "tests/win/x11/x11fixture.h"

#include "sequencer/win/plat/desktop.h"
#include "sequencer/win/resources/moduleresources.h"
#include "sequencer/win/resources/msresource.h"

#include <X11/Xatom.h>

#include <cairo/cairo.h>

using namespace plat;

namespace {

class Icon : public seamtest::X11Test {};

// A 2 x 1 PNG: an opaque red pixel and a half-transparent white one.
std::vector<uint8> iconPng() {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 1);
    cairo_surface_flush(image);
    auto* pixels = reinterpret_cast<uint32*>(cairo_image_surface_get_data(image));
    pixels[0] = 0xFFFF0000u;
    pixels[1] = 0x80808080u; // premultiplied white at alpha 128
    cairo_surface_mark_dirty(image);
    std::vector<uint8> png;
    cairo_surface_write_to_png_stream(
        image,
        [](void* out, const unsigned char* data, unsigned int length) {
            auto* bytes = static_cast<std::vector<uint8>*>(out);
            bytes->insert(bytes->end(), data, data + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &png);
    cairo_surface_destroy(image);
    return png;
}

std::vector<long> iconOf(Display* display, Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> out;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), 0, 1024, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data && format == 32) {
        const long* values = reinterpret_cast<const long*>(data);
        out.assign(values, values + count);
    }
    if (data) XFree(data);
    return out;
}

} // namespace

TEST_F(Icon, topLevelWindowsShowBitmapResourceOneAsTheirIcon) {
    const std::vector<uint8> png = iconPng();
    const ModuleResourceEntry entries[] = {{0, 1, nullptr, png.data(), png.data() + png.size()}};
    ModuleResources registration(ModuleResources::programModule(), entries, 1);
    // The seam reads the icon once per connection: open it again with the resource there.
    plat::close();
    ASSERT_TRUE(plat::open(""));
    const HWnd hwnd = makeWindow({100, 100, 200, 200}, Role::Normal);
    const std::vector<long> icon = iconOf(tester, hwnd);
    ASSERT_EQ(icon.size(), 4u);
    EXPECT_EQ(icon[0], 2);
    EXPECT_EQ(icon[1], 1);
    EXPECT_EQ(static_cast<uint32>(icon[2]), 0xFFFF0000u);
    EXPECT_EQ(static_cast<uint32>(icon[3]), 0x80FFFFFFu); // no longer premultiplied
    // Popups are no windows of the task bar: no icon.
    const HWnd popup = makeWindow({300, 100, 400, 200}, Role::Popup);
    EXPECT_TRUE(iconOf(tester, popup).empty());
    destroyWindow(popup);
    destroyWindow(hwnd);
    plat::close(); // before the resource goes away
}

TEST_F(Icon, cursorResourceBecomesOneCursorOfTheDisplay) {
    // A 1 x 1 monochrome cursor file: one white pixel.
    const uint8 file[] = {0,    0, 2, 0, 1, 0,                                         // header
                          1,    1, 0, 0, 0, 0, 0, 0, 56, 0, 0, 0, 22,   0,    0,    0, // entry
                          40,   0, 0, 0, 1, 0, 0, 0, 2,  0, 0, 0, 1,    0,    1,    0, // info header
                          0,    0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0,    0,    0,    0,
                          2,    0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0xFF, 0xFF, 0xFF, 0, // palette
                          0x80, 0, 0, 0,                                               // colour bits
                          0,    0, 0, 0};                                              // mask bits
    const ModuleResourceEntry entries[] = {{1, 3, nullptr, file, file + sizeof file}};
    const char tag = 0;
    ModuleResources registration(&tag, entries, 1);
    MsResource resource(MsResource::kCursor, 3, &tag);
    const uint32 cursor = resource.loadCursor();
    EXPECT_NE(cursor, 0u);
    EXPECT_EQ(resource.loadCursor(), cursor);
    const HWnd hwnd = makeWindow({100, 100, 200, 200});
    moveMouse(150, 150);
    setCursor(cursor);
    XSync(tester, False);
    destroyWindow(hwnd);
    plat::close(); // the cursor goes with the connection, before the resource
}
