/*
 * Drives PlatformInfo through a seam whose functions stand in for the system, so that monitors,
 * metrics and screen pixels come from the test and not from the machine. The fixture resets the
 * shared fakeMonitors, monitorQueries and captured before building a fresh object, and a test then
 * edits fakeMonitors to play a change of displays. The tests of names, kernel version and last
 * error go past the seam and compare with what the C library reports on the running system. Tests
 * outside the fixture set up a seam of their own, call the static release parser, or take the
 * process's object from platformInfo().
 */
#include "sequencer/win/window/platforminfo.h"

#include "sequencer/base/strings/codepage.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/frect.h"
#include "sequencer/ui/graphics/backend/iscreencapture.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/win/plat/desktop.h"
#include "sequencer/win/plat/plattypes.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

// The monitors and the pixels the seam answers for the test.
std::vector<plat::MonitorInfo> fakeMonitors;
int32 monitorQueries = 0;
// Rectangles handed to captureOfTest, in call order. It must be cleared between cases for a size
// of 1 to mean exactly one capture.
std::vector<plat::Rect> captured;

// Answers a copy of the list, so the object under test learns of a change only by asking again.
std::vector<plat::MonitorInfo> monitorsOfTest() {
    ++monitorQueries;
    return fakeMonitors;
}

int32 metricOfTest(int32 index) {
    switch (index) {
    case plat::SM_CXSCREEN:
        return 1280;
    case plat::SM_CYSCREEN:
        return 1024;
    case plat::SM_CXFRAME:
    case plat::SM_CYFRAME:
        return 4;
    case plat::SM_CXBORDER:
    case plat::SM_CYBORDER:
        return 1;
    case plat::SM_CXEDGE:
    case plat::SM_CYEDGE:
        return 2;
    case plat::SM_CYCAPTION:
        return 23;
    default:
        // An index the tests don't foresee adds nothing to a sum of metrics.
        return 0;
    }
}

// Edges of another width on each axis, so that a fixed edge shows.
int32 platformInfoWideEdgeMetric(int32 index) {
    switch (index) {
    case plat::SM_CXEDGE:
        return 3;
    case plat::SM_CYEDGE:
        return 5;
    default:
        // Everything but the two edges comes from the ordinary metrics, so a differing frame size
        // can only stem from the edges.
        return metricOfTest(index);
    }
}

std::vector<uint32> captureOfTest(const plat::Rect& rect) {
    captured.push_back(rect);
    // One pixel for each point of the rectangle: 4 by 3 gives 12. Read as ARGB, the value is an
    // opaque blue.
    return std::vector<uint32>(size_t(rect.width() * rect.height()), 0xFF0000FFu);
}

plat::MonitorInfo monitor(plat::Rect rect, bool primary, int32 hz) {
    plat::MonitorInfo info;
    info.monitor = rect;
    // The work area ends 30 above the monitor's bottom edge, so a bottom of 1080 gives 1050 and
    // the two rectangles can't be mistaken for each other.
    info.work = {rect.left, rect.top, rect.right, rect.bottom - 30};
    info.primary = primary;
    info.refreshHz = hz;
    return info;
}

class PlatformInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The primary monitor stands second and reaches above the origin. An answer that assumes
        // index 0 is primary, or that the screen starts at (0, 0), fails.
        fakeMonitors = {monitor({0, 0, 1920, 1080}, false, 60), monitor({1920, -200, 3200, 824}, true, 144)};
        monitorQueries = 0;
        captured.clear();
        PlatformInfo::Seam seam;
        seam.monitors = &monitorsOfTest;
        seam.metric = &metricOfTest;
        seam.captureScreen = &captureOfTest;
        info = new PlatformInfo(seam);
    }
    // The object is reference counted, so the reference from new is given up with release and not
    // with delete.
    void TearDown() override { info->release(); }

    // Turns the UTF-16 text into UTF-8, so it compares directly with the narrow strings of the C
    // library.
    std::string text(const String& s) { return utf16ToUtf8(s.text16()); }

    PlatformInfo* info = nullptr;
};

} // namespace

