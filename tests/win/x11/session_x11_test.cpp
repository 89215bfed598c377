/*
 * Checks which window messages the platform layer produces, and in what order, when signals are
 * raised in this process or requests arrive over the fixture's second X connection, tester. The
 * window tests share one pattern: make a window, clear the recorded messages, trigger something,
 * then pump until the last expected message has been recorded. gAnswer lets a test answer a
 * message itself; null leaves it to the default procedure. The double-click test needs no window
 * of its own: it publishes hand-built settings bytes through tester and reads the result back.
 */
#include "tests/win/x11/x11fixture.h"

#include "sequencer/win/plat/desktop.h"

#include <X11/keysym.h>

#include <algorithm>
#include <csignal>
#include <string>

using namespace plat;
using seamtest::Seen;

namespace {

class Session : public seamtest::X11Test {};

constexpr Rect kSessionClient{100, 100, 300, 250};

// Keeps order and repeats, so a test can compare an exact sequence while unrelated messages fall
// in between.
std::vector<uint32> kinds(const std::vector<Seen>& seen, std::initializer_list<uint32> wanted) {
    std::vector<uint32> out;
    for (const Seen& s : seen) {
        if (std::find(wanted.begin(), wanted.end(), s.message) != wanted.end()) out.push_back(s.message);
    }
    return out;
}

} // namespace

TEST_F(Session, endOfSessionAsksTheFrameWhichMayRefuse) {
    const HWnd frame = makeWindow(kSessionClient);
    setLeaderWindow(frame);
    seamtest::gAnswer = [](HWnd, uint32 message, uint64, int64, int64& answer) {
        if (message != WM_QUERYENDSESSION) return false;
        // The zero refuses the end of the session, and returning true marks the message as
        // answered here.
        answer = 0;
        return true;
    };
    clearSeen();
    ::raise(SIGTERM);
    ASSERT_TRUE(pumpUntil([&] { return hasSeen(WM_QUERYENDSESSION, frame); }));
    EXPECT_FALSE(hasSeen(WM_ENDSESSION));
    seamtest::gAnswer = nullptr; // the default procedure agrees
    clearSeen();
    ::raise(SIGHUP);
    ASSERT_TRUE(pumpUntil([&] { return hasSeen(WM_ENDSESSION, frame); }));
    EXPECT_EQ(seen(WM_ENDSESSION, frame)[0].wParam, 1u);
}

TEST_F(Session, foreignResizeIsFramedAsASizeMoveWithOneCorrection) {
    const HWnd hwnd = makeWindow(kSessionClient);
    // lParam carries the address of the proposed rectangle, which is edited in place; the answer 1
    // reports that it was changed.
    seamtest::gAnswer = [](HWnd, uint32 message, uint64, int64 lParam, int64& answer) {
        if (message != WM_SIZING) return false;
        Rect* rect = reinterpret_cast<Rect*>(static_cast<intptr_t>(lParam));
        rect->right = rect->left + 300; // widths snap to 300
        answer = 1;
        return true;
    };
    clearSeen();
    XResizeWindow(tester, hwnd, 250, 180);
    XSync(tester, False);
    ASSERT_TRUE(pumpUntil([&] { return hasSeen(WM_EXITSIZEMOVE, hwnd); }));
    // The first WM_SIZE reports the 250 the other client asked for, WM_SIZING then widens it to
    // 300, and the second WM_SIZE reports that correction.
    EXPECT_EQ(kinds(seen(0, hwnd), {WM_ENTERSIZEMOVE, WM_SIZE, WM_SIZING, WM_EXITSIZEMOVE}),
              (std::vector<uint32>{WM_ENTERSIZEMOVE, WM_SIZE, WM_SIZING, WM_SIZE, WM_EXITSIZEMOVE}));
    const std::vector<Seen> sizes = seen(WM_SIZE, hwnd);
    EXPECT_EQ(lowSigned(sizes[0].lParam), 250);
    EXPECT_EQ(lowSigned(sizes[1].lParam), 300);
    // Our own correction comes back from the server without a second size-move.
    clearSeen();
    XWindowAttributes attributes{};
    ASSERT_TRUE(pumpUntil([&] {
        XGetWindowAttributes(tester, hwnd, &attributes);
        return attributes.width == 300;
    }));
    // The predicate never holds, so this pumps for the full 200 ms; a late second size-move would
    // otherwise arrive after the check below.
    pumpUntil([] { return false; }, 200);
    EXPECT_FALSE(hasSeen(WM_ENTERSIZEMOVE, hwnd));
}

TEST_F(Session, heldKeyRepeatsAsKeyDownsWithoutKeyUps) {
    const HWnd hwnd = makeWindow(kSessionClient);
    ASSERT_TRUE(pumpUntil([&] { return hasSeen(WM_SETFOCUS, hwnd); }));
    clearSeen();
    key(XK_b, true);
    // The result is kept rather than asserted at once, because a failed ASSERT returns and would
    // leave the key held down on the server.
    const bool repeated = pumpUntil([&] { return seen(WM_KEYDOWN, hwnd).size() >= 2; });
    key(XK_b, false);
    ASSERT_TRUE(repeated);
    const std::vector<Seen> downs = seen(WM_KEYDOWN, hwnd);
    // Bit 30 of lParam tells whether the key was already down: clear for the first press, set for
    // a repeat.
    EXPECT_EQ(downs[0].lParam & (int64(1) << 30), 0);
    EXPECT_NE(downs[1].lParam & (int64(1) << 30), 0);
    ASSERT_TRUE(pumpUntil([&] { return hasSeen(WM_KEYUP, hwnd); }));
    EXPECT_EQ(seen(WM_KEYUP, hwnd).size(), 1u);
}

