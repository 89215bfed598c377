/*
 * Checks crash reporting from the text of a report up to the death of a real process. The
 * formatting tests feed fixed values to the report functions and compare the result, while the
 * service test covers the single dumper slot. The CrashDeath tests fork a child that installs the
 * handler and faults; the parent then reads the signal from the wait status and the report from
 * the log in a temporary folder. The guard tests cover exceptions caught during dispatch and the
 * alert shown for them, whose Cancel answer is state of the whole process.
 */
#include "sequencer/base/threads/fthread.h"
#include "sequencer/win/crash/crashreport.h"
#include "sequencer/win/crash/fcrashhandler.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The string is cut by the returned length, not by a terminator, so a wrong count shows up in the
// exact comparison.
std::string report(const CrashReportInput& input) {
    char8 buffer[8192];
    int32 n = formatCrashReport(input, buffer, sizeof(buffer));
    return std::string(buffer, size_t(n));
}

// Every field is set by hand, with no clock or real module involved, so the report is the same on
// each run. The values are chosen to show formatting: minute 5 prints as "05" while hour 0 stays
// "0", and section 14 prints as hexadecimal "0E".
CrashReportInput fixedInput() {
    CrashReportInput in;
    in.programName = "Marrick Live";
    in.versionText = "2.0.1";
    in.buildText = "117";
    in.day = 3;
    in.month = 7;
    in.year = 2026;
    in.hour = 0;
    in.minute = 5;
    in.timestamp = 0x5F3A2B1C;
    in.timestampText = "Mon Aug 17 08:08:28 2020";
    in.programPath = "/opt/marrick/marricklive";
    in.code = 0xC0000005;
    // Wider than 32 bits on purpose: the report prints only the low half, 345678AB.
    in.faultAddress = 0x00007F12345678ABull;
    in.moduleName = "/opt/marrick/marricklive";
    in.section = 14;
    in.sectionOffset = 0x1A2B;
    in.bytesReadable = true;
    // The product wraps at 256: i = 28 gives 252 (fc) and i = 29 gives 261, stored as 05.
    for (int i = 0; i < 32; i++) in.bytes[i] = uint8(i * 9);
    return in;
}

const char kRule[] = "-------------------------------------------------------------------";

} // namespace

// Compares the whole report, line ends included. The module name is followed directly by the
// "Bytes at CS:EIP:" heading, with no line break between them.
TEST(CrashReport, fixedContextGivesExactBytes) {
    std::string expected = std::string("\r\n") +
                           "===================================================================\r\n"
                           "Marrick Live 2.0.1 Build 117 - 3.7.2026 0:05\r\n" +
                           kRule + "\r\n" + "Timestamp is 5f3a2b1c (Mon Aug 17 08:08:28 2020)\r\n" +
                           "/opt/marrick/marricklive\r\n" + kRule + "\r\n" +
                           "Exception code: C0000005 ACCESS_VIOLATION\r\n"
                           "Fault address:  345678AB 0E:00001A2B /opt/marrick/marricklive"
                           "Bytes at CS:EIP:\r\n"
                           "00 09 12 1b 24 2d 36 3f 48 51 5a 63 6c 75 7e 87 \r\n"
                           "90 99 a2 ab b4 bd c6 cf d8 e1 ea f3 fc 05 0e 17 \r\n"
                           "\r\n";
    EXPECT_EQ(report(fixedInput()), expected);
}

// An empty timestamp text drops its whole line, a code without a name leaves the space after the
// number, and an empty module name becomes "(unknown module)".
TEST(CrashReport, optionalPiecesAndUnknowns) {
    CrashReportInput in = fixedInput();
    in.timestampText = "";
    in.code = 0xE06D7363;
    in.moduleName = "";
    in.section = 0;
    in.sectionOffset = 0;
    // in.bytes still holds the values of fixedInput, so the question marks show that this flag
    // alone decides.
    in.bytesReadable = false;
    in.hour = 13;
    std::string text = report(in);
    EXPECT_EQ(text.find("Timestamp"), std::string::npos);
    EXPECT_NE(text.find(" - 3.7.2026 13:05\r\n"), std::string::npos);
    EXPECT_NE(text.find("Exception code: E06D7363 \r\n"), std::string::npos);
    EXPECT_NE(text.find("Fault address:  345678AB 00:00000000 (unknown module)Bytes at CS:EIP:\r\n"
                        "?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? \r\n"),
              std::string::npos);
}

