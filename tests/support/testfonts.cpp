#include "tests/support/testfonts.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

const char kPrivateFace[] = "/usr/share/fonts/truetype/freefont/FreeSans.ttf";

} // namespace

std::string testFontsConfig() {
    return SEQ_TEST_FONTS_CONF;
}

void useTestFonts() {
    setenv("FONTCONFIG_FILE", SEQ_TEST_FONTS_CONF, 1);
    setenv("FREETYPE_PROPERTIES", "truetype:interpreter-version=40", 1);
}

std::string copyPrivateTestFont(const std::string& folder, const std::string& name) {
    std::ifstream in(kPrivateFace, std::ios::binary);
    if (!in) return {};
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string path = folder + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (bytes.empty() || !out) return {};
    return path;
}
