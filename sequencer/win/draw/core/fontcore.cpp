#include "sequencer/win/draw/core/fontcore.h"

#include <cairo/cairo.h>
#include <fontconfig/fontconfig.h>
#include <harfbuzz/hb-ot.h>
#include <harfbuzz/hb.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

namespace win32::core {

namespace {

// The Windows family names skins and tables use, and the face of this machine each draws with.
struct FamilyMapping {
    const char16_t* windowsName;
    const char16_t* linuxName;
};

constexpr FamilyMapping kFamilyMappings[] = {
    {u"Arial", u"Liberation Sans"},       {u"Times New Roman", u"Liberation Serif"},
    {u"Courier New", u"Liberation Mono"}, {u"Microsoft Sans Serif", u"Liberation Sans"},
    {u"System", u"Liberation Sans"},      {u"Wingdings", u"DejaVu Sans"},
};

// The largest em the text layout is asked for.
constexpr double kMaxEmPixels = 16384;

// The most measured widths and drawn layouts kept; a table is dropped whole when it is full.
constexpr size_t kMaxMeasuredTexts = 2048;
constexpr size_t kMaxDrawnLayouts = 1024;
// The most runs of faces kept (one per face, em, style and script used).
constexpr size_t kMaxAsciiRuns = 256;

char16_t foldChar(char16_t c) {
    // Family names are ASCII in practice; Latin-1 letters fold as well.
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return char16_t(c + 32);
    return c;
}

std::u16string fold(const std::u16string& text) {
    std::u16string out = text;
    for (char16_t& c : out) c = foldChar(c);
    return out;
}

void appendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string toUtf8(const char16_t* text, size_t length) {
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        uint32_t code = text[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = 0xFFFD;
        }
        appendUtf8(out, code);
    }
    return out;
}

std::string toUtf8(const std::u16string& text) {
    return toUtf8(text.data(), text.size());
}

// UTF-8 (as fontconfig hands it out) to UTF-16; bad bytes become U+FFFD.
std::u16string fromUtf8(const char* text) {
    std::u16string out;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        uint32_t code = *p;
        int extra = 0;
        if (code >= 0xF0 && code < 0xF8) {
            code &= 0x07;
            extra = 3;
        } else if (code >= 0xE0) {
            code &= 0x0F;
            extra = 2;
        } else if (code >= 0xC0) {
            code &= 0x1F;
            extra = 1;
        } else if (code >= 0x80) {
            code = 0xFFFD;
        }
        ++p;
        for (int i = 0; i < extra; ++i) {
            if ((*p & 0xC0) != 0x80) {
                code = 0xFFFD;
                break;
            }
            code = (code << 6) | (*p & 0x3F);
            ++p;
        }
        if (code >= 0x10000 && code <= 0x10FFFF) {
            code -= 0x10000;
            out += char16_t(0xD800 + (code >> 10));
            out += char16_t(0xDC00 + (code & 0x3FF));
        } else {
            out += char16_t(code > 0x10FFFF ? 0xFFFD : code);
        }
    }
    return out;
}

// The mapping whose Windows name is the folded name, null for none.
const FamilyMapping* findMapping(const std::u16string& folded) {
    for (const FamilyMapping& mapping : kFamilyMappings) {
        const char16_t* name = mapping.windowsName;
        size_t i = 0;
        while (name[i] && i < folded.size() && foldChar(name[i]) == folded[i]) ++i;
        if (!name[i] && i == folded.size()) return &mapping;
    }
    return nullptr;
}

size_t textLength(const char16_t* text, int length) {
    if (!text) return 0;
    if (length >= 0) return size_t(length);
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

// The family as given, the em's bits, the style and the text: everything a layout reads.
std::u16string layoutKey(const FontSpec& font, const char16_t* text, size_t count) {
    std::u16string key = font.family;
    key += char16_t(0);
    uint64_t em = 0;
    static_assert(sizeof em == sizeof font.emPixels);
    std::memcpy(&em, &font.emPixels, sizeof em);
    for (int shift = 0; shift < 64; shift += 16) key += char16_t(em >> shift);
    key += char16_t(font.style & 0xFFFF);
    key += char16_t((unsigned(font.style) >> 16) & 0xFFFF);
    key.append(text, count);
    return key;
}

} // namespace

