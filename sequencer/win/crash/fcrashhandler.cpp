/*
 * Catches fatal signals and uncaught C++ exceptions, reports each one, and hands it on to whatever
 * handled it before. Signals enter through onFault, uncaught exceptions through onTerminate, and
 * exceptions out of a guarded call through guardedDispatch; each fills a FaultInfo, which goes to
 * the registered dumper or, through reportFault, to the text log. The paths, names and clock
 * offset a report needs sit ready in one process-wide State, because the signal path may not
 * allocate or lock. The FCrashHandler constructor therefore fills State and gives the thread its
 * alternate stack before it installs any handler, and the destructor puts the earlier handlers
 * back.
 */
#include "sequencer/win/crash/fcrashhandler.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/base/threads/fthread.h"
#include "sequencer/win/crash/crashreport.h"
#include "sequencer/win/plat/commandline.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <ucontext.h>
#include <unistd.h>

namespace {

// The two %s take the program name and then the log path, in the order guardedDispatch passes
// them; a translation has to keep both.
FTranslatedString kCrashMessage = {
    WideLiteralCache::instance()->wideString("A serious problem has occurred: Please try to save your "
                                             "project under another name and then restart %s. If "
                                             "this problem persists please contact Tolvane Technical Support "
                                             "with a description of what you do to create "
                                             "this problem, and the created file %s."),
    nullptr};
FTranslatedString kCrashMessageOptions = {
    WideLiteralCache::instance()->wideString(
        "Click 'OK' to be informed about further occurences of serious problems, "
        "or 'Cancel' to suppress these warnings in case of cascading warnings!"),
    nullptr};

// Used where no signal exists to translate: by onTerminate and guardedDispatch.
constexpr uint32 kCodeCppException = 0xE06D7363;
constexpr uint32 kCodeAbort = 0x40000015;
constexpr int32 kPathCapacity = 4096;
constexpr int32 kTextCapacity = 256;
// The whole report is gathered on this stack, and reportFault alone takes a 4096-byte path buffer
// from it. prepareThread maps and unmaps with the same size.
constexpr size_t kAltStackSize = 64 * 1024;
// The position of a signal here is also its index in State::previous, so the installation, onFault
// and the destructor must all walk this one table.
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGABRT};
constexpr int32 kSignalCount = int32(sizeof(kSignals) / sizeof(kSignals[0]));

// Process-wide state: written at installation and by the setters during start-up, read by the
// fault path, which may not allocate or lock.
struct State {
    FCrashHandler* installed = nullptr;
    struct sigaction previous[kSignalCount];
    std::terminate_handler previousTerminate = nullptr;
    char8 programPath[kPathCapacity] = {};
    // Empty when the program path is unknown or the joined path would not fit; openLog takes an
    // empty path as no log.
    char8 logBesideProgram[kPathCapacity] = {};
    char8 crashFolder[kPathCapacity] = {};
    char8 logInFolder[kPathCapacity] = {};
    char8 programName[kTextCapacity] = {};
    // Stays in the reports until setVersion replaces it.
    char8 versionText[kTextCapacity] = "Uninitialized";
    char8 buildText[kTextCapacity] = {};
    uint32 timestamp = 0;
    char8 timestampText[64] = {};
    // Seconds to add to UTC for local time, taken at installation (a daylight-saving change
    // while the program runs shifts the report's clock by an hour).
    int64 utcOffset = 0;
    // Atomic because a fault on one thread may read it while setDumper changes it on another, and
    // the fault path cannot take a lock.
    std::atomic<IFaultScribe*> dumper{nullptr};
    std::atomic<bool> crashed{false};
    // Once true, guardedDispatch neither alerts nor writes a text report; onFault and onTerminate
    // do not consult it.
    std::atomic<bool> suppressMessages{false};
    std::atomic<FCrashHandler::AlertHook> alertHook{nullptr};
    // The report is formatted here; a second thread faulting meanwhile may interleave, as the
    // log accepts.
    char8 report[8192];
};

// The FCrashHandler constructor calls this before it installs a handler, so the instance is
// already built when a signal arrives.
State& state() {
    static State instance;
    return instance;
}

// Never cleared once set, so onFault and onTerminate together report at most one failure per
// thread. The initial-exec model reaches the variable without a call that might allocate thread
// storage inside the signal handler.
thread_local bool tInHandler __attribute__((tls_model("initial-exec"))) = false;

