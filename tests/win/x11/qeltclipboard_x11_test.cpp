// The program's clipboard with other X clients: what the program copies, xclip reads back in the
// forms of each kind of data, and what xclip copies the program reads as text; the program's own
// copy comes back as the very source it put there.
#include "tests/support/outsidetool.h"
#include "tests/ui/graphics/gdiplusbitmapfixture.h"
#include "tests/win/x11/x11fixture.h"

#include "sequencer/base/strings/codepage.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/ui/graphics/graphics.h"
#include "sequencer/ui/window/dragdrop/memorydatasource.h"
#include "sequencer/win/plat/selection.h"
#include "sequencer/win/window/qeltclipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Each test puts a data source on the program's clipboard and reads it back through xclip, or lets
// another owner take the clipboard and reads that through getData. The sources hold one reference,
// which setData takes over, so the tests release none of them. SetUp also installs a graphics
// factory for the bitmap case, and TearDown undoes both. The last test swaps xclip for an owner on
// a thread of its own, which talks to the test only through atomic members.
class QeltClipboardX11 : public seamtest::X11Test {
protected:
    void SetUp() override {
        seamtest::X11Test::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be asked for
        // again here.
        if (IsSkipped()) return;
        ASSERT_TRUE(toolInstalled("xclip"));
        Graphics::IFactory* factory = Graphics::createFactory(ConstString("GDI+"));
        ASSERT_NE(factory, nullptr);
        Graphics::setFactory(factory);
        factory->release();
    }
    void TearDown() override {
        // The clipboard lets go of its source while the factory and the X connection are still
        // there. TearDown also runs after a skipped or failed SetUp.
        QeltClipboard::instance()->setData(nullptr);
        Graphics::setFactory(nullptr);
        seamtest::X11Test::TearDown();
    }
    std::string xclipOut(const char* target) {
        std::string out;
        // The ASSERT macros need a void function, so a failure is recorded with the target's name
        // and the caller goes on with whatever was read.
        EXPECT_TRUE(runXclip({"-o", "-selection", "clipboard", "-target", target}, "", out)) << target;
        return out;
    }
    // Splits the reply into one name per line. "TARGETS\nUTF8_STRING\n" has its line ends at 7 and
    // 19, which gives two names and stops at 20. Empty lines are dropped, and a last line without
    // a line end is kept.
    std::vector<std::string> targets() {
        std::string out = xclipOut("TARGETS");
        std::vector<std::string> lines;
        size_t at = 0;
        while (at < out.size()) {
            size_t end = out.find('\n', at);
            if (end == std::string::npos) end = out.size();
            if (end > at) lines.push_back(out.substr(at, end - at));
            at = end + 1;
        }
        return lines;
    }
    static bool has(const std::vector<std::string>& list, const char* name) {
        return std::find(list.begin(), list.end(), name) != list.end();
    }
};