std::string utf8FromUtf16(const std::u16string& text) {
    return toUtf8(text);
}

struct FontCore::State {
    FcConfig* config = nullptr;
    PangoFontMap* map = nullptr;
    PangoContext* measureContext = nullptr; // never tied to a surface
    PangoContext* drawContext = nullptr;    // follows the context drawn on
    std::set<std::string> privateFiles;
    std::vector<std::u16string> families;                   // mapped Windows names, then the others sorted
    std::map<std::u16string, std::u16string> linuxFamilies; // folded name -> name as listed
    std::set<std::u16string> privateOnly;                   // folded names only private files bring
    bool familiesValid = false;
    std::map<std::u16string, FaceMetrics> metricsCache; // folded family + style
    // Texts laid out for measuring before, with their widths: the same face, em and style give
    // the same layout until the fonts change. A draw in a plain translation shows the same
    // layout: the draw context then has the identity matrix and the same text profile. Key:
    // layoutKey.
    //
    // A text of printable ASCII in a face that has all its characters is one run of one font:
    // it is shaped on its own with the run's analysis (the font, script and language the first
    // layout of such a text in that face found) and keeps only its glyphs. That gives the
    // glyphs, width and baseline the full layout gives, without itemizing and breaking a
    // paragraph for every text. Any other text keeps its layout.
    struct MeasuredText {
        PangoLayout* layout = nullptr;      // a laid out text
        PangoGlyphString* glyphs = nullptr; // a shaped run of font
        PangoFont* font = nullptr;
        int baseline = 0; // of the run, in Pango units
        double width = 0;
    };
    std::unordered_map<std::u16string, MeasuredText> measured;

    static void releaseText(MeasuredText& text) {
        if (text.layout) g_object_unref(text.layout);
        if (text.glyphs) pango_glyph_string_free(text.glyphs);
        if (text.font) g_object_unref(text.font);
    }
    void dropMeasured() {
        for (auto& [key, text] : measured) releaseText(text);
        measured.clear();
    }

    // The run of a face for ASCII texts of one script: what a layout made of a single run, with
    // the characters of the run's font known to be in it or not. Key: layoutKey of the script's
    // letter.
    struct AsciiRun {
        PangoAnalysis analysis{}; // holds a reference on its font
        int baseline = 0;
        uint64_t known[2] = {0, 0}; // printable ASCII looked up in the font
        uint64_t inFont[2] = {0, 0};
    };
    std::unordered_map<std::u16string, AsciiRun> asciiRuns;
    bool shapeRuns = true;

    void dropRuns() {
        for (auto& [key, run] : asciiRuns) g_object_unref(run.analysis.font);
        asciiRuns.clear();
    }
    // The kept run for a text, null when it has none yet.
    AsciiRun* asciiRunFor(const FontSpec& font, const char16_t* text, size_t count);
    // Keeps the run of a layout of the text when it is one run of one font over all of it.
    void keepAsciiRun(FontCore& core, const FontSpec& font, const char16_t* text, size_t count,
                      PangoLayout* layout);
    // The text shaped as the run, false when the run's font lacks one of its characters.
    bool shapeAsRun(AsciiRun& run, const char16_t* text, size_t count, MeasuredText& out);
    // The measured layout of a text, laid out now when it is not kept.
    MeasuredText& measuredText(FontCore& core, const FontSpec& font, const char16_t* text, size_t count);
    // Layouts of the draw context, kept for the next draw of the same text (a window drawn
    // again), with the draw context's serial they were laid out for. Key: layoutKey.
    struct DrawnLayout {
        PangoLayout* layout = nullptr;
        guint serial = 0;
    };
    std::unordered_map<std::u16string, DrawnLayout> drawn;