TEST_F(PlatformInfoTest, answersTheSeamsMonitorsInItsOrder) {
    EXPECT_EQ(info->getMonitorCount(), 2);
    EXPECT_EQ(info->getPrimaryMonitor(), 1);
    struct Case {
        int32 index;
        bool workArea;
        bool found;
        FRect rect;
        double hz;
    };
    const Case cases[] = {
        {0, false, true, {0, 0, 1920, 1080}, 60},
        {0, true, true, {0, 0, 1920, 1050}, 60},
        {1, false, true, {1920, -200, 3200, 824}, 144},
        {1, true, true, {1920, -200, 3200, 794}, 144},
        {2, false, false, {}, 0},
        {-1, true, false, {}, 0},
    };
    for (const Case& c : cases) {
        // Starts from a value that matches no case, so a call that reports success without writing
        // the rectangle is noticed.
        FRect out(7, 7, 7, 7);
        EXPECT_EQ(info->getMonitorRect(c.index, c.workArea, out), c.found) << c.index;
        if (c.found) {
            EXPECT_EQ(out, c.rect) << c.index;
        }
        // Asked for the missing indices 2 and -1 as well, where the rate has to be 0.
        EXPECT_EQ(info->getMonitorRefreshRate(c.index), c.hz) << c.index;
    }
    FRect screen;
    EXPECT_TRUE(info->getScreenRect(screen));
    // The union of both monitors: the top comes from the second (-200 is less than 0) and the
    // bottom from the first (1080 is more than 824).
    EXPECT_EQ(screen, FRect(0, -200, 3200, 1080));
    FRect desktop;
    EXPECT_TRUE(info->getDesktopRect(desktop));
    EXPECT_EQ(desktop, screen);
}

TEST_F(PlatformInfoTest, rebuildsTheListWhenTheMonitorCountChanges) {
    EXPECT_EQ(info->getMonitorCount(), 2);
    fakeMonitors.push_back(monitor({-1024, 0, 0, 768}, false, 75));
    EXPECT_EQ(info->getMonitorCount(), 3);
    FRect out;
    ASSERT_TRUE(info->getMonitorRect(2, false, out));
    EXPECT_EQ(out, FRect(-1024, 0, 0, 768));
    // The only monitor left isn't marked primary, yet index 0 must be answered as the primary one
    // below.
    fakeMonitors = {monitor({100, 50, 900, 650}, false, 0)};
    EXPECT_EQ(info->getMonitorCount(), 1);
    EXPECT_EQ(info->getPrimaryMonitor(), 0);
    // Index 1 was valid a moment ago; an entry kept from the longer list would still be found
    // here.
    EXPECT_FALSE(info->getMonitorRect(1, false, out));
    // One monitor: the screen is its size from the origin.
    EXPECT_TRUE(info->getScreenRect(out));
    // The place is dropped and the size kept: 900 - 100 = 800 and 650 - 50 = 600.
    EXPECT_EQ(out, FRect(0, 0, 800, 600));
}

// A monitor whose resolution or place changes keeps the count: the rectangles, work areas and
// refresh rates answered afterwards are the new ones.
TEST_F(PlatformInfoTest, aMonitorChangedWithTheCountKeptAnswersItsNewPlace) {
    FRect out;
    ASSERT_TRUE(info->getMonitorRect(1, false, out));
    EXPECT_EQ(out, FRect(1920, -200, 3200, 824));
    // Only entry 1 is replaced and the count stays 2, so comparing counts can't reveal the change.
    // The new work area ends at 1440 - 30 = 1410.
    fakeMonitors[1] = monitor({1920, 0, 4480, 1440}, true, 60);
    struct Case {
        bool workArea;
        FRect expected;
    };
    const Case cases[] = {{false, FRect(1920, 0, 4480, 1440)}, {true, FRect(1920, 0, 4480, 1410)}};
    for (const Case& c : cases) {
        ASSERT_TRUE(info->getMonitorRect(1, c.workArea, out));
        EXPECT_EQ(out, c.expected) << c.workArea;
    }
    EXPECT_EQ(info->getMonitorRefreshRate(1), 60);
    ASSERT_TRUE(info->getScreenRect(out));
    // The union follows too: nothing reaches above 0 any more, and the bottom is now the larger of
    // 1080 and 1440.
    EXPECT_EQ(out, FRect(0, 0, 4480, 1440));
}