TEST_F(Session, focusMovingToAForeignWindowDeactivatesTheApplication) {
    const HWnd hwnd = makeWindow(kSessionClient);
    ASSERT_TRUE(pumpUntil([&] { return hasSeen(WM_SETFOCUS, hwnd); }));
    const Window foreign = XCreateSimpleWindow(tester, DefaultRootWindow(tester), 600, 600, 50, 50, 0, 0, 0);
    XMapWindow(tester, foreign);
    XSync(tester, False);
    // X refuses the input focus to a window that is not viewable, and a map request may take
    // effect later, so the map state is polled first.
    ASSERT_TRUE(pumpUntil([&] {
        XWindowAttributes attributes{};
        XGetWindowAttributes(tester, foreign, &attributes);
        return attributes.map_state == IsViewable;
    }));
    clearSeen();
    XSetInputFocus(tester, foreign, RevertToParent, CurrentTime);
    XSync(tester, False);
    ASSERT_TRUE(pumpUntil([&] { return hasSeen(WM_ACTIVATEAPP, hwnd); }));
    EXPECT_EQ(seen(WM_ACTIVATEAPP, hwnd)[0].wParam, 0u);
    EXPECT_EQ(kinds(seen(0, hwnd), {WM_ACTIVATE, WM_KILLFOCUS, WM_ACTIVATEAPP}),
              (std::vector<uint32>{WM_ACTIVATE, WM_KILLFOCUS, WM_ACTIVATEAPP}));
    EXPECT_EQ(getActiveWindow(), 0u);
    EXPECT_EQ(getFocus(), 0u);
    XDestroyWindow(tester, foreign);
    XSync(tester, False);
}

namespace {

// The XSETTINGS property as a settings manager writes it, in little-endian order.
struct SettingsBlob {
    // The first byte 0 announces little-endian order and the other three are unused; the settings
    // follow directly until finished() inserts the serial and the count.
    std::vector<unsigned char> bytes{0, 0, 0, 0};
    uint32 count = 0;
    void card16(uint32 v) {
        bytes.push_back(v & 0xFF);
        bytes.push_back((v >> 8) & 0xFF);
    }
    void card32(uint32 v) {
        for (int i = 0; i < 4; ++i) bytes.push_back((v >> (8 * i)) & 0xFF);
    }
    // Pads the whole buffer, which works because each record starts on a multiple of four: the 13
    // characters of "Net/ThemeName" get three zeros. The length written before the text leaves the
    // padding out.
    void padded(const std::string& text) {
        bytes.insert(bytes.end(), text.begin(), text.end());
        while (bytes.size() % 4) bytes.push_back(0);
    }
    void header(uint8 kind, const std::string& name) {
        ++count;
        bytes.push_back(kind);
        bytes.push_back(0);
        card16(static_cast<uint32>(name.size()));
        padded(name);
        card32(0); // last change serial
    }
    void integer(const std::string& name, uint32 value) {
        header(0, name);
        card32(value);
    }
    void string(const std::string& name, const std::string& value) {
        header(1, name);
        card32(static_cast<uint32>(value.size()));
        padded(value);
    }
    // The count comes from the caller instead of the count field, so a test can claim more
    // settings than it sends.
    std::vector<unsigned char> finished(uint32 claimedCount) const {
        std::vector<unsigned char> out(bytes.begin(), bytes.begin() + 4);
        for (int i = 0; i < 4; ++i) out.push_back(0); // serial
        for (int i = 0; i < 4; ++i) out.push_back((claimedCount >> (8 * i)) & 0xFF);
        out.insert(out.end(), bytes.begin() + 4, bytes.end());
        return out;
    }
};

} // namespace

TEST_F(Session, doubleClickTimeComesFromTheSettingsManagerWhenItMakesSense) {
    EXPECT_EQ(doubleClickTime(), 500u); // no settings manager
    const Window manager = XCreateSimpleWindow(tester, DefaultRootWindow(tester), 0, 0, 1, 1, 0, 0, 0);
    const Atom selection =
        XInternAtom(tester, ("_XSETTINGS_S" + std::to_string(DefaultScreen(tester))).c_str(), False);
    const Atom property = XInternAtom(tester, "_XSETTINGS_SETTINGS", False);
    // Owning this selection is what marks the window as the settings manager, and the property is
    // read from the owner.
    XSetSelectionOwner(tester, selection, manager, CurrentTime);

    SettingsBlob good;
    good.string("Net/ThemeName", "Adwaita");
    good.integer("Net/DoubleClickTime", 400);
    SettingsBlob wild;
    wild.integer("Net/DoubleClickTime", 99999);
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        uint32 expected;
    };
    std::vector<unsigned char> cut = good.finished(good.count);
    // The value 400 is stored last as 90 01 00 00 in hex. Dropping two bytes leaves 90 01, which
    // would still read as 400, so expecting 500 shows that a partial value is not used.
    cut.resize(cut.size() - 2);
    const Case cases[] = {
        {"a string, then the time", good.finished(good.count), 400},
        {"cut short inside the value", cut, 500},
        {"more settings claimed than sent", good.finished(1000000), 400},
        {"a time nobody means", wild.finished(wild.count), 500},
        {"empty", {}, 500},
    };
    for (const Case& c : cases) {
        XChangeProperty(tester, manager, property, property, 8, PropModeReplace, c.bytes.data(),
                        static_cast<int>(c.bytes.size()));
        // The server has the new property before the call below, and no events are pumped in
        // between. A 400 remembered from the first case would fail the second.
        XSync(tester, False);
        EXPECT_EQ(doubleClickTime(), c.expected) << c.name;
    }
    XDestroyWindow(tester, manager);
    XSync(tester, False);
}