// Null counts as empty text. A text that is too long is cut to leave room for the terminator: 300
// characters into 256 bytes keep 255. The capacity must be at least 1.
void copyText(char8* out, int32 capacity, const char8* text) {
    if (!text) text = "";
    size_t length = std::min(std::strlen(text), size_t(capacity - 1));
    std::memcpy(out, text, length);
    out[length] = 0;
}

// out = a + b + c, or empty when the whole does not fit.
void joinText(char8* out, int32 capacity, const char8* a, const char8* b, const char8* c) {
    size_t la = std::strlen(a), lb = std::strlen(b), lc = std::strlen(c);
    // The comparison counts the terminator: with a capacity of 4096, 4095 characters fit and 4096
    // do not. The result is emptied rather than cut, since a cut path would name another file.
    if (la + lb + lc >= size_t(capacity)) {
        out[0] = 0;
        return;
    }
    std::memcpy(out, a, la);
    std::memcpy(out + la, b, lb);
    std::memcpy(out + la + lb, c, lc);
    out[la + lb + lc] = 0;
}

const char8* fileNameOf(const char8* path) {
    const char8* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

bool folderExists(const char8* path) {
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// mkdir of every missing level, each private to the user.
void makeFolders(const char8* path) {
    char8 partial[kPathCapacity];
    copyText(partial, kPathCapacity, path);
    // Starts behind the first character so that a leading slash does not yield an empty path. For
    // "/home/u/Documents" the loop makes "/home" and "/home/u".
    for (char8* p = partial + 1; *p; p++) {
        if (*p != '/') continue;
        *p = 0;
        // The result is ignored because existing levels fail here as a matter of course; whether
        // the folder is really there is tested later by folderExists.
        mkdir(partial, 0700);
        *p = '/';
    }
    // The last level has no slash after it, so the loop has not made it.
    mkdir(partial, 0700);
}

// Answers 0 without a context or on another processor; onFault then falls back to the address in
// the signal information.
uint64 instructionAddress(const void* context) {
    if (!context) return 0;
    const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return uint64(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return uint64(uc->uc_mcontext.pc);
#else
    (void)uc;
    return 0;
#endif
}

uint64 stackPointer(const void* context) {
    if (!context) return 0;
    const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return uint64(uc->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
    return uint64(uc->uc_mcontext.sp);
#else
    (void)uc;
    return 0;
#endif
}

uint32 codeOfSignal(int sig, const siginfo_t* info, const void* context) {
    int code = info ? info->si_code : 0;
    switch (sig) {
    case SIGSEGV: {
        // An access right below the stack pointer is a run into the stack's guard.
        uint64 address = info ? uint64(reinterpret_cast<uintptr_t>(info->si_addr)) : 0;
        uint64 sp = stackPointer(context);
        // The window runs from 64 KiB below the stack pointer to 4 KiB above it. A push that
        // faults at sp - 8 lies inside; a null pointer access has address 0, far below any usual
        // sp, and gets the plain access code.
        if (sp && address + 65536 >= sp && address <= sp + 4096) return 0xC00000FD;
        return 0xC0000005;
    }
    case SIGBUS:
        return code == BUS_ADRALN ? 0x80000002 : 0xC0000006;
    case SIGILL:
        return 0xC000001D;
    case SIGFPE:
        switch (code) {
        case FPE_INTDIV:
            return 0xC0000094;
        case FPE_INTOVF:
            return 0xC0000095;
        case FPE_FLTDIV:
            return 0xC000008E;
        case FPE_FLTOVF:
            return 0xC0000091;
        case FPE_FLTUND:
            return 0xC0000093;
        case FPE_FLTRES:
            return 0xC000008F;
        default:
            // Also taken when there is no signal information, as code is then 0.
            return 0xC0000090;
        }
    case SIGTRAP:
        return 0x80000003;
    // Of the signals in kSignals only SIGABRT gets here.
    default:
        return kCodeAbort;
    }
}

// Opens the log for appending: write-through, private to the user; -1 when it cannot.
int openLog() {
    State& s = state();
    // The folder is tested at each fault, not just at installation, so that a folder removed
    // meanwhile sends the report beside the program.
    const char8* path = *s.logInFolder && folderExists(s.crashFolder) ? s.logInFolder : s.logBesideProgram;
    if (!*path) return -1;
    return open(path, O_WRONLY | O_CREAT | O_APPEND | O_SYNC | O_CLOEXEC, 0600);
}

// Goes on after a partial write and repeats an interrupted one. Any other failure drops the rest,
// as nothing can be done about it inside a fault.
void writeAll(int fd, const char8* data, int32 length) {
    while (length > 0) {
        ssize_t n = write(fd, data, size_t(length));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        data += n;
        length -= int32(n);
    }
}

// The top-level step: the dumper when one is registered, else one report appended to the log.
void reportFault(const FaultInfo& fault) {
    State& s = state();
    if (IFaultScribe* dumper = s.dumper.load()) {
        dumper->writeDump(&fault);
        return;
    }
    // Set before the log is opened, so crashOccurred answers true even when no log can be written.
    s.crashed = true;
    int fd = openLog();
    if (fd < 0) return;

    CrashReportInput in;
    in.programName = s.programName;
    in.versionText = s.versionText;
    in.buildText = s.buildText;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // Adding the stored offset avoids localtime_r, which may take a lock. With an offset of 3600,
    // a fault at 23:30 UTC is logged as 00:30 of the next day.
    splitCivilTime(int64(now.tv_sec) + s.utcOffset, in.day, in.month, in.year, in.hour, in.minute);
    in.timestamp = s.timestamp;
    in.timestampText = s.timestampText;
    in.programPath = s.programPath;
    in.code = fault.code;
    in.faultAddress = fault.address;
    char8 module[kPathCapacity];
    // The result of the search below is not checked; when it writes nothing, this empty name and
    // the section 0 from CrashReportInput mark the module as unknown.
    module[0] = 0;
    findModuleSection(fault.address, module, kPathCapacity, in.section, in.sectionOffset);
    in.moduleName = module;
    in.bytesReadable = fault.address && readCodeBytes(fault.address, in.bytes);
    int32 length = formatCrashReport(in, s.report, int32(sizeof(s.report)));
    writeAll(fd, s.report, length);
    close(fd);
}

int indexOfSignal(int sig) {
    for (int32 i = 0; i < kSignalCount; i++)
        if (kSignals[i] == sig) return i;
    return -1;
}

void onFault(int sig, siginfo_t* info, void* context) {
    // The interrupted code may be about to read errno, which matters when an earlier handler lets
    // the thread go on.
    int saved = errno;
    int index = indexOfSignal(sig);
    bool nested = tInHandler;
    if (!nested && index >= 0) {
        tInHandler = true;
        FaultInfo fault;
        fault.code = codeOfSignal(sig, info, context);
        fault.address = instructionAddress(context);
        if (!fault.address && info) fault.address = uint64(reinterpret_cast<uintptr_t>(info->si_addr));
        fault.signal = sig;
        fault.signalInfo = info;
        fault.context = context;
        reportFault(fault);
    }
    // Hand the signal to whoever handled it before us (the default ends the process). A fault
    // of the hardware comes back by itself when the instruction runs again; a sent signal, and
    // a trap whose instruction is already behind us, are raised once more, as is a fault while
    // the report was being written.
    if (index >= 0)
        sigaction(sig, &state().previous[index], nullptr);
    else
        signal(sig, SIG_DFL);
    // A null access has a positive si_code, so returning runs the instruction again under the
    // restored handler. An abort or kill has a code of 0 or less and would not recur, so it is
    // raised. The signal is blocked while this handler runs, so the raised one arrives after it
    // returns.
    if (!info || info->si_code <= 0 || sig == SIGTRAP || nested) raise(sig);
    errno = saved;
}

void onTerminate() {
    State& s = state();
    if (!tInHandler) {
        tInHandler = true;
        FaultInfo fault;
        fault.code = kCodeCppException;
        // No register context exists here, so this is the place that called the terminate handler,
        // not the throw.
        fault.address = uint64(reinterpret_cast<uintptr_t>(__builtin_return_address(0)));
        reportFault(fault);
        // The abort that follows is this same failure: it must not write a second report.
        int index = indexOfSignal(SIGABRT);
        sigaction(SIGABRT, &s.previous[index], nullptr);
    }
    if (s.previousTerminate) s.previousTerminate();
    // Reached when there was no earlier terminate handler or when it returned, since a terminate
    // handler must not return.
    std::abort();
}

// Does the work that is not allowed in a signal handler (environment, formatting, time zone), so
// it has to run before the handlers are installed.
void readIdentity() {
    State& s = state();
    // readlink writes no terminator, hence the byte held back and the zero set from its result; a
    // failure leaves the path empty.
    ssize_t n = readlink("/proc/self/exe", s.programPath, kPathCapacity - 1);
    s.programPath[n > 0 ? n : 0] = 0;
    // A Linux program has no extension to replace, so ".LOG" is appended to its name.
    if (*s.programPath) joinText(s.logBesideProgram, kPathCapacity, s.programPath, ".LOG", "");
    char8 folder[kPathCapacity];
    if (FCrashHandler::crashDumpFolder(folder, kPathCapacity)) {
        makeFolders(folder);
        char8 name[kPathCapacity];
        joinText(name, kPathCapacity, fileNameOf(s.programPath), ".LOG", "");
        joinText(s.logInFolder, kPathCapacity, folder, "/", name);
        // Kept apart from the log path because folderExists needs the folder alone.
        copyText(s.crashFolder, kPathCapacity, folder);
    }
    // The program file's modification time is when it was linked: the build time.
    struct stat info;
    s.timestamp = 0;
    s.timestampText[0] = 0;
    if (*s.programPath && stat(s.programPath, &info) == 0) {
        s.timestamp = uint32(info.st_mtime);
        time_t t = info.st_mtime;
        if (ctime_r(&t, s.timestampText)) {
            size_t length = std::strlen(s.timestampText);
            // ctime_r ends its text with a newline, which the report must not contain.
            if (length) s.timestampText[length - 1] = 0;
        } else {
            s.timestampText[0] = 0;
        }
    }
    time_t now = time(nullptr);
    struct tm local;
    // If the conversion fails the offset stays 0 and reports carry UTC.
    if (localtime_r(&now, &local)) s.utcOffset = local.tm_gmtoff;
}

class CrashHandlerService : public FObject, public ICrashHandler {
public:
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid == ICrashHandler::iid) {
            *obj = static_cast<ICrashHandler*>(this);
            return kResultOk;
        }
        return FObject::queryInterface(iid, obj);
    }
    // The one instance lives until the process ends, so references are not counted, and
    // queryInterface can hand out the pointer without adding one.
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }

    bool setDumper(IFaultScribe* dumper) override {
        State& s = state();
        if (!dumper) {
            s.dumper = nullptr;
            return true;
        }
        IFaultScribe* expected = nullptr;
        // Succeeds only from null: of two modules registering at once one wins, and registering
        // the same dumper twice answers false.
        return s.dumper.compare_exchange_strong(expected, dumper);
    }

    static FUnknown* create() { return static_cast<ICrashHandler*>(&instance()); }
    static CrashHandlerService& instance() {
        // With no destructor to run at exit, a module that is torn down late can still remove its
        // dumper.
        static CrashHandlerService* service = new CrashHandlerService; // never deleted
        return *service;
    }
};

MetaClass crashHandlerClass(nullptr, &CrashHandlerService::create, &ICrashHandler::iid, nullptr, 0);

// Always answers OK, so warnings are never suppressed while no alert hook is set.
bool defaultAlert(const char16* text) {
    String message(text);
    std::fprintf(stderr, "%s\n", message.text8());
    return true;
}

} // namespace

