/*
 * Measures and paints a row of menu titles with cairo. Both public functions run through
 * withTextContext, which selects the font, and then layoutWith, so the rectangles handed to
 * callers and the painted titles rest on the same arithmetic. Layout has no context of its own and
 * measures on a scratch image; drawing uses the caller's context and restores its graphics state
 * afterwards.
 */
#include "sequencer/win/plat/menustrip.h"

#include "sequencer/base/strings/codepage.h"

#include <cairo.h>

#include <algorithm>

namespace plat {

namespace {

constexpr double kStripFontSize = 12.0;
constexpr int32 kStripPadding = 8;

// Uses the advance rather than the ink width, so that spaces at the ends of a title count too.
double advanceOf(cairo_t* cr, const std::u16string& text) {
    if (text.empty()) return 0;
    const std::string utf8 = utf16ToUtf8(text.c_str(), static_cast<int32>(text.size()));
    cairo_text_extents_t extents{};
    cairo_text_extents(cr, utf8.c_str(), &extents);
    return extents.x_advance;
}

// Calls use(cr) with a context set up for the strip's text.
template <typename Use> void withTextContext(cairo_t* given, Use&& use) {
    // Text can only be measured through a context, so one on a 1x1 image stands in when none is
    // given.
    cairo_surface_t* scratch = nullptr;
    cairo_t* cr = given;
    if (!cr) {
        scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        cr = cairo_create(scratch);
    }
    cairo_save(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, kStripFontSize);
    use(cr);
    cairo_restore(cr);
    if (scratch) {
        cairo_destroy(cr);
        cairo_surface_destroy(scratch);
    }
}

std::vector<Rect> layoutWith(cairo_t* cr, const std::vector<MenuStripTitle>& titles, int32 height) {
    std::vector<Rect> rects;
    int32 x = 0;
    for (const MenuStripTitle& title : titles) {
        // Rounds to the nearest pixel, then pads both sides: an advance of 30.4 gives 30 + 16 =
        // 46. The next title starts exactly there, without a gap.
        const int32 width = static_cast<int32>(advanceOf(cr, title.text) + 0.5) + 2 * kStripPadding;
        rects.push_back(Rect{x, 0, x + width, height});
        x += width;
    }
    return rects;
}

} // namespace

std::vector<Rect> layoutMenuStrip(const std::vector<MenuStripTitle>& titles, int32 height) {
    std::vector<Rect> rects;
    withTextContext(nullptr, [&](cairo_t* cr) { rects = layoutWith(cr, titles, height); });
    return rects;
}

void drawMenuStrip(cairo_t* given, int32 width, int32 height, const std::vector<MenuStripTitle>& titles) {
    // Without this check withTextContext would paint onto its scratch image.
    if (!given) return;
    withTextContext(given, [&](cairo_t* cr) {
        cairo_set_source_rgb(cr, 0.94, 0.94, 0.94);
        cairo_rectangle(cr, 0, 0, width, height);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.75, 0.75, 0.75);
        cairo_rectangle(cr, 0, height - 1, width, 1);
        cairo_fill(cr);
        const std::vector<Rect> rects = layoutWith(cr, titles, height);
        cairo_font_extents_t font{};
        cairo_font_extents(cr, &font);
        // Centres the line of text: height 22, ascent 11 and descent 3 give (22 - 14) / 2 + 11 =
        // 15.
        const double baseline = (height - (font.ascent + font.descent)) / 2 + font.ascent;
        for (size_t i = 0; i < titles.size(); ++i) {
            const MenuStripTitle& title = titles[i];
            const Rect& rect = rects[i];
            if (title.open) {
                cairo_set_source_rgb(cr, 0.20, 0.40, 0.64);
                // One pixel short, so that the grey line along the bottom stays visible.
                cairo_rectangle(cr, rect.left, rect.top, rect.width(), rect.height() - 1);
                cairo_fill(cr);
                cairo_set_source_rgb(cr, 1, 1, 1);
            } else if (title.enabled) {
                cairo_set_source_rgb(cr, 0, 0, 0);
            } else {
                cairo_set_source_rgb(cr, 0.55, 0.55, 0.55);
            }
            const double left = rect.left + kStripPadding;
            const std::string utf8 = utf16ToUtf8(title.text.c_str(), static_cast<int32>(title.text.size()));
            cairo_move_to(cr, left, baseline);
            cairo_show_text(cr, utf8.c_str());
            // The index counts UTF-16 units, so the text is cut before its conversion to UTF-8.
            if (title.mnemonicAt >= 0 && title.mnemonicAt < static_cast<int32>(title.text.size())) {
                const double start = left + advanceOf(cr, title.text.substr(0, size_t(title.mnemonicAt)));
                const double end = start + advanceOf(cr, title.text.substr(size_t(title.mnemonicAt), 1));
                cairo_rectangle(cr, start, baseline + 2, std::max(1.0, end - start), 1);
                cairo_fill(cr);
            }
        }
    });
}

} // namespace plat
