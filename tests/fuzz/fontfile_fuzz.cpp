// Font files from outside (the private fonts a skin or a user brings) as the font core takes
// them: the families of the file, and when it holds a face, adding it privately, its design
// metrics and text measured and drawn with it. fontconfig sees only the fonts of this harness.
#include "sequencer/win/draw/core/fontcore.h"
#include "sequencer/win/draw/core/surface.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Before fontconfig starts: a configuration without any font folder, so that the faces
// come only from the inputs and a run does not depend on the machine.
bool setUp() {
    TempFolder& temp = fuzz::folder();
    if (!temp.ok()) return false;
    temp.writeFile("fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
    setenv("FONTCONFIG_FILE", temp.nativeOf("fonts.conf").c_str(), 1);
    temp.makeFolder("kept");
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = setUp();
    if (!ready) return 0;
    using namespace win32::core;
    TempFolder& temp = fuzz::folder();
    // Fonts added stay in the configuration for the rest of the run: each under its own name,
    // given before the file is first read, because a face without a family name of its own is
    // named after its file.
    static int kept = 0;
    const std::string name = "kept/" + std::to_string(kept++) + ".ttf";
    const std::string path = temp.nativeOf(name);
    temp.writeFile(name, std::string(reinterpret_cast<const char*>(data), size));
    FontCore& core = FontCore::instance();
    const std::vector<std::u16string> families = core.familiesOfFile(path);
    if (families.empty() || !core.addPrivateFile(path)) {
        std::remove(path.c_str());
        return 0;
    }
    for (const std::u16string& family : families) {
        if (!core.hasFamily(family)) {
            std::fprintf(stderr, "a family added privately is not offered\n");
            std::abort();
        }
        const FontSpec font{family, 13, kFontBold | kFontUnderline};
        const FaceMetrics metrics = core.metrics(font);
        if (!std::isfinite(metrics.ascent) || !std::isfinite(metrics.descent) || !(metrics.unitsPerEm > 0)) {
            std::fprintf(stderr, "metrics out of range\n");
            std::abort();
        }
        const double width = core.measure(font, u"Ag\u00e9 \u4e2d", -1);
        if (!(width >= 0) || !std::isfinite(width)) {
            std::fprintf(stderr, "a width of %f\n", width);
            std::abort();
        }
        Surface* surface = createMemorySurface(64, 24);
        cairo_t* context = beginDraw(surface, nullptr);
        if (context) {
            core.draw(context, font, u"Ag\u00e9 \u4e2d", -1, 2, 18, 0xFF000000u);
            endDraw(surface, context);
        }
        release(surface);
    }
    return 0;
}