FCrashHandler::FCrashHandler() {
    State& s = state();
    // A second object made while one is installed changes nothing, and its destructor does nothing
    // either, because installed is not that object.
    if (s.installed) return;
    s.installed = this;
    readIdentity();
    prepareThread();
    // Every FThread started from now on gets its own alternate stack before its body runs.
    setThreadStartHook(&FCrashHandler::prepareThread);
    for (int32 i = 0; i < kSignalCount; i++) {
        struct sigaction action;
        std::memset(&action, 0, sizeof(action));
        action.sa_sigaction = &onFault;
        // SA_ONSTACK is what makes a stack overflow reportable: the handler could not run on the
        // exhausted stack. The mask stays empty, so a different signal raised while reporting
        // still enters onFault, which sees it as nested.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        sigaction(kSignals[i], &action, &s.previous[i]);
    }
    s.previousTerminate = std::set_terminate(&onTerminate);
}

FCrashHandler::~FCrashHandler() {
    State& s = state();
    if (s.installed != this) return;
    s.installed = nullptr;
    setThreadStartHook(nullptr);
    for (int32 i = 0; i < kSignalCount; i++) sigaction(kSignals[i], &s.previous[i], nullptr);
    std::set_terminate(s.previousTerminate);
    s.previousTerminate = nullptr;
}