    void dropDrawn() {
        for (auto& [key, kept] : drawn) g_object_unref(kept.layout);
        drawn.clear();
    }

    void loadFamilies();
    void configChanged();
    void dropVanishedFiles();
    PangoFontDescription* describe(FontCore& core, const FontSpec& font);
    PangoLayout* layout(PangoContext* context, FontCore& core, const FontSpec& font, const char16_t* text,
                        size_t length);
};

void FontCore::State::loadFamilies() {
    families.clear();
    linuxFamilies.clear();
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* set = FcFontList(config, pattern, objects);
    std::vector<std::u16string> listed;
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* family = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch) continue;
            const std::u16string name = fromUtf8(reinterpret_cast<const char*>(family));
            if (linuxFamilies.emplace(fold(name), name).second) listed.push_back(name);
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    // The families of the machine's own fonts; any other listed family came with a private file.
    std::set<std::u16string> installed;
    if (FcFontSet* system = FcConfigGetFonts(config, FcSetSystem)) {
        for (int i = 0; i < system->nfont; ++i) {
            FcChar8* family = nullptr;
            if (FcPatternGetString(system->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch)
                installed.insert(fold(fromUtf8(reinterpret_cast<const char*>(family))));
        }
    }
    privateOnly.clear();
    for (const auto& [folded, name] : linuxFamilies)
        if (!installed.count(folded)) privateOnly.insert(folded);
    std::sort(listed.begin(), listed.end(),
              [](const std::u16string& a, const std::u16string& b) { return fold(a) < fold(b); });
    for (const FamilyMapping& mapping : kFamilyMappings) families.push_back(mapping.windowsName);
    for (const std::u16string& name : listed)
        if (!findMapping(fold(name))) families.push_back(name);
    familiesValid = true;
}

void FontCore::State::configChanged() {
    // Without this the font map keeps the font set it had and never sees the change.
    pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(map));
    familiesValid = false;
    metricsCache.clear();
    dropMeasured();
    dropDrawn();
    dropRuns();
}

// fontconfig keeps matching the families of a private file that has gone since it was added
// (a temporary folder removed) to that file, which no longer opens, so text draws as boxes
// even when another copy of the face is added later. fontconfig cannot drop one file: all go,
// and those still there come back.
void FontCore::State::dropVanishedFiles() {
    std::vector<std::string> gone;
    for (const std::string& path : privateFiles) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error)) gone.push_back(path);
    }
    if (gone.empty()) return;
    for (const std::string& path : gone) privateFiles.erase(path);
    FcConfigAppFontClear(config);
    for (const std::string& path : privateFiles)
        FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str()));
    configChanged();
}

PangoFontDescription* FontCore::State::describe(FontCore& core, const FontSpec& font) {
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, toUtf8(core.resolve(font.family)).c_str());
    pango_font_description_set_weight(description,
                                      font.style & kFontBold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(description,
                                     font.style & kFontItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    const double em = std::clamp(font.emPixels, 1.0 / PANGO_SCALE, kMaxEmPixels);
    pango_font_description_set_absolute_size(description, std::round(em * PANGO_SCALE));
    return description;
}

PangoLayout* FontCore::State::layout(PangoContext* context, FontCore& core, const FontSpec& font,
                                     const char16_t* text, size_t length) {
    PangoLayout* layout = pango_layout_new(context);
    PangoFontDescription* description = describe(core, font);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    if (font.style & (kFontUnderline | kFontStrikeout)) {
        PangoAttrList* attributes = pango_attr_list_new();
        if (font.style & kFontUnderline)
            pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        if (font.style & kFontStrikeout)
            pango_attr_list_insert(attributes, pango_attr_strikethrough_new(TRUE));
        pango_layout_set_attributes(layout, attributes);
        pango_attr_list_unref(attributes);
    }
    const std::string utf8 = toUtf8(text, length);
    pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
    return layout;
}

double emFromLogfontHeight(int32_t lfHeight, const FaceMetrics& metrics) {
    if (lfHeight < 0) return -double(lfHeight);
    if (lfHeight == 0) return 16;
    const double cell = metrics.ascent + metrics.descent;
    if (cell <= 0 || metrics.unitsPerEm <= 0) return double(lfHeight);
    return double(lfHeight) * metrics.unitsPerEm / cell;
}

FontCore& FontCore::instance() {
    static FontCore core;
    return core;
}

FontCore::FontCore() : state(new State) {
    FcInit();
    state->config = FcConfigReference(nullptr);
    state->map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    if (state->map && PANGO_IS_FC_FONT_MAP(state->map))
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(state->map), state->config);
    // The one text profile: grey antialiasing, full hinting, hinted metrics.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
    for (PangoContext** context : {&state->measureContext, &state->drawContext}) {
        *context = pango_font_map_create_context(state->map);
        pango_cairo_context_set_font_options(*context, options);
    }
    cairo_font_options_destroy(options);
}

