// The splash window a new user meets at every start (nothing held, so the start waits for it):
// "Initializing Marrick Live..." shows the product picture the program is built with
// (sequencer/app/application/productpicture.png, decoded by ImageMagick's convert) pixel for
// pixel above its text lines, and the version and status lines in light text over its foot
// (picture "splash"). Judged by the window's pixels as the X server holds them.
#include "tests/app/x11/liveprogram.h"
#include "tests/app/x11/windowpixels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace livetest;

constexpr const char* kSplashWindowTitle = "Initializing Marrick Live...";
// The picture's rows above the version and status lines (they sit 40 and 22 pixels above the
// foot).
constexpr int kSplashTextFromBottom = 45;

struct SplashReference {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    uint32_t at(int x, int y) const {
        const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
        return uint32_t(rgb[i]) << 16 | uint32_t(rgb[i + 1]) << 8 | rgb[i + 2];
    }
};

// The product picture as convert decodes it; empty with the reason in error.
SplashReference readProductPicture(const std::string& work, std::string& error) {
    SplashReference picture;
    const std::string source =
        std::string(MARRICK_SOURCE_DIR) + "/sequencer/app/application/productpicture.png";
    const std::vector<std::string> size{"identify", "-format", "%w %h", source};
    const ToolResult measured = runToolWithin(size);
    if (!measured.ok() ||
        std::sscanf(measured.output.c_str(), "%d %d", &picture.width, &picture.height) != 2) {
        error = measured.describe(size);
        return {};
    }
    const std::string raw = work + "/productpicture.rgb";
    const std::vector<std::string> decode{"convert", source, "-depth", "8", "rgb:" + raw};
    const ToolResult decoded = runToolWithin(decode);
    if (!decoded.ok()) {
        error = decoded.describe(decode);
        return {};
    }
    std::ifstream in(raw, std::ios::binary);
    picture.rgb.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (picture.rgb.size() != size_t(picture.width) * size_t(picture.height) * 3) {
        error = "convert gave " + std::to_string(picture.rgb.size()) + " bytes for the picture";
        return {};
    }
    return picture;
}

bool splashColoursAlike(uint32_t a, uint32_t b) {
    for (int shift = 0; shift <= 16; shift += 8) {
        const int difference = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (difference > 2 || difference < -2) return false;
    }
    return true;
}

bool splashIsLight(uint32_t rgb) {
    return ((rgb >> 16 & 0xFF) + (rgb >> 8 & 0xFF) + (rgb & 0xFF)) > 3 * 180;
}

class LiveSplash : public ::testing::Test {
protected:
    void SetUp() override {
        if (!x.isNamed()) GTEST_SKIP() << "no X display";
        ASSERT_TRUE(x.isOpen()) << "the display $DISPLAY names cannot be opened";
        ASSERT_TRUE(program.ok());
    }

    LiveDisplay x;
    LiveProgram program{"e2e-splash"};
};

TEST_F(LiveSplash, ShowsTheProductPictureWithItsVersionAndStatusLines) {
    std::string error;
    const SplashReference reference = readProductPicture(program.workFolder("splash"), error);
    ASSERT_GT(reference.width, 0) << error;

    ASSERT_TRUE(program.start({}, &error)) << error;
    const WindowId splash = x.waitForWindow(kSplashWindowTitle, false, program.pid());
    ASSERT_NE(splash, 0u) << "no splash window \"" << kSplashWindowTitle << "\" (" << program.endText()
                          << "); the program wrote:\n"
                          << program.log();
    // The splash is shown for seconds while the program starts: judge it once it shows the
    // picture, or its last look when it never does.
    WindowPixels shown;
    size_t alike = 0;
    const int pictureRows = reference.height - kSplashTextFromBottom;
    waitUntil([&] {
        const WindowPixels now = grabWindow(x, splash);
        if (!now.ok()) return !x.isViewable(splash);
        shown = now;
        alike = 0;
        if (shown.width != reference.width || shown.height != reference.height) return false;
        for (int y = 0; y < pictureRows; ++y)
            for (int column = 0; column < shown.width; ++column)
                alike += splashColoursAlike(shown.at(column, y), reference.at(column, y));
        return alike == size_t(pictureRows) * size_t(shown.width);
    });
    const std::string picture = screenshot(splash, "splash", &error);
    EXPECT_FALSE(picture.empty()) << error;
    ASSERT_TRUE(shown.ok()) << "the splash window went before it could be read";
    ASSERT_EQ(shown.width, reference.width) << "the splash does not take the picture's size";
    ASSERT_EQ(shown.height, reference.height) << "the splash does not take the picture's size";
    EXPECT_GT(shown.countColours(0, 0, shown.width, shown.height), 50u) << "the splash is one flat colour";
    EXPECT_EQ(alike, size_t(pictureRows) * size_t(shown.width))
        << "the splash differs from the product picture in "
        << size_t(pictureRows) * size_t(shown.width) - alike << " pixels (" << picture << ")";

    // The version line and the status line: light text over the picture's dark foot.
    size_t text = 0;
    for (int y = reference.height - kSplashTextFromBottom; y < reference.height; ++y)
        for (int column = 0; column < shown.width; ++column)
            text += splashIsLight(shown.at(column, y)) && !splashIsLight(reference.at(column, y));
    EXPECT_GT(text, 100u) << "no version or status line over the picture (" << picture << ")";
}

} // namespace