// An unknown code must give an empty string, not null: EXPECT_STREQ tells the two apart.
TEST(CrashReport, exceptionNames) {
    struct Case {
        uint32 code;
        const char* name;
    } cases[] = {{0xC0000005, "ACCESS_VIOLATION"},
                 {0xC00000FD, "STACK_OVERFLOW"},
                 {0x80000003, "BREAKPOINT"},
                 {0xC0000094, "INT_DIVIDE_BY_ZERO"},
                 {0x80000002, "DATATYPE_MISALIGNMENT"},
                 {0xC000001D, "ILLEGAL_INSTRUCTION"},
                 {0x12345678, ""}};
    for (const Case& c : cases) EXPECT_STREQ(exceptionName(c.code), c.name) << std::hex << c.code;
}

// The second case is a leap day in a year divisible by 400. The third lies before 1970: -60
// seconds must round down to the previous day, giving 23:59, where plain integer division would
// give day 0.
TEST(CrashReport, calendarSplit) {
    struct Case {
        int64 seconds;
        int32 day, month, year, hour, minute;
    } cases[] = {{0, 1, 1, 1970, 0, 0},
                 {951782400 + 3600 * 23 + 59 * 60, 29, 2, 2000, 23, 59},
                 {-60, 31, 12, 1969, 23, 59}};
    for (const Case& c : cases) {
        int32 d, mo, y, h, mi;
        splitCivilTime(c.seconds, d, mo, y, h, mi);
        EXPECT_EQ(d, c.day);
        EXPECT_EQ(mo, c.month);
        EXPECT_EQ(y, c.year);
        EXPECT_EQ(h, c.hour);
        EXPECT_EQ(mi, c.minute);
    }
}

// Looks up the address of a function linked into the test program, so the module found must be the
// running executable itself.
TEST(CrashReport, findsItsOwnCodeInTheTextSection) {
    char8 module[4096];
    int32 section = 0;
    uint64 offset = 0;
    uint64 address = uint64(reinterpret_cast<uintptr_t>(&formatCrashReport));
    ASSERT_TRUE(findModuleSection(address, module, sizeof(module), section, offset));
    char8 self[4096];
    // readlink writes no terminator, hence the byte held back here and the zero stored at self[n].
    ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    ASSERT_GT(n, 0);
    self[n] = 0;
    EXPECT_STREQ(module, self);
    EXPECT_GT(section, 0);

    uint8 bytes[32];
    EXPECT_TRUE(readCodeBytes(address, bytes));
    EXPECT_EQ(std::memcmp(bytes, reinterpret_cast<const void*>(address), 32), 0);
    // Address 8 lies in the first page, which is normally unmapped. The read has to answer false
    // rather than fault, since a crash report may ask about any address.
    EXPECT_FALSE(readCodeBytes(8, bytes));
    EXPECT_FALSE(findModuleSection(8, module, sizeof(module), section, offset));
}

