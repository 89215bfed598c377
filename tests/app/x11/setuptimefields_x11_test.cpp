// The project setup's times as a user meets them, through the program: Settings (F2) on a new
// project shows "Start", "Length" and "Display Offset" as time controls, digit fields in the
// project's timecode (hours:minutes:seconds:frames, the subframes hidden). The new project is 2
// hours long: a click on the length's seconds field, Left, Left, 0, 0 clear the hours, and Right,
// 4, 5, Return make the length 45 s (0:00:45:00); Up and Down on the field nudge it by one second;
// OK applies the setup and the project file written at the next save holds the length. A double-click on
// "Start" opens the text entry, where "1:00:00:00" typed as text becomes the start. "Bar Offset" is a value
// box that the Up and Down keys and its arrows step. Screenshots (in <build>/test-artefacts/ui):
// setup-time-fields.png before the edit, setup-after-edit.png after it, judged by the view map and the
// field's pixels.
#include "tests/app/x11/newuserroad.h"
#include "tests/app/x11/windowpixels.h"

#include <X11/Xlib.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace livetest;

constexpr const char* kSettingsTitle = "Settings";
// The project's length as the file stores it: the time under "Length" in its domain's units, and
// the domain's seconds per unit.
const std::string kLengthUnits = "string(//*[@name='Length']/*[@name='Time']/@value)";
const std::string kLengthPeriod = "string(//*[@name='Length']//*[@name='Period']/@value)";
// The project's start, stored while it is not 0, the same way.
const std::string kStartUnits = "string(//*[@name='Start']/*[@name='Time']/@value)";
const std::string kStartPeriod = "string(//*[@name='Start'][*[@name='Time']]//*[@name='Period']/@value)";

bool isDark(uint32_t rgb) {
    const int r = int(rgb >> 16) & 0xFF, g = int(rgb >> 8) & 0xFF, b = int(rgb) & 0xFF;
    return (r * 3 + g * 6 + b) / 10 < 100;
}

class SetupTimeFields : public NewUserRoad {
protected:
    // The screen's pixels inside a view of the map (screen coordinates), row after row.
    std::vector<uint32_t> pixelsOf(const MappedView& view) {
        const WindowPixels screen = grabWindow(x, XDefaultRootWindow(x.get()));
        std::vector<uint32_t> out;
        for (int y = view.top; y < view.top + view.height; ++y)
            for (int x0 = view.left; x0 < view.left + view.width; ++x0) out.push_back(screen.at(x0, y));
        return out;
    }
    // The left edge of the drawn digits, from the view's left edge; -1 when nothing dark shows.
    static int firstDarkColumn(const std::vector<uint32_t>& pixels, const MappedView& view) {
        for (int column = 2; column < view.width - 2; ++column)
            for (int row = 2; row < view.height - 2; ++row)
                if (isDark(pixels[size_t(row) * size_t(view.width) + size_t(column)])) return column;
        return -1;
    }
    // Whether a field is shown selected: its box is filled with the text colour, so some column
    // is dark from top to bottom (digits alone never are).
    static bool showsSelectedField(const std::vector<uint32_t>& pixels, const MappedView& view) {
        for (int column = 2; column < view.width - 2; ++column) {
            bool dark = true;
            for (int row = 3; row < view.height - 3 && dark; ++row)
                dark = isDark(pixels[size_t(row) * size_t(view.width) + size_t(column)]);
            if (dark) return true;
        }
        return false;
    }
    // Waits until the field is shown selected (the click reached it) or no longer (the keys sent
    // before have all been handled).
    bool waitForSelection(const MappedView& view, bool selected) {
        return waitUntil([&] { return showsSelectedField(pixelsOf(view), view) == selected; });
    }

    // Points on the seconds field of a right-aligned timecode control: the second field from the
    // right, left of the two frame digits and their separator. A digit cell is 6 to 8 pixels
    // wide in the scheme's data font, so 22 and 28 pixels in from the right edge both lie on
    // the seconds. The two lie apart, so that the second click is no double click of the first
    // (which would open the text entry).
    static int secondsFieldX(const MappedView& view, int which) {
        return view.left + view.width - 22 - 6 * which;
    }
    // The middle half of the box: a click there selects the field (the quarters above and below
    // nudge).
    static int fieldY(const MappedView& view) { return view.centerY(); }

    // A saved time in seconds.
    double savedSeconds(const std::string& units, const std::string& period) {
        const std::string seconds = read(period);
        return std::atof(read(units).c_str()) * (seconds.empty() ? 1.0 : std::atof(seconds.c_str()));
    }
    double savedLength() { return savedSeconds(kLengthUnits, kLengthPeriod); }
    double savedStart() { return savedSeconds(kStartUnits, kStartPeriod); }
};