TEST_F(QeltClipboardX11, whatTheProgramCopiesOtherClientsReadInTheFormsOfItsData) {
    IMutableDataSource* source = MemoryDataSource::create();
    // One character of two bytes and one of three in UTF-8: U+00E9 becomes C3 A9 and U+20AC
    // becomes E2 82 AC.
    source->setText(String(u"Take \u00e9\u20ac"));
    source->setRichText(String("{\\rtf1 Take}"));
    QeltClipboard::instance()->setData(source);
    EXPECT_EQ(xclipOut("UTF8_STRING"), "Take \xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(xclipOut("text/rtf"), "{\\rtf1 Take}");
    std::vector<std::string> list = targets();
    EXPECT_TRUE(has(list, "UTF8_STRING"));
    EXPECT_TRUE(has(list, "text/rtf"));
    // Only forms the source has data for may be offered, so a text source names neither files nor
    // pictures.
    EXPECT_FALSE(has(list, "text/uri-list"));
    EXPECT_FALSE(has(list, "image/png"));

    source = MemoryDataSource::create();
    source->addFile(new FNPath(u"/tmp/take 1.wav", FPath::kFile));
    QeltClipboard::instance()->setData(source);
    list = targets();
    EXPECT_TRUE(has(list, "text/uri-list"));
    // The rich text belonged to the source before; a new source replaces the whole offer and adds
    // nothing to the old one.
    EXPECT_FALSE(has(list, "text/rtf"));
    // The space is escaped as %20, and even a single entry ends with CR LF.
    EXPECT_EQ(xclipOut("text/uri-list"), "file:///tmp/take%201.wav\r\n");

    source = MemoryDataSource::create();
    source->setBitmap(makeFilledBitmap(6, 4, 0xFF336699));
    QeltClipboard::instance()->setData(source);
    list = targets();
    EXPECT_TRUE(has(list, "image/png"));
    EXPECT_TRUE(has(list, "image/bmp"));
    // Taking substr from 0 is valid on short or empty output too, which then simply fails the
    // comparison with the file signature.
    EXPECT_EQ(xclipOut("image/png").substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(xclipOut("image/bmp").substr(0, 2), "BM");
}

TEST_F(QeltClipboardX11, aCopyLargerThanOneRequestGoesToOtherClientsInPieces) {
    // 20 MiB of text: more than the 16 MiB one request of the server carries.
    std::string text(20u << 20, 'a');
    // Puts a changing letter at the start of each 4096-byte block: 'b' for block 0, 'u' for block
    // 19, 'b' again for block 20. With one repeated letter, pieces joined in the wrong order could
    // go unnoticed.
    for (size_t i = 0; i < text.size(); i += 4096) text[i] = char('b' + (i / 4096) % 20);
    IMutableDataSource* source = MemoryDataSource::create();
    source->setText(String(text.c_str()));
    QeltClipboard::instance()->setData(source);
    const std::string out = xclipOut("UTF8_STRING");
    EXPECT_EQ(out.size(), text.size());
    // Compared as a bool, because EXPECT_EQ would print both texts of 20 MiB when they differ.
    EXPECT_TRUE(out == text);
}

TEST_F(QeltClipboardX11, theProgramsOwnCopyComesBackAsItsSource) {
    IMutableDataSource* source = MemoryDataSource::create();
    source->setText(String("ours"));
    QeltClipboard::instance()->setData(source); // the clipboard took our reference
    // Compares addresses, so a new object with the same text would fail.
    EXPECT_EQ(QeltClipboard::instance()->getData(), static_cast<IDataSource*>(source));
}

TEST_F(QeltClipboardX11, aTextFieldsCopyAfterOursReadsBackAsThatText) {
    IMutableDataSource* source = MemoryDataSource::create();
    source->setText(String("ours"));
    QeltClipboard::instance()->setData(source);
    // A user's next copy comes later: the clipboard is taken again at a later server time.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // A text field copies straight to the clipboard, as the edit field does.
    const std::string typed = "typed";
    // This goes past QeltClipboard, which was last given "ours". The program itself still made the
    // latest copy, so owning the clipboard is not enough to hand back the old source.
    ASSERT_TRUE(plat::setClipboard(0, {{"UTF8_STRING", std::vector<uint8>(typed.begin(), typed.end())}}));
    IDataSource* read = QeltClipboard::instance()->getData();
    ASSERT_NE(read, nullptr);
    EXPECT_NE(read, static_cast<IDataSource*>(source));
    String text;
    ASSERT_TRUE(read->getText(text));
    EXPECT_EQ(utf16ToUtf8(text.text16(), text.length()), typed);
}

TEST_F(QeltClipboardX11, textCopiedByAnotherClientReadsBackAsText) {
    IMutableDataSource* ours = MemoryDataSource::create();
    ours->setText(String("ours"));
    QeltClipboard::instance()->setData(ours);
    const std::string given = "from xclip \xC3\xA9";
    StartedTool xclip;
    // With -quiet xclip stays in the foreground, so the pid is that of the process serving the
    // clipboard. It ends after the given number of requests, and reading here may take several;
    // ten leaves room for them.
    ASSERT_TRUE(startTool({"xclip", "-i", "-quiet", "-loops", "10", "-selection", "clipboard"}, xclip));
    // xclip reads its input to the end before it offers the text, so the pipe must be closed after
    // the write.
    [[maybe_unused]] ssize_t written = ::write(xclip.input, given.data(), given.size());
    ::close(xclip.input);
    const Atom clipboard = XInternAtom(tester, "CLIPBOARD", False);
    // Both conditions are needed: ownsClipboard is also false when nobody owns the clipboard, and
    // an owner alone could still be us.
    ASSERT_TRUE(
        pumpUntil([&] { return XGetSelectionOwner(tester, clipboard) != 0 && !plat::ownsClipboard(); }));
    IDataSource* read = QeltClipboard::instance()->getData();
    ASSERT_NE(read, nullptr);
    EXPECT_NE(read, static_cast<IDataSource*>(ours)); // ours is gone from the clipboard
    // The answers are collected while xclip can still serve them and checked after it has been
    // killed and reaped, so a failed check on them leaves no process behind.
    const bool hasText = read->hasText();
    String text;
    const bool gotText = read->getText(text);
    // Through the reader, text is an object too.
    const bool hasObjects = read->hasObjects();
    ::kill(xclip.pid, SIGKILL);
    int status = 0;
    waitpid(xclip.pid, &status, 0);
    ::close(xclip.output);
    EXPECT_TRUE(hasText);
    ASSERT_TRUE(gotText);
    EXPECT_EQ(utf16ToUtf8(text.text16(), text.length()), given);
    EXPECT_TRUE(hasObjects);
    EXPECT_FALSE(read->hasFiles());
}

} // namespace

namespace {

// Another client owning the clipboard on its own connection and thread: it offers a file list,
// answers TIMESTAMP and counts how often the list itself was asked for.
class FileListOwner {
public:
    explicit FileListOwner(std::string list) : list(std::move(list)) {}
    void run() {
        Display* d = XOpenDisplay(nullptr);
        if (!d) {
            // Set on failure too, so the waiting test goes on to its checks and does not sit out
            // the wait.
            ready = true;
            return;
        }
        auto atom = [d](const char* name) { return XInternAtom(d, name, False); };
        const Window window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
        // The time stamp it tells: the same for as long as it offers this content.
        const Time time = 4242;
        XSetSelectionOwner(d, atom("CLIPBOARD"), window, CurrentTime);
        // The server has handled the change of owner before ready is set, so the test cannot read
        // too early.
        XSync(d, False);
        ready = true;
        while (!stop) {
            // Events Xlib has already queued no longer make the socket readable, so the queue is
            // emptied before poll waits. The wait is at most 10 ms, which bounds how late stop is
            // noticed.
            while (XPending(d) > 0) {
                XEvent ev;
                XNextEvent(d, &ev);
                if (ev.type != SelectionRequest) continue;
                const XSelectionRequestEvent& r = ev.xselectionrequest;
                XEvent reply{};
                reply.xselection.type = SelectionNotify;
                reply.xselection.requestor = r.requestor;
                reply.xselection.selection = r.selection;
                reply.xselection.target = r.target;
                reply.xselection.time = r.time;
                reply.xselection.property = r.property;
                if (r.target == atom("TARGETS")) {
                    // Xlib takes items of format 32 as an array of long, whatever the size of
                    // long. Atom has that size, and the stamp below is a long for the same reason.
                    const Atom targets[] = {atom("TARGETS"), atom("TIMESTAMP"), atom("text/uri-list")};
                    XChangeProperty(d, r.requestor, r.property, XA_ATOM, 32, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(targets), 3);
                } else if (r.target == atom("TIMESTAMP")) {
                    const long stamp = static_cast<long>(time);
                    XChangeProperty(d, r.requestor, r.property, XA_INTEGER, 32, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(&stamp), 1);
                } else if (r.target == atom("text/uri-list")) {
                    // Only requests for the list count; asking for TARGETS or TIMESTAMP leaves the
                    // number alone.
                    listReads++;
                    XChangeProperty(d, r.requestor, r.property, r.target, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(list.data()),
                                    static_cast<int>(list.size()));
                } else {
                    // A notification without a property tells the requestor that the target is
                    // refused.
                    reply.xselection.property = 0;
                }
                // Sent after the property is written, since the requestor reads it on this event.
                // With an empty event mask it goes to the client that created the window.
                XSendEvent(d, r.requestor, False, NoEventMask, &reply);
                XFlush(d);
            }
            pollfd fd{ConnectionNumber(d), POLLIN, 0};
            ::poll(&fd, 1, 10);
        }
        XDestroyWindow(d, window);
        XCloseDisplay(d);
    }
    const std::string list;
    std::atomic<bool> ready{false};
    std::atomic<bool> stop{false};
    std::atomic<int> listReads{0};
};

TEST_F(QeltClipboardX11, theSameOwnerWithTheSameContentKeepsTheReaderAndItsFileList) {
    FileListOwner owner("file:///tmp/take%201.wav\r\nfile:///tmp/take%202.wav\r\n");
    std::thread peer([&] { owner.run(); });
    ASSERT_TRUE(pumpUntil([&] { return owner.ready.load(); }));
    IDataSource* first = QeltClipboard::instance()->getData();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->fileCount(), 2);
    IDataSource* again = QeltClipboard::instance()->getData();
    // Owner, stamp and list are unchanged between the two calls, so the same reader has to come
    // back.
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->fileCount(), 2);
    // run returns only once stop is set, so this must come before join. After the join the count
    // is final.
    owner.stop = true;
    peer.join();
    EXPECT_EQ(owner.listReads.load(), 1) << "the list was read once";
}

} // namespace
