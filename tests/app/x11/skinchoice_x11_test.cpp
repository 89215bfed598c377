// The skin as a user changes it in the running program, which runs from a program folder of the
// case's own (its "Skins" a copy of the staged one, with a pack "Broken" beside "skin" whose header
// is sound and whose resources hold a colour): a pack chosen from the skins menu, a stored last
// skin that no longer parses, and the skin's files changed and reloaded. The menu choice and the
// reload reach the program through its skin seam (SEQ_TEST_SKIN); the look is judged by the
// pixels of the start-up view's background, the skin's colour "dialogback". The pictures go into
// <build>/test-artefacts/skin/.
#include "sequencer/ui/skin/uskintestseam.h"
#include "sequencer/win/uapplication.h"
#include "tests/app/x11/faultsupport.h"
#include "tests/app/x11/liveprogramtest.h"
#include "tests/app/x11/windowpixels.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace livetest;

// The skin's "dialogback" and the colour the broken pack's scheme gives it before the reader
// stops at its resources. The colour element on line 7 is the fault.
constexpr uint32_t kSkinBackground = 0xF0F0F0u;
constexpr const char* kBrokenPack = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                    "<skin>\n"
                                    "  <header><info name=\"Skin-Name\" value=\"Broken\"/></header>\n"
                                    "  <scheme>\n"
                                    "    <color name=\"dialogback\" value=\"#C02020\"/>\n"
                                    "  </scheme>\n"
                                    "  <resources><color name=\"misplaced\" value=\"#00FF00\"/></resources>\n"
                                    "</skin>\n";
// The entries of the skins menu: the pack's skin name and its file's name.
constexpr const char* kBrokenEntry = "Broken - skin.xml";
// The alert's text as the view map lists it (its line break a blank).
constexpr const char* kBrokenAlert = "Skin parsing failed: Unexpected Tag! Context: Line 7";

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool writeFileText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out);
}

// Occurrences of part in text.
size_t countOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

class SkinChoice : public LiveProgramTest<> {
protected:
    SkinChoice() : LiveProgramTest("e2e-skin") {}

    void SetUp() override {
        LiveProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        std::string error;
        options.program = program.makeProgramFolder("program", &error);
        ASSERT_FALSE(options.program.empty()) << error;
        folder = std::filesystem::path(options.program).parent_path().string();
        std::filesystem::create_directories(folder + "/Skins/Broken");
        ASSERT_TRUE(writeFileText(brokenPack(), kBrokenPack));
        commandFile = program.workFolder("seam") + "/command";
        options.environment[USkinTestSeam::kVariable] = commandFile;
    }

    std::string defaultPack() const { return folder + "/Skins/skin/skin.xml"; }
    std::string brokenPack() const { return folder + "/Skins/Broken/skin.xml"; }

    // Starts the program and waits until its main window shows the start-up view, drawn.
    void startToStartupView() {
        std::string error;
        mainWindow = startPastSplash(program, x, options, &error);
        ASSERT_NE(mainWindow, 0u) << error << "; the program wrote:\n" << program.log();
        ASSERT_TRUE(program.waitForView("startupView", startup)) << "no start-up view";
        ASSERT_TRUE(x.waitUntilDrawn(mainWindow));
    }

    // The colour of the start-up view's background, right of its buttons.
    uint32_t background() const {
        const WindowPixels pixels = grabWindow(x, mainWindow);
        return pixels.at(startup.left - pixels.screenLeft + 800, startup.top - pixels.screenTop + 400);
    }
    // Waits until the background shows the colour; the last one seen through seen.
    bool waitForBackground(uint32_t colour, uint32_t& seen) const {
        return waitUntil([&] {
            seen = background();
            return seen == colour;
        });
    }

    // Has the main window drawn anew as a user has it drawn: iconified and brought back.
    void drawAgain() {
        const std::string window = std::to_string(mainWindow);
        for (const char* step : {"windowminimize", "windowactivate"}) {
            const std::vector<std::string> command{"xdotool", step, "--sync", window};
            const ToolResult done = runToolWithin(command);
            ASSERT_TRUE(done.ok()) << done.describe(command);
        }
        ASSERT_TRUE(x.waitUntilDrawn(mainWindow));
    }