TEST_F(SetupTimeFields, TheLengthIsTypedAndNudgedFieldByFieldAndSaved) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(newProject("Times"));
    std::string error;
    ASSERT_TRUE(focusWindow(mainWindow, &error)) << error;
    ASSERT_TRUE(pressKeys("F2", &error)) << error;
    const WindowId settings = x.waitForWindow(kSettingsTitle, false, program.pid());
    ASSERT_NE(settings, 0u) << "Settings did not open; the program wrote:\n" << program.log();

    // The three times are time controls.
    MappedView start;
    MappedView length;
    for (const char* name : {"start", "length", "displayoffset"}) {
        std::vector<MappedView> found;
        ASSERT_TRUE(program.waitForViews(name, 1, found)) << name << " is not in the view map";
        EXPECT_EQ(found.front().className, "TTimeControl") << name;
        if (std::string(name) == "length") length = found.front();
        if (std::string(name) == "start") start = found.front();
    }
    ASSERT_TRUE(x.waitUntilDrawn(settings));
    EXPECT_FALSE(screenshot(settings, "setup-time-fields", &error, artefactsFolder("ui")).empty()) << error;
    // The digits stand at the right of the field ("2:00:00:00" fills about half of it).
    const std::vector<uint32_t> startBefore = pixelsOf(start);
    const std::vector<uint32_t> lengthBefore = pixelsOf(length);
    const int digitsFrom = firstDarkColumn(lengthBefore, length);
    EXPECT_GT(digitsFrom, length.width / 3) << "the length's digits are not right-aligned";

    // A click on the seconds, Left twice to the hours, 0 0 (which moves on to the minutes),
    // Right to the seconds, 4 5, Return: 0:00:45:00.
    ASSERT_TRUE(clickAt(secondsFieldX(length, 0), fieldY(length), &error)) << error;
    ASSERT_TRUE(waitForSelection(length, true)) << "the click selected no field";
    for (const char* key : {"Left", "Left", "0", "0", "Right", "4", "5", "Return"})
        ASSERT_TRUE(pressKeys(key, &error)) << error;
    ASSERT_TRUE(waitForSelection(length, false)) << "Return did not end the editing";
    // Up twice and Down once on the same field: one second more.
    ASSERT_TRUE(clickAt(secondsFieldX(length, 1), fieldY(length), &error)) << error;
    ASSERT_TRUE(waitForSelection(length, true)) << "the click selected no field";
    for (const char* key : {"Up", "Up", "Down", "Return"}) ASSERT_TRUE(pressKeys(key, &error)) << error;
    ASSERT_TRUE(waitForSelection(length, false)) << "Return did not end the editing";
    EXPECT_FALSE(screenshot(settings, "setup-after-edit", &error, artefactsFolder("ui")).empty()) << error;
    // Only the length changed on screen; its digits stay in their cells.
    EXPECT_TRUE(waitUntil([&] { return pixelsOf(length) != lengthBefore; })) << "the length did not change";
    EXPECT_EQ(pixelsOf(start), startBefore) << "the start changed as well";
    // 0:00:46:00 in the same cells as the start's 0:00:00:00 above it.
    EXPECT_EQ(firstDarkColumn(pixelsOf(length), length), firstDarkColumn(startBefore, start))
        << "the fields moved";

    // A double-click on the start opens the text entry: the time typed as text there is read by
    // the value.
    ASSERT_TRUE(doubleClickAt(start.left + start.width / 2, fieldY(start), &error)) << error;
    ASSERT_TRUE(typeText("1:00:00:00", &error)) << error;
    ASSERT_TRUE(pressKeys("Return", &error)) << error;

    // "Bar Offset" is a value box that Up, Down and its arrows step (the setup does not store
    // it). Judged by its pixels with the text entry closed (Return): a step up shows another
    // number, the step back down shows the first one again, by keys and by the arrows.
    std::vector<MappedView> bars;
    ASSERT_TRUE(program.waitForViews("baroffset", 1, bars)) << "baroffset is not in the view map";
    const MappedView bar = bars.front();
    EXPECT_EQ(bar.className, "UValueBox");
    const std::vector<uint32_t> zero = pixelsOf(bar);
    auto stepByKeys = [&](std::initializer_list<const char*> keys) {
        ASSERT_TRUE(clickAt(bar.left + 10, bar.centerY(), &error)) << error;
        for (const char* key : keys) ASSERT_TRUE(pressKeys(key, &error)) << error;
        ASSERT_TRUE(pressKeys("Return", &error)) << error;
    };
    const int arrowX = bar.left + bar.width - 5;
    ASSERT_NO_FATAL_FAILURE(stepByKeys({"Up", "Up", "Down"}));
    ASSERT_TRUE(waitUntil([&] { return pixelsOf(bar) != zero; })) << "Up did not step the bar offset";
    const std::vector<uint32_t> one = pixelsOf(bar);
    ASSERT_NO_FATAL_FAILURE(stepByKeys({"Down"}));
    EXPECT_TRUE(waitUntil([&] { return pixelsOf(bar) == zero; })) << "Down did not step it back";
    ASSERT_TRUE(clickAt(arrowX, bar.top + 3, &error)) << error;
    ASSERT_NO_FATAL_FAILURE(stepByKeys({}));
    EXPECT_TRUE(waitUntil([&] { return pixelsOf(bar) == one; })) << "the up arrow did not step it";
    ASSERT_TRUE(clickAt(arrowX, bar.top + bar.height - 4, &error)) << error;
    ASSERT_NO_FATAL_FAILURE(stepByKeys({}));
    EXPECT_TRUE(waitUntil([&] { return pixelsOf(bar) == zero; })) << "the down arrow did not step it";

    // OK applies the setup; the next save writes it.
    ASSERT_TRUE(clickView(program, "ok", &error)) << error;
    ASSERT_TRUE(waitUntil([&] { return x.findWindows(kSettingsTitle, false, program.pid()).empty(); }))
        << "Settings did not close";
    ASSERT_TRUE(focusWindow(mainWindow, &error)) << error;
    ASSERT_TRUE(pressKeys("ctrl+s", &error)) << error;
    EXPECT_TRUE(waitUntil([&] { return std::abs(savedLength() - 46.0) < 1e-3; }))
        << "the project file holds the length " << savedLength() << " s";
    EXPECT_TRUE(waitUntil([&] { return std::abs(savedStart() - 3600.0) < 1e-3; }))
        << "the project file holds the start " << savedStart() << " s";
}

} // namespace