FontCore::~FontCore() {
    state->dropMeasured();
    state->dropDrawn();
    state->dropRuns();
    g_object_unref(state->drawContext);
    g_object_unref(state->measureContext);
    g_object_unref(state->map);
    // The private faces belong to the process's configuration, which lives on; they go with
    // the core that added them (leak checkers cannot follow fontconfig's offsets into them).
    if (!state->privateFiles.empty()) FcConfigAppFontClear(state->config);
    FcConfigDestroy(state->config);
    delete state;
}

bool FontCore::addPrivateFile(const std::string& path) {
    if (path.empty()) return false;
    state->dropVanishedFiles();
    if (state->privateFiles.count(path)) return true;
    if (familiesOfFile(path).empty()) return false;
    if (!FcConfigAppFontAddFile(state->config, reinterpret_cast<const FcChar8*>(path.c_str()))) return false;
    state->privateFiles.insert(path);
    state->configChanged();
    return true;
}

std::vector<std::u16string> FontCore::familiesOfFile(const std::string& path) {
    std::vector<std::u16string> out;
    if (path.empty()) return out;
    FcFontSet* set = FcFontSetCreate();
    int count = 0;
    FcFreeTypeQueryAll(reinterpret_cast<const FcChar8*>(path.c_str()), unsigned(-1), nullptr, &count, set);
    for (int i = 0; i < set->nfont; ++i) {
        FcChar8* family = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch) continue;
        const std::u16string name = fromUtf8(reinterpret_cast<const char*>(family));
        if (std::none_of(out.begin(), out.end(),
                         [&](const std::u16string& seen) { return fold(seen) == fold(name); }))
            out.push_back(name);
    }
    FcFontSetDestroy(set);
    return out;
}

const std::vector<std::u16string>& FontCore::families() {
    if (!state->familiesValid) state->loadFamilies();
    return state->families;
}

bool FontCore::isPrivateFamily(const std::u16string& name) {
    const std::u16string folded = fold(name);
    if (findMapping(folded)) return false;
    if (!state->familiesValid) state->loadFamilies();
    return state->privateOnly.count(folded) != 0;
}

bool FontCore::hasFamily(const std::u16string& name) {
    const std::u16string folded = fold(name);
    if (findMapping(folded)) return true;
    if (!state->familiesValid) state->loadFamilies();
    return state->linuxFamilies.count(folded) != 0;
}

std::u16string FontCore::resolve(const std::u16string& name) {
    const std::u16string folded = fold(name);
    if (const FamilyMapping* mapping = findMapping(folded)) return mapping->linuxName;
    if (!state->familiesValid) state->loadFamilies();
    const auto found = state->linuxFamilies.find(folded);
    return found != state->linuxFamilies.end() ? found->second : kDefaultFamily;
}