void FCrashHandler::uninstall() {
    delete state().installed;
}

bool FCrashHandler::isInstalled() {
    return state().installed != nullptr;
}

void FCrashHandler::prepareThread() {
    static thread_local struct AltStack {
        void* memory = nullptr;
        // Runs when the thread ends. The stack is disabled before its memory is unmapped, so that
        // no signal is delivered onto a freed mapping.
        ~AltStack() {
            if (!memory) return;
            stack_t off{};
            off.ss_flags = SS_DISABLE;
            sigaltstack(&off, nullptr);
            munmap(memory, kAltStackSize);
        }
    } altStack;
    if (altStack.memory) return;
    void* memory = mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return;
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = kAltStackSize;
    if (sigaltstack(&stack, nullptr) != 0) {
        munmap(memory, kAltStackSize);
        return;
    }
    // Recorded only after success, so a failed attempt leaves nothing behind and a later call
    // tries again.
    altStack.memory = memory;
}

void FCrashHandler::setProgramName(const char8* name) {
    copyText(state().programName, kTextCapacity, name);
}

void FCrashHandler::setVersion(const char8* version, const char8* build) {
    copyText(state().versionText, kTextCapacity, version);
    copyText(state().buildText, kTextCapacity, build);
}

bool FCrashHandler::crashOccurred() {
    return state().crashed;
}