    // Hands the seam one command and waits for its answer; the outcome, or "" when none came.
    std::string runSkinCommand(const std::string& command) {
        // The answer line's beginning: the line with an empty outcome, without its line break.
        std::vector<char> line(command.size() + 64);
        std::snprintf(line.data(), line.size(), USkinTestSeam::kAnswerLine, command.c_str(), "");
        std::string answered(line.data());
        answered.pop_back();
        const size_t before = countOf(program.log(), answered);
        // Written beside the file and renamed, so that the program never reads half a line.
        const std::string pending = commandFile + ".new";
        if (!writeFileText(pending, command + "\n") || std::rename(pending.c_str(), commandFile.c_str()) != 0)
            return {};
        std::string outcome;
        waitUntil([&] {
            const std::string log = program.log();
            if (countOf(log, answered) <= before) return false;
            const size_t at = log.rfind(answered) + answered.size();
            outcome = log.substr(at, log.find('\n', at) - at);
            return true;
        });
        return outcome;
    }

    // The broken pack chosen from the skins menu is refused with the reader's error and line;
    // the alert is kept as a picture and answered.
    void chooseTheBrokenPack(const std::string& picture) {
        ASSERT_EQ(runSkinCommand(std::string(USkinTestSeam::kMenuCommand) + kBrokenEntry),
                  USkinTestSeam::kChosen)
            << "the program wrote:\n"
            << program.log();
        // The label holding the text is named by it.
        ASSERT_TRUE(waitUntil([&] { return mapHolds(kBrokenAlert); }))
            << "no alert \"" << kBrokenAlert << "\"; the views are " << mapNames() << "; the program wrote:\n"
            << program.log();
        const WindowId alert = waitForAlertWindow(x, program.pid());
        ASSERT_NE(alert, 0u) << "the alert was not shown in a window";
        ASSERT_TRUE(x.waitUntilDrawn(alert));
        std::string error;
        EXPECT_FALSE(screenshot(alert, picture, &error, artefactsFolder("skin")).empty()) << error;
        ASSERT_TRUE(answerWindow(alert, "Return", &error)) << error;
        EXPECT_TRUE(waitUntil([&] { return !mapHolds(kBrokenAlert); })) << "the alert stays";
    }

    // Whether the view map names a view so, whatever its size (a label without a size holds the
    // alert's text).
    bool mapHolds(const std::string& name) const {
        for (const MappedView& view : program.viewMap())
            if (view.name == name) return true;
        return false;
    }
    // The names of the view map, for messages.
    std::string mapNames() const {
        std::string names;
        for (const MappedView& view : program.viewMap())
            names += (names.empty() ? "\"" : ", \"") + view.name + "\"";
        return names;
    }

    // Ends the program as a session end does; it writes its settings on the way.
    void quit() {
        program.signal(SIGTERM);
        EXPECT_EQ(program.waitForExit(), 0) << program.endText() << "; the program wrote:\n" << program.log();
    }

    LiveOptions options;
    std::string folder;
    std::string commandFile;
    WindowId mainWindow = 0;
    MappedView startup;
};

TEST_F(SkinChoice, aBrokenPackChosenFromTheSkinsMenuShowsWhyAndTheLookStays) {
    ASSERT_NO_FATAL_FAILURE(startToStartupView());
    uint32_t seen = 0;
    ASSERT_TRUE(waitForBackground(kSkinBackground, seen)) << std::hex << "the background is 0x" << seen;

    ASSERT_NO_FATAL_FAILURE(chooseTheBrokenPack("menu-broken-pack-alert"));
    // Drawn anew, the window shows the skin's colour and not the one the broken pack's scheme
    // gives before its reader fails.
    ASSERT_NO_FATAL_FAILURE(drawAgain());
    EXPECT_TRUE(waitForBackground(kSkinBackground, seen)) << std::hex << "the background is 0x" << seen;
    for (const char* button : {"newProject", "openOther", "settings"}) {
        MappedView view;
        EXPECT_TRUE(program.waitForView(button, view)) << "the start-up view lost its " << button;
    }
    std::string error;
    EXPECT_FALSE(screenshot(mainWindow, "menu-broken-pack-look", &error, artefactsFolder("skin")).empty())
        << error;
    // A menu entry no pack has chooses nothing.
    EXPECT_EQ(runSkinCommand(std::string(USkinTestSeam::kMenuCommand) + "Gone - skin.xml"),
              USkinTestSeam::kNoSuchEntry);

    quit();
    // The skin that loaded stays the last skin.
    EXPECT_EQ(program.readDefaultsPath(UApplication::kDefaultsGroup, UApplication::kLastSkinKey),
              defaultPack());
}