TEST(CrashHandlerService, acceptsOneDumperAndNullClears) {
    struct Scribe : IFaultScribe {
        tresult queryInterface(const TUID&, void** obj) override {
            *obj = nullptr;
            return kNoInterface;
        }
        // The scribes are locals of the test, so the count is fixed and release deletes nothing.
        uint32 addRef() override { return 1; }
        uint32 release() override { return 1; }
        tresult writeDump(const FaultInfo*) override { return kResultOk; }
    } first, second;

    FUnknown* made = ClassFactory::instance()->createInstance(ICrashHandler::iid);
    ASSERT_NE(made, nullptr);
    auto* service = static_cast<ICrashHandler*>(made);
    EXPECT_EQ(service, FCrashHandler::getService());
    EXPECT_EQ(service->addRef(), 1u);
    EXPECT_EQ(service->release(), 1u);
    void* asked = nullptr;
    EXPECT_EQ(service->queryInterface(ICrashHandler::iid, &asked), kResultOk);
    EXPECT_EQ(asked, service);

    EXPECT_TRUE(service->setDumper(&first));
    // A second dumper is refused while the first is set; it is accepted only after null has
    // cleared the slot.
    EXPECT_FALSE(service->setDumper(&second));
    EXPECT_TRUE(service->setDumper(nullptr));
    EXPECT_TRUE(service->setDumper(&second));
    // Clears the slot before the scribes go out of scope, so the service is not left with a
    // pointer to a dead local.
    EXPECT_TRUE(service->setDumper(nullptr));
}