TEST_F(PlatformInfoTest, withoutMonitorsTheScreenIsOneMonitor) {
    // With an empty list the object falls back on the screen metrics, 1280 by 1024, and presents
    // them as a single primary monitor at the origin.
    fakeMonitors.clear();
    EXPECT_EQ(info->getMonitorCount(), 1);
    EXPECT_EQ(info->getPrimaryMonitor(), 0);
    FRect out;
    ASSERT_TRUE(info->getMonitorRect(0, false, out));
    EXPECT_EQ(out, FRect(0, 0, 1280, 1024));
    EXPECT_TRUE(info->getScreenRect(out));
    EXPECT_EQ(out, FRect(0, 0, 1280, 1024));
}

TEST(PlatformInfo, withoutADisplayThereIsNoMonitor) {
    PlatformInfo::Seam seam;
    seam.monitors = [] { return std::vector<plat::MonitorInfo>(); };
    // Screen metrics of 0 leave the fallback nothing to build a monitor from, so the count is 0.
    // The screen rectangle is still answered with success, but it is empty.
    seam.metric = [](int32) { return 0; };
    auto* info = new PlatformInfo(seam);
    EXPECT_EQ(info->getMonitorCount(), 0);
    FRect out(1, 1, 1, 1);
    EXPECT_FALSE(info->getMonitorRect(0, false, out));
    EXPECT_EQ(info->getMonitorRefreshRate(0), 0);
    EXPECT_TRUE(info->getScreenRect(out));
    EXPECT_TRUE(out.isEmpty());
    info->release();
}

// The result holds the thickness of each side, not a place. For type 0 a side is frame 4 + edge 2
// = 6 and the top adds the caption, 6 + 23 = 29; for type 1 it is 4 + 1 = 5 and 28. The bit 0x80
// decides whether there is a frame: 0x81 has one, 0x7F has none. Types outside 0 to 3 have none
// either.
TEST_F(PlatformInfoTest, frameSizesOfTheFramedKinds) {
    struct Case {
        int32 type;
        int32 style;
        bool framed;
        FRect frame;
    };
    // Documents and dialogs have edges of 2, panels and popups borders of 1.
    const Case cases[] = {
        {0, 0x80, true, {6, 29, 6, 6}}, {2, 0x80, true, {6, 29, 6, 6}}, {1, 0x80, true, {5, 28, 5, 5}},
        {3, 0x80, true, {5, 28, 5, 5}}, {3, 0x81, true, {5, 28, 5, 5}}, {0, 0, false, {}},
        {3, 0x7F, false, {}},           {4, 0x80, false, {}},           {7, 0x80, false, {}},
        {-1, 0x80, false, {}},
    };
    for (const Case& c : cases) {
        FRect out(9, 9, 9, 9);
        EXPECT_EQ(info->getFrameSize(c.type, c.style, out), c.framed) << c.type << " " << c.style;
        if (c.framed) {
            EXPECT_EQ(out, c.frame) << c.type;
        }
    }
}