FaceMetrics FontCore::metrics(const FontSpec& font) {
    const std::u16string family = resolve(font.family);
    const int style = font.style & (kFontBold | kFontItalic);
    const std::u16string key = fold(family) + char16_t(u'0' + style);
    const auto cached = state->metricsCache.find(key);
    if (cached != state->metricsCache.end()) return cached->second;

    FaceMetrics result;
    FontSpec design = font;
    design.family = family;
    design.emPixels = 64;
    PangoFontDescription* description = state->describe(*this, design);
    PangoFont* loaded = pango_font_map_load_font(state->map, state->measureContext, description);
    pango_font_description_free(description);
    hb_font_t* scaled = loaded ? pango_font_get_hb_font(loaded) : nullptr;
    if (scaled) {
        // A font of the same face at its design size answers in font units.
        hb_face_t* face = hb_font_get_face(scaled);
        hb_font_t* design = hb_font_create(face);
        result.unitsPerEm = hb_face_get_upem(face);
        hb_position_t ascent = 0, descent = 0, gap = 0;
        if (hb_ot_metrics_get_position(design, HB_OT_METRICS_TAG_HORIZONTAL_CLIPPING_ASCENT, &ascent) &&
            hb_ot_metrics_get_position(design, HB_OT_METRICS_TAG_HORIZONTAL_CLIPPING_DESCENT, &descent)) {
            result.ascent = std::abs(ascent);
            result.descent = std::abs(descent);
        } else {
            hb_font_extents_t extents;
            hb_font_get_h_extents(design, &extents);
            result.ascent = std::abs(extents.ascender);
            result.descent = std::abs(extents.descender);
        }
        result.lineGap = hb_ot_metrics_get_position(design, HB_OT_METRICS_TAG_HORIZONTAL_LINE_GAP, &gap)
                             ? std::max<hb_position_t>(gap, 0)
                             : 0;
        hb_font_destroy(design);
    }
    if (loaded) g_object_unref(loaded);
    state->metricsCache.emplace(key, result);
    return result;
}

double FontCore::measure(const FontSpec& font, const char16_t* text, int length) {
    const size_t count = textLength(text, length);
    if (count == 0 || !(font.emPixels > 0)) return 0;
    return state->measuredText(*this, font, text, count).width;
}

FontCore::State::MeasuredText& FontCore::State::measuredText(FontCore& core, const FontSpec& font,
                                                             const char16_t* text, size_t count) {
    std::u16string key = layoutKey(font, text, count);
    if (const auto known = measured.find(key); known != measured.end()) return known->second;
    if (measured.size() >= kMaxMeasuredTexts) dropMeasured();
    MeasuredText made;
    AsciiRun* run = shapeRuns ? asciiRunFor(font, text, count) : nullptr;
    if (!run || !shapeAsRun(*run, text, count, made)) {
        made.layout = layout(measureContext, core, font, text, count);
        PangoRectangle logical;
        pango_layout_get_extents(made.layout, nullptr, &logical);
        made.width = double(logical.width) / PANGO_SCALE;
        if (shapeRuns && !run) keepAsciiRun(core, font, text, count, made.layout);
    }
    return measured.emplace(std::move(key), made).first->second;
}

namespace {

// The script letter of a text of printable ASCII without underline or strikeout ('L' with a
// letter in it, 'C' for digits and signs only: the scripts the layout gives such a text), 0
// for any other text.
char16_t asciiScriptOf(const FontSpec& font, const char16_t* text, size_t count) {
    if (font.style & (kFontUnderline | kFontStrikeout)) return 0;
    char16_t script = u'C';
    for (size_t i = 0; i < count; ++i) {
        const char16_t c = text[i];
        if (c < 0x20 || c > 0x7E) return 0;
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) script = u'L';
    }
    return script;
}

} // namespace

FontCore::State::AsciiRun* FontCore::State::asciiRunFor(const FontSpec& font, const char16_t* text,
                                                        size_t count) {
    const char16_t script = asciiScriptOf(font, text, count);
    if (!script) return nullptr;
    const auto kept = asciiRuns.find(layoutKey(font, &script, 1));
    return kept != asciiRuns.end() ? &kept->second : nullptr;
}