TEST_F(SkinChoice, aStoredLastSkinThatNoLongerParsesIsPassedOverSilentlyForTheDefaultPack) {
    ASSERT_TRUE(
        program.writeDefaultsPath(UApplication::kDefaultsGroup, UApplication::kLastSkinKey, brokenPack()));
    ASSERT_NO_FATAL_FAILURE(startToStartupView());
    EXPECT_TRUE(noAlertWindow(x, program.pid())) << "the start showed an alert";
    uint32_t seen = 0;
    EXPECT_TRUE(waitForBackground(kSkinBackground, seen)) << std::hex << "the background is 0x" << seen;
    EXPECT_NE(program.log().find("skin: loaded " + defaultPack()), std::string::npos)
        << "the program wrote:\n"
        << program.log();
    // The stored skin was a listed pack that fails to parse: chosen, it says so.
    ASSERT_NO_FATAL_FAILURE(chooseTheBrokenPack("stored-broken-pack-alert"));

    quit();
    // The default pack that loaded in its place is the last skin now.
    EXPECT_EQ(program.readDefaultsPath(UApplication::kDefaultsGroup, UApplication::kLastSkinKey),
              defaultPack());
}

TEST_F(SkinChoice, aChangedSkinFileReloadedShowsAtOnceAndABrokenOneLeavesTheLook) {
    ASSERT_NO_FATAL_FAILURE(startToStartupView());
    uint32_t seen = 0;
    ASSERT_TRUE(waitForBackground(kSkinBackground, seen)) << std::hex << "the background is 0x" << seen;

    const std::string scheme = folder + "/Skins/skin/scheme.xml";
    const std::string original = fileText(scheme);
    const std::string entry = "<color name=\"dialogback\" value=\"#F0F0F0\"/>";
    const size_t at = original.find(entry);
    ASSERT_NE(at, std::string::npos) << "the skin's scheme has no " << entry;
    const auto withBackground = [&](const char* colour, const char* after) {
        std::string text = original;
        text.replace(at, entry.size(), std::string("<color name=\"dialogback\" value=\"") + colour + "\"/>");
        text.insert(text.find("</skin>"), after);
        return text;
    };

    struct Step {
        const char* what;
        std::string scheme;
        const char* outcome; // the answer's beginning
        uint32_t colour;
        const char* picture;
        // A reload that shows is drawn at once; the look a failed one leaves is judged once the
        // window was drawn anew.
        bool drawnAnew;
    };
    const Step steps[] = {
        {"a new background colour", withBackground("#204060", ""), USkinTestSeam::kReloaded, 0x204060u,
         "reload-new-colour", false},
        // The scheme section comes first and reads well; the colour among the resources fails
        // the whole load, so the look before stays.
        {"a scheme that no longer parses",
         withBackground("#802020",
                        "  <resources><color name=\"misplaced\" value=\"#00FF00\"/></resources>\n"),
         USkinTestSeam::kNotReloaded, 0x204060u, "reload-broken-file", true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(writeFileText(scheme, step.scheme));
        const std::string outcome = runSkinCommand(USkinTestSeam::kReloadCommand);
        EXPECT_EQ(outcome.rfind(step.outcome, 0), 0u) << outcome << "; the program wrote:\n" << program.log();
        if (step.drawnAnew) {
            ASSERT_NO_FATAL_FAILURE(drawAgain());
        }
        EXPECT_TRUE(waitForBackground(step.colour, seen)) << std::hex << "the background is 0x" << seen;
        std::string error;
        EXPECT_FALSE(screenshot(mainWindow, step.picture, &error, artefactsFolder("skin")).empty()) << error;
    }
    EXPECT_TRUE(noAlertWindow(x, program.pid())) << "a reload showed an alert";
    quit();
}

} // namespace