TEST(PlatformInfoEdges, framedDocumentsAndDialogsTakeTheSystemsEdgeMetrics) {
    PlatformInfo::Seam seam;
    seam.monitors = &monitorsOfTest;
    seam.metric = &platformInfoWideEdgeMetric;
    seam.captureScreen = &captureOfTest;
    auto* info = new PlatformInfo(seam);
    struct Case {
        int32 type;
        FRect frame;
    };
    // Sides: frame 4 + edge 3; bottom: frame 4 + edge 5; top: bottom + caption 23. Panels and
    // popups keep their borders of 1.
    const Case cases[] = {{0, {7, 32, 7, 9}}, {2, {7, 32, 7, 9}}, {1, {5, 28, 5, 5}}, {3, {5, 28, 5, 5}}};
    for (const Case& c : cases) {
        FRect out;
        ASSERT_TRUE(info->getFrameSize(c.type, 0x80, out)) << c.type;
        EXPECT_EQ(out, c.frame) << c.type;
    }
    info->release();
    // The program's own metrics give the edge of 2 a framed window has by default.
    EXPECT_EQ(plat::metric(plat::SM_CXEDGE), 2);
    EXPECT_EQ(plat::metric(plat::SM_CYEDGE), 2);
}

TEST_F(PlatformInfoTest, colourDepthOfAnyMonitorIs32) {
    EXPECT_EQ(info->getColorDepth(0), 32);
    // No monitor has index 5, yet the depth is the same; for -1 the test asks only for a positive
    // number.
    EXPECT_EQ(info->getColorDepth(5), 32);
    EXPECT_GT(info->getColorDepth(-1), 0);
}

TEST_F(PlatformInfoTest, namesTheUserTheMachineAndTheSystem) {
    String name;
    ASSERT_TRUE(info->getUserName(name));
    // The expected name belongs to the effective user, so the test needs an entry for that user in
    // the password database.
    const passwd* entry = getpwuid(geteuid());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(text(name), entry->pw_name);
    ASSERT_TRUE(info->getComputerName(name));
    // One byte more than gethostname is told about stays zero, so the name is terminated even if
    // the call cuts it off without a terminator.
    char host[257] = {};
    gethostname(host, 256);
    EXPECT_EQ(text(name), host);
    ASSERT_TRUE(info->getPlatformName(name));
    EXPECT_EQ(text(name), "Linux64");
    ASSERT_TRUE(info->getOSName(name));
    EXPECT_EQ(text(name), "Linux");
    EXPECT_EQ(info->getSystemCode(), 9);
    int32 major = -1, minor = -1, build = -1;
    ASSERT_TRUE(info->getOSVersion(major, minor, build));
    utsname names{};
    uname(&names);
    int32 m = 0, n = 0, b = 0;
    // The running kernel's release goes through the same parser, so the expectation holds on any
    // machine. The parser itself is checked against fixed strings in the next test.
    PlatformInfo::parseRelease(names.release, m, n, b);
    EXPECT_EQ(major, m);
    EXPECT_EQ(minor, n);
    EXPECT_EQ(build, b);
    // Without this, a parser that answered zeros on both sides would pass.
    EXPECT_GT(major, 0);
}

TEST(PlatformInfo, readsTheKernelReleaseAsThreeNumbers) {
    struct Case {
        const char8* release;
        int32 major, minor, build;
    };
    // Up to three numbers separated by dots are read, and what follows the third is ignored, as
    // the -18 in the first case. A missing number is 0, and so are all three when the text doesn't
    // start with a digit. A number too large for int32 stops at 0x7FFFFFFF, and reading goes on
    // after it, so the last case still has minor 1.
    const Case cases[] = {
        {"6.1.0-18-amd64", 6, 1, 0},
        {"5.15.133.1-microsoft-standard-WSL2", 5, 15, 133},
        {"6.8", 6, 8, 0},
        {"4", 4, 0, 0},
        {"", 0, 0, 0},
        {"x.1.2", 0, 0, 0},
        {nullptr, 0, 0, 0},
        {"99999999999999999999.1", 0x7FFFFFFF, 1, 0},
    };
    for (const Case& c : cases) {
        int32 major = -1, minor = -1, build = -1;
        PlatformInfo::parseRelease(c.release, major, minor, build);
        EXPECT_EQ(major, c.major) << (c.release ? c.release : "(null)");
        EXPECT_EQ(minor, c.minor);
        EXPECT_EQ(build, c.build);
    }
}