void FontCore::State::keepAsciiRun(FontCore& core, const FontSpec& font, const char16_t* text, size_t count,
                                   PangoLayout* layout) {
    const char16_t script = asciiScriptOf(font, text, count);
    if (!script || pango_layout_get_line_count(layout) != 1) return;
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
    if (!line || !line->runs || line->runs->next) return;
    const auto* glyphs = static_cast<const PangoGlyphItem*>(line->runs->data);
    const PangoItem* item = glyphs ? glyphs->item : nullptr;
    if (!item || item->offset != 0 || size_t(item->length) != count || size_t(item->num_chars) != count ||
        item->analysis.extra_attrs || !item->analysis.font)
        return;
    // Only a run of the face asked for: the layout takes each character from the first font of
    // the face's fallback list that has it, so a run of a fallback font (the face lacks these
    // characters) says nothing about where other characters come from.
    PangoFontDescription* described = pango_font_describe(item->analysis.font);
    const char* family = described ? pango_font_description_get_family(described) : nullptr;
    const bool ownFace = family && fold(fromUtf8(family)) == fold(core.resolve(font.family));
    if (described) pango_font_description_free(described);
    if (!ownFace) return;
    if (asciiRuns.size() >= kMaxAsciiRuns) dropRuns();
    AsciiRun run;
    run.analysis = item->analysis;
    g_object_ref(run.analysis.font);
    run.baseline = pango_layout_get_baseline(layout);
    asciiRuns.emplace(layoutKey(font, &script, 1), run);
}

bool FontCore::State::shapeAsRun(AsciiRun& run, const char16_t* text, size_t count, MeasuredText& out) {
    char bytes[256];
    std::string longer;
    char* utf8 = bytes;
    if (count > sizeof bytes) {
        longer.resize(count);
        utf8 = longer.data();
    }
    for (size_t i = 0; i < count; ++i) {
        const unsigned c = text[i] - 0x20u;
        const uint64_t bit = uint64_t(1) << (c & 63);
        if (!(run.known[c >> 6] & bit)) {
            run.known[c >> 6] |= bit;
            if (pango_font_has_char(run.analysis.font, text[i])) run.inFont[c >> 6] |= bit;
        }
        if (!(run.inFont[c >> 6] & bit)) return false;
        utf8[i] = char(text[i]);
    }
    PangoGlyphString* glyphs = pango_glyph_string_new();
    const PangoShapeFlags flags = pango_context_get_round_glyph_positions(measureContext)
                                      ? PANGO_SHAPE_ROUND_POSITIONS
                                      : PANGO_SHAPE_NONE;
    pango_shape_with_flags(utf8, int(count), utf8, int(count), &run.analysis, glyphs, flags);
    for (int i = 0; i < glyphs->num_glyphs; ++i) {
        if (glyphs->glyphs[i].glyph & PANGO_GLYPH_UNKNOWN_FLAG) {
            pango_glyph_string_free(glyphs);
            return false;
        }
    }
    out.glyphs = glyphs;
    out.font = PANGO_FONT(g_object_ref(run.analysis.font));
    out.baseline = run.baseline;
    out.width = double(pango_glyph_string_get_width(glyphs)) / PANGO_SCALE;
    return true;
}

void FontCore::setShapedRuns(bool on) {
    state->shapeRuns = on;
    state->dropMeasured();
}