bool FCrashHandler::crashDumpFolder(char8* out, int32 capacity) {
    if (!out || capacity <= 0) return false;
    const char8* documents = std::getenv("XDG_DOCUMENTS_DIR");
    int written;
    // Only an absolute path is accepted; an unset or relative value falls through to HOME.
    if (documents && *documents == '/') {
        written = std::snprintf(out, size_t(capacity), "%s/Tolvane/CrashDumps", documents);
    } else {
        const char8* home = std::getenv("HOME");
        if (!home || *home != '/') return false;
        written = std::snprintf(out, size_t(capacity), "%s/Documents/Tolvane/CrashDumps", home);
    }
    // snprintf answers the length the full text needs, so a value at or above the capacity means
    // the path was cut and is refused.
    return written > 0 && written < capacity;
}

// Points into State, so the caller must not free it. The answer may differ between calls as the
// folder comes or goes, and is empty when neither path is known.
const char8* FCrashHandler::getCrashLogPath() {
    State& s = state();
    return *s.logInFolder && folderExists(s.crashFolder) ? s.logInFolder : s.logBesideProgram;
}

bool FCrashHandler::guardedDispatch(void (*function)(void*), void* context) {
    try {
        function(context);
        return true;
    } catch (...) {
    }
    State& s = state();
    FaultInfo fault;
    fault.code = kCodeCppException;
    // Once caught, the exception no longer tells where it was thrown, so the called function
    // stands for the place.
    fault.address = uint64(reinterpret_cast<uintptr_t>(function));
    // A registered dumper is called once: the log step below would call it again.
    if (IFaultScribe* dumper = s.dumper.load()) {
        dumper->writeDump(&fault);
    } else if (!s.suppressMessages) {
        reportFault(fault);
    }
    // After an earlier Cancel the caller still gets false, but no alert is built.
    if (s.suppressMessages) return false;

    String text;
    text.printf(FTranslatedString::get(kCrashMessage), String(s.programName).text16(),
                plat::utf16FromUtf8(getCrashLogPath()).c_str());
    text.append(u"\n\n");
    text.append(FTranslatedString::get(kCrashMessageOptions));
    AlertHook hook = s.alertHook.load();
    // Cancel holds for the rest of the process, as nothing sets the flag back.
    if (!(hook ? hook : &defaultAlert)(text.text16())) s.suppressMessages = true;
    return false;
}

void FCrashHandler::setAlertHook(AlertHook hook) {
    state().alertHook = hook;
}

ICrashHandler* FCrashHandler::getService() {
    return &CrashHandlerService::instance();
}