// Forked children: each installs the handler with its documents folder in a temporary folder,
// faults, and must die of the signal after appending its report.
namespace {

// An exception that leaves a noexcept function ends the process through std::terminate.
void runNoexcept(void (*fault)()) noexcept {
    fault();
}

// A test calls runChild with a fault and then readLog. The handler is constructed in the child
// only, and the log file is what carries the report back to the parent.
class CrashDeath : public testing::Test {
protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        // AddressSanitizer keeps the fault signals for itself unless told not to.
        const char* options = std::getenv("ASAN_OPTIONS");
        if (!options || !std::strstr(options, "handle_segv=0"))
            GTEST_SKIP() << "needs "
                            "ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:"
                            "handle_abort=0";
#endif
        ASSERT_TRUE(temp.ok());
        documents = temp.native;
        char8 self[4096];
        ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
        // A failed readlink returns -1, which becomes index 0 and leaves an empty string.
        self[n > 0 ? n : 0] = 0;
        const char* name = std::strrchr(self, '/');
        // The log is named after the executable without its folder, so "/x/bin/tests" gives
        // "tests.LOG". The forked child runs the same executable, so the parent can work out the
        // path by itself.
        logPath = documents + "/Tolvane/CrashDumps/" + (name ? name + 1 : self) + ".LOG";
    }
    // Runs fault in a child with the handler installed; answers the signal that ended it.
    int runChild(void (*fault)()) {
        pid_t pid = fork();
        if (pid == 0) {
            // Set in the child only, and before the handler is constructed, so that the log goes
            // to the temporary folder.
            setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
            // No core files from the test's own faults.
            signal(SIGABRT, SIG_DFL);
            // Never deleted: it has to be in place when the fault comes, and the child ends right
            // after.
            new FCrashHandler;
            FCrashHandler::setProgramName("Marrick Live");
            FCrashHandler::setVersion("2.0", "42");
            // Nothing may leave the child: an exception would reach the test runner's own catch.
            runNoexcept(fault);
            // Reached only if the fault returns. _exit skips the exit handlers and buffered output
            // copied from the parent, and runChild then answers -1, which no test accepts.
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
    }

    // Binary mode keeps the "\r\n" pairs that the tests look for. A log that was never written
    // gives an empty string, so the searches fail instead of the read.
    std::string readLog() {
        std::ifstream in(logPath, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Steps on by one character after a match, so overlapping matches count too: "aa" occurs twice
    // in "aaa".
    static int countOf(const std::string& text, const std::string& piece) {
        int n = 0;
        for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) n++;
        return n;
    }

    TempFolder temp{"crashlog"}; // the child's documents folder, removed with the log
    std::string documents;
    std::string logPath;
};

// The pointer itself is volatile, so the compiler must load it at run time and cannot reason that
// it is null; the volatile target keeps the store from being dropped.
volatile int* volatile nullPointer = nullptr;
volatile int zero = 0;

void segfault() {
    *nullPointer = 1;
}
void divideByZero() {
    // Both operands volatile: gcc turns 1 / x into a comparison that never traps.
    volatile int numerator = 1000;
    volatile int x = numerator / zero;
    (void)x;
}
void throwUncaught() {
    throw 42;
}
// Gives recurse an end that the compiler has to take into account, yet one out of reach: 2^30
// frames of at least 256 bytes would need 256 GiB of stack.
volatile int depthLimit = 1 << 30;
// The volatile array keeps every frame large, and adding pad[0] after the call keeps the recursion
// from being turned into a loop.
int recurse(int depth) {
    volatile char pad[256];
    pad[0] = char(depth);
    if (depth > depthLimit) return pad[0];
    return recurse(depth + 1) + pad[0];
}
void overflowStack() {
    recurse(0);
}
// The handler gives each FThread its alternate stack: without one a thread's overflow has
// nowhere to run the report and the process dies silently.
struct OverflowingThread : FThread {
    OverflowingThread() : FThread("overflow") {}
    uint32 run() override {
        overflowStack();
        return 0;
    }
};
// The fault happens on the other thread while this one waits, but the signal ends the whole
// process, so runChild still sees it.
void overflowStackOnAThread() {
    OverflowingThread thread;
    thread.start();
    thread.waitDone(-1);
}
// Raises one SIGTRAP and nothing else; the breakpoint test runs it.
void faultWhileReporting() {
    // The first fault's report runs; a fault raised inside it would end in the default action.
    std::raise(SIGTRAP);
}

} // namespace

TEST_F(CrashDeath, segfaultAppendsReportAndDies) {
    EXPECT_EQ(runChild(&segfault), SIGSEGV);
    std::string log = readLog();
    // rfind with position 0 can match only at the very start, so this checks that the log begins
    // with the report's blank line and rule.
    EXPECT_EQ(log.rfind("\r\n=====", 0), 0u);
    EXPECT_NE(log.find("Marrick Live 2.0 Build 42 - "), std::string::npos);
    EXPECT_NE(log.find("Exception code: C0000005 ACCESS_VIOLATION\r\n"), std::string::npos);
    EXPECT_NE(log.find("Timestamp is "), std::string::npos);
    EXPECT_NE(log.find("Bytes at CS:EIP:\r\n"), std::string::npos);
    struct stat info;
    ASSERT_EQ(stat((documents + "/Tolvane/CrashDumps").c_str(), &info), 0);
    // The mask strips the file type bits; the folder must be open to its owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// Both children write to the same log, as they share one fixture. The second must append: two
// opening rules, with the older report first.
TEST_F(CrashDeath, twoFaultsAppendTwoReports) {
    EXPECT_EQ(runChild(&segfault), SIGSEGV);
    EXPECT_EQ(runChild(&divideByZero), SIGFPE);
    std::string log = readLog();
    EXPECT_EQ(countOf(log, "\r\n===================================================================\r\n"), 2);
    EXPECT_NE(log.find("C0000005 ACCESS_VIOLATION"), std::string::npos);
    EXPECT_NE(log.find("C0000094 INT_DIVIDE_BY_ZERO"), std::string::npos);
    EXPECT_LT(log.find("C0000005"), log.find("C0000094"));
}

// The exception leaves runNoexcept, so std::terminate runs and aborts. The exception and the
// SIGABRT that follows are one event and must give one report, under the exception's code.
TEST_F(CrashDeath, uncaughtExceptionWritesOneReportAndAborts) {
    EXPECT_EQ(runChild(&throwUncaught), SIGABRT);
    std::string log = readLog();
    EXPECT_EQ(countOf(log, "Exception code: "), 1);
    EXPECT_NE(log.find("Exception code: E06D7363"), std::string::npos);
}

// Here no exception comes first, so the abort has a code of its own. That code has no name, hence
// the space right before the line end.
TEST_F(CrashDeath, abortIsReportedOnceAndStillAborts) {
    EXPECT_EQ(runChild(&std::abort), SIGABRT);
    std::string log = readLog();
    EXPECT_EQ(countOf(log, "Exception code: "), 1);
    EXPECT_NE(log.find("Exception code: 40000015 \r\n"), std::string::npos);
}

// The signal is SIGSEGV, as for the null write, so the report's code is what tells the two apart.
// The normal stack is used up at this point, leaving the handler no room there.
TEST_F(CrashDeath, stackOverflowIsReportedFromTheAlternateStack) {
    EXPECT_EQ(runChild(&overflowStack), SIGSEGV);
    EXPECT_NE(readLog().find("Exception code: C00000FD STACK_OVERFLOW"), std::string::npos);
}

TEST_F(CrashDeath, stackOverflowOnAProgramThreadIsReported) {
    EXPECT_EQ(runChild(&overflowStackOnAThread), SIGSEGV);
    EXPECT_NE(readLog().find("Exception code: C00000FD STACK_OVERFLOW"), std::string::npos);
}

TEST_F(CrashDeath, breakpointTrapIsReportedAndEndsTheProcess) {
    EXPECT_EQ(runChild(&faultWhileReporting), SIGTRAP);
    EXPECT_NE(readLog().find("Exception code: 80000003 BREAKPOINT"), std::string::npos);
}

TEST(CrashHandlerGuard, dispatchGuardCatchesExceptionsAndHonoursCancel) {
    // Static, so that the hook can use them without a capture. answer stays false, which stands
    // for Cancel.
    static int alerts = 0;
    static bool answer = false;
    FCrashHandler::setAlertHook([](const char16*) {
        alerts++;
        return answer;
    });
    auto throwing = [](void*) { throw std::runtime_error("boom"); };
    auto fine = [](void* flag) { *static_cast<bool*>(flag) = true; };
    bool ran = false;
    EXPECT_TRUE(FCrashHandler::guardedDispatch(fine, &ran));
    EXPECT_TRUE(ran);
    // Cancel once: later exceptions are swallowed without an alert.
    EXPECT_FALSE(FCrashHandler::guardedDispatch(throwing, nullptr));
    EXPECT_FALSE(FCrashHandler::guardedDispatch(throwing, nullptr));
    EXPECT_EQ(alerts, 1);
    // Takes out this test's hook, but not the effect of its Cancel, which lasts for the process.
    FCrashHandler::setAlertHook(nullptr);
}

// The alert is checked in a freshly started child: a Cancel answered by another test
// suppresses every later alert of the process.
TEST(CrashHandlerGuard, alertNamesTheProgramAndTheLogFile) {
    static std::u16string shown;
    // The comparison is made inside the child, where the hook fills shown. Only the exit code gets
    // back: 0 for the expected text, 1 after printing what was shown.
    auto child = [] {
        FCrashHandler::setAlertHook([](const char16* text) {
            shown = text;
            return true;
        });
        // Set before the dispatch, because the alert text contains the name.
        FCrashHandler::setProgramName("Marrick Live");
        FCrashHandler::guardedDispatch([](void*) { throw 1; }, nullptr);
        const std::u16string expected =
            u"A serious problem has occurred: Please try to save your project under another name and then "
            u"restart Marrick Live. If this problem persists please contact Tolvane Technical Support with a "
            u"description of what you do to create this problem, and the created file " +
            std::u16string(String(FCrashHandler::getCrashLogPath()).text16()) +
            u".\n\nClick 'OK' to be informed about further occurences of serious problems, or 'Cancel' to "
            u"suppress these warnings in case of cascading warnings!";
        if (shown != expected) {
            std::fprintf(stderr, "shown: %s\n", String(shown.c_str()).text8());
            std::_Exit(1);
        }
        std::_Exit(0);
    };
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // In this style the child starts the test program anew and runs only this test, whereas a
    // plain fork would inherit an earlier Cancel. The previous style is put back afterwards for
    // later tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(child(), testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}