namespace {

// The glyphs where the layout of the run would put them: the line's baseline below the current
// point, each glyph at its advance plus offset (whole Pango units added before the scale).
void showRun(cairo_t* context, PangoFont* font, const PangoGlyphString* run, int baseline) {
    cairo_scaled_font_t* scaled = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font));
    if (!scaled || cairo_scaled_font_status(scaled) != CAIRO_STATUS_SUCCESS) return;
    double originX = 0, originY = 0;
    cairo_get_current_point(context, &originX, &originY);
    const double baseY = originY + double(baseline) / PANGO_SCALE;
    constexpr int kOnStack = 128;
    cairo_glyph_t onStack[kOnStack];
    std::vector<cairo_glyph_t> more;
    cairo_glyph_t* glyphs = onStack;
    if (run->num_glyphs > kOnStack) {
        more.resize(size_t(run->num_glyphs));
        glyphs = more.data();
    }
    int shown = 0;
    int advance = 0;
    for (int i = 0; i < run->num_glyphs; ++i) {
        const PangoGlyphInfo& info = run->glyphs[i];
        if (info.glyph != PANGO_GLYPH_EMPTY) {
            glyphs[shown].index = info.glyph;
            glyphs[shown].x = originX + double(advance + info.geometry.x_offset) / PANGO_SCALE;
            glyphs[shown].y =
                info.geometry.y_offset == 0 ? baseY : baseY + double(info.geometry.y_offset) / PANGO_SCALE;
            ++shown;
        }
        advance += info.geometry.width;
    }
    cairo_set_scaled_font(context, scaled);
    cairo_show_glyphs(context, glyphs, shown);
}

} // namespace

void FontCore::draw(cairo_t* context, const FontSpec& font, const char16_t* text, int length, double x,
                    double baselineY, uint32_t colour) {
    const size_t count = textLength(text, length);
    if (!context || count == 0 || !(font.emPixels > 0)) return;
    if (!std::isfinite(x) || !std::isfinite(baselineY)) return;
    if (cairo_status(context) != CAIRO_STATUS_SUCCESS) return;
    // A transform that flattens everything shows nothing, and the layout cannot follow it.
    cairo_matrix_t matrix;
    cairo_get_matrix(context, &matrix);
    const bool translation = matrix.xx == 1 && matrix.yy == 1 && matrix.xy == 0 && matrix.yx == 0;
    if (cairo_matrix_invert(&matrix) != CAIRO_STATUS_SUCCESS) return;
    PangoLayout* layout = nullptr;
    const State::MeasuredText* run = nullptr;
    if (translation) {
        // What measuring made (DrawTextW measures the line before it draws it).
        const State::MeasuredText& measured = state->measuredText(*this, font, text, count);
        layout = measured.layout;
        if (measured.glyphs) run = &measured;
    } else {
        layout = drawnLayout(context, font, text, count);
    }
    const int baselineUnits = run ? run->baseline : pango_layout_get_baseline(layout);
    const double baseline = double(baselineUnits) / PANGO_SCALE;
    cairo_save(context);
    cairo_new_path(context);
    cairo_set_source_rgba(context, ((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                          (colour & 0xFF) / 255.0, ((colour >> 24) & 0xFF) / 255.0);
    cairo_move_to(context, x, baselineY - baseline);
    if (run)
        showRun(context, run->font, run->glyphs, run->baseline);
    else
        pango_cairo_show_layout(context, layout);
    cairo_restore(context);
}

PangoLayout* FontCore::drawnLayout(cairo_t* context, const FontSpec& font, const char16_t* text,
                                   size_t count) {
    pango_cairo_update_context(context, state->drawContext);
    std::u16string key = layoutKey(font, text, count);
    PangoLayout* layout = nullptr;
    // The context changes with the transform drawn in; a layout made for another one is laid
    // out again.
    const guint serial = pango_context_get_serial(state->drawContext);
    if (const auto kept = state->drawn.find(key); kept != state->drawn.end()) {
        layout = kept->second.layout;
        if (kept->second.serial != serial) {
            pango_layout_context_changed(layout);
            kept->second.serial = serial;
        }
    } else {
        if (state->drawn.size() >= kMaxDrawnLayouts) state->dropDrawn();
        layout = state->layout(state->drawContext, *this, font, text, count);
        state->drawn.emplace(std::move(key), State::DrawnLayout{layout, serial});
    }
    return layout;
}

} // namespace win32::core
