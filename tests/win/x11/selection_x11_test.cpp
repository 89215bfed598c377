/*
 * Tests the clipboard functions of plat directly, with plain bytes under target names. Requests
 * from other clients arrive as X events, so the program's loop must run while xclip waits for an
 * answer. The tests cover offering, losing the clipboard to another client and reading from it,
 * and a clipboard without an owner.
 */
#include "tests/win/x11/x11fixture.h"

#include "sequencer/win/plat/selection.h"
#include "tests/support/outsidetool.h"

#include <X11/Xatom.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>

using namespace plat;

namespace {

class Clipboard : public seamtest::X11Test {
protected:
    void SetUp() override {
        seamtest::X11Test::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(toolInstalled("xclip"));
    }

    // Waits until a client other than us owns the clipboard.
    bool foreignOwner() {
        const Atom clipboard = XInternAtom(tester, "CLIPBOARD", False);
        return pumpUntil([&] {
            const Window owner = XGetSelectionOwner(tester, clipboard);
            // Having no owner also makes ownsClipboard false, so the owner is checked as well.
            return owner != 0 && !ownsClipboard();
        });
    }
};

std::vector<uint8> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

} // namespace

TEST_F(Clipboard, otherClientsReadWhatWeOfferWhileTheLoopRuns) {
    const HWnd hwnd = makeWindow({100, 100, 200, 200});
    const std::string text = "take \xE2\x82\xAC 5"; // with a euro sign
    ASSERT_TRUE(setClipboard(
        hwnd, {{"UTF8_STRING", bytesOf(text)}, {"text/uri-list", bytesOf("file:///tmp/a\r\n")}}));
    std::string out;
    ASSERT_TRUE(runXclip({"-o", "-selection", "clipboard", "-target", "UTF8_STRING"}, "", out));
    EXPECT_EQ(out, text);
    // The assignment empties out before the call and passes the same string on, so nothing from
    // the previous read remains.
    ASSERT_TRUE(runXclip({"-o", "-selection", "clipboard", "-target", "text/uri-list"}, "", out = ""));
    EXPECT_EQ(out, "file:///tmp/a\r\n");
    ASSERT_TRUE(runXclip({"-o", "-selection", "clipboard", "-target", "TARGETS"}, "", out = ""));
    // Only UTF8_STRING was given for the text, yet it is offered under this name too.
    EXPECT_NE(out.find("text/plain;charset=utf-8"), std::string::npos);
    EXPECT_NE(out.find("text/uri-list"), std::string::npos);
    // A target we do not offer is refused, not answered with something else.
    EXPECT_FALSE(runXclip({"-o", "-selection", "clipboard", "-target", "image/png"}, "", out = ""));
}

TEST_F(Clipboard, weReadWhatAnotherClientOffersAndHearWhenWeLoseOurs) {
    const HWnd hwnd = makeWindow({100, 100, 200, 200});
    ASSERT_TRUE(setClipboard(hwnd, {{"UTF8_STRING", bytesOf("ours")}}));
    // Forgets earlier messages, so the WM_DESTROYCLIPBOARD found below comes from losing the
    // clipboard to xclip.
    clearSeen();
    // xclip takes the clipboard and serves one request, then ends.
    const std::string given = "from xclip \xC3\xA9";
    StartedTool xclip;
    // Its informational messages stay in the output pipe until it has ended.
    ASSERT_TRUE(startTool({"xclip", "-i", "-quiet", "-loops", "1", "-selection", "clipboard"}, xclip));
    const pid_t pid = xclip.pid;
    [[maybe_unused]] ssize_t written = ::write(xclip.input, given.data(), given.size());
    ::close(xclip.input);
    ASSERT_TRUE(foreignOwner());
    EXPECT_TRUE(hasSeen(WM_DESTROYCLIPBOARD, hwnd));
    std::vector<uint8> bytes;
    const bool read = getClipboard("UTF8_STRING", bytes, 3000);
    int status = 0;
    // After a successful read xclip has served its one request and ends by itself. Without one it
    // would go on waiting, and waitpid with it.
    if (!read) ::kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    ::close(xclip.output);
    ASSERT_TRUE(read);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), given);
}

TEST_F(Clipboard, readingAClipboardNobodyOwnsFailsAtOnce) {
    const Atom clipboard = XInternAtom(tester, "CLIPBOARD", False);
    XSetSelectionOwner(tester, clipboard, 0, CurrentTime);
    // The tester has its own connection, so the server must have dropped the owner before the
    // program asks.
    XSync(tester, False);
    std::vector<uint8> bytes;
    const uint32 start = getTickCount();
    EXPECT_FALSE(getClipboard("UTF8_STRING", bytes, 2000));
    // The bound lies below the 2000 passed to getClipboard, so a call that waits out its time
    // fails here.
    EXPECT_LT(getTickCount() - start, 1000u);
    EXPECT_TRUE(clipboardTargets(200).empty());
}