TEST_F(PlatformInfoTest, showsTheTextOfTheLastSystemError) {
    const int32 before = UAlertController::countAlerts();
    // Set directly before the call, since a library call in between could overwrite errno; the
    // alert count is read earlier for that reason.
    errno = ENOENT;
    info->showLastError();
    EXPECT_EQ(UAlertController::countAlerts(), before + 1);
    EXPECT_EQ(text(UAlertController::getLastText()), "No such file or directory");
}

namespace {

// A capture target whose answer the test picks. A nonzero ownAnswer says the target did the
// capture itself; 0 makes PlatformInfo read the screen and deliver the pixels through takePixels.
class CaptureTarget : public FObject, public IScreenCapture {
public:
    tresult queryInterface(const TUID& id, void** obj) override {
        if (id == IScreenCapture::iid) {
            addRef();
            *obj = static_cast<IScreenCapture*>(this);
            return kResultOk;
        }
        return FObject::queryInterface(id, obj);
    }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    tresult capture(int32 x, int32 y, int32 width, int32 height) override {
        asked = FRect(x, y, x + width, y + height);
        return ownAnswer;
    }
    tresult takePixels(const uint32* argb, int32 width, int32 height) override {
        taken = width * height;
        // Needs at least one pixel, so an empty rectangle must never get this far.
        firstPixel = argb[0];
        return 1;
    }
    tresult ownAnswer = 0;
    FRect asked;
    int32 taken = 0;
    uint32 firstPixel = 0;
};

} // namespace

TEST_F(PlatformInfoTest, capturesIntoTargetsThatTakeACapture) {
    struct Case {
        bool withInterface;
        FRect rect;
        tresult ownAnswer;
        tresult result;
        int32 taken;
    };
    const Case cases[] = {
        {true, {10, 20, 14, 23}, 0, 1, 12}, // copied from the screen
        {true, {10, 20, 14, 23}, 5, 5, 0},  // the target captured itself
        {true, {10, 20, 10, 23}, 0, 0, 0},  // empty rectangle
        {false, {10, 20, 14, 23}, 0, 0, 0}, // no capture interface
    };
    for (const Case& c : cases) {
        captured.clear();
        auto* target = new CaptureTarget;
        target->ownAnswer = c.ownAnswer;
        FObject plain;
        // The target reaches FUnknown through both of its bases, so the cast by way of
        // IScreenCapture says which one is meant.
        FUnknown* asked =
            c.withInterface ? static_cast<FUnknown*>(static_cast<IScreenCapture*>(target)) : &plain;
        EXPECT_EQ(info->captureScreen(asked, c.rect), c.result);
        EXPECT_EQ(target->taken, c.taken);
        if (c.taken) {
            ASSERT_EQ(captured.size(), 1u);
            EXPECT_EQ(captured[0].width(), 4);
            EXPECT_EQ(target->firstPixel, 0xFF0000FFu);
        }
        // Only the test's own reference is left: what captureScreen took while asking for the
        // interface has been given back.
        EXPECT_EQ(target->getRefCount(), 1);
        target->release();
    }
    EXPECT_EQ(info->captureScreen(nullptr, FRect(0, 0, 5, 5)), 0);
}

TEST(PlatformInfo, isThePlatformsOwnAnswerUnlessReplaced) {
    IPlatformInfo* own = platformInfo();
    ASSERT_NE(own, nullptr);
    FObject* fobject = nullptr;
    // A successful query adds a reference, which is released below; own itself is treated as
    // borrowed and not released.
    ASSERT_EQ(own->queryInterface(FObject::iid, reinterpret_cast<void**>(&fobject)), kResultOk);
    EXPECT_TRUE(fobject->isTypeOf("PlatformInfo"));
    fobject->release();
    EXPECT_EQ(platformInfo(), own);
}
