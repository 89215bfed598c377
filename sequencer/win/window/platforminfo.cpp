#include "sequencer/win/window/platforminfo.h"

#include "sequencer/base/strings/codepage.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/frect.h"
#include "sequencer/ui/graphics/backend/iscreencapture.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/win/events/modality.h"
#include "sequencer/win/plat/plattypes.h"

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int32 kFramedStyle = 0x80;

void setUtf8(String& out, const char* text) {
    std::u16string wide;
    utf8ToUtf16(text, wide);
    out = wide.c_str();
}

// strerror_r comes in two forms; both are handled so that either C library builds.
[[maybe_unused]] const char* errorText(int result, const char* buffer) {
    return result == 0 ? buffer : nullptr;
}
[[maybe_unused]] const char* errorText(const char* result, const char*) {
    return result;
}

} // namespace

PlatformInfo::PlatformInfo() = default;

PlatformInfo::PlatformInfo(const Seam& seam) : seam(seam) {}

tresult PlatformInfo::queryInterface(const TUID& id, void** obj) {
    if (id == IPlatformInfo::iid) {
        addRef();
        *obj = static_cast<IPlatformInfo*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(id, obj);
}

void PlatformInfo::refreshMonitors() {
    std::vector<plat::MonitorInfo> now = seam.monitors();
    // Without monitors of its own the machine is one screen of the screen's size; without a
    // screen either (no display) it has no monitor, and nothing is placed by monitors.
    if (now.empty()) {
        plat::MonitorInfo screen;
        screen.monitor = {0, 0, seam.metric(plat::SM_CXSCREEN), seam.metric(plat::SM_CYSCREEN)};
        screen.work = screen.monitor;
        screen.primary = true;
        if (!screen.monitor.empty()) now.push_back(screen);
    }
    // The list is taken anew every time, not only when the count changes: it holds the
    // monitors' rectangles themselves, so a monitor moved or resized with the count unchanged
    // must not keep answering its old place. Indices still follow the seam's order.
    monitorList = std::move(now);
}

int32 PlatformInfo::getMonitorCount() {
    refreshMonitors();
    return static_cast<int32>(monitorList.size());
}

int32 PlatformInfo::getPrimaryMonitor() {
    refreshMonitors();
    if (monitorList.size() <= 1) return 0;
    for (size_t i = 0; i < monitorList.size(); ++i)
        if (monitorList[i].primary) return static_cast<int32>(i);
    return 0;
}

bool PlatformInfo::getMonitorRect(int32 index, bool workArea, FRect& out) {
    refreshMonitors();
    if (index < 0 || index >= static_cast<int32>(monitorList.size())) return false;
    const plat::Rect& r = workArea ? monitorList[size_t(index)].work : monitorList[size_t(index)].monitor;
    out = FRect(r.left, r.top, r.right, r.bottom);
    return true;
}

double PlatformInfo::getMonitorRefreshRate(int32 index) {
    refreshMonitors();
    if (index < 0 || index >= static_cast<int32>(monitorList.size())) return 0;
    return monitorList[size_t(index)].refreshHz;
}

bool PlatformInfo::getScreenRect(FRect& out) {
    refreshMonitors();
    if (monitorList.empty()) {
        out = FRect();
        return true;
    }
    if (monitorList.size() == 1) {
        const plat::Rect& r = monitorList[0].monitor;
        out = FRect(0, 0, r.width(), r.height());
        return true;
    }
    // The virtual screen: every monitor's rectangle.
    plat::Rect all = monitorList[0].monitor;
    for (const plat::MonitorInfo& m : monitorList) {
        all.left = std::min(all.left, m.monitor.left);
        all.top = std::min(all.top, m.monitor.top);
        all.right = std::max(all.right, m.monitor.right);
        all.bottom = std::max(all.bottom, m.monitor.bottom);
    }
    out = FRect(all.left, all.top, all.right, all.bottom);
    return true;
}

bool PlatformInfo::getDesktopRect(FRect& out) {
    // Top-level windows are separate windows: they may use the whole screen.
    return getScreenRect(out);
}

bool PlatformInfo::getFrameSize(int32 windowType, int32 styleFlags, FRect& out) {
    if (!(styleFlags & kFramedStyle) || windowType < 0 || windowType > 3) return false;
    const bool thick = windowType == 0 || windowType == 2;
    const int32 horizontal = seam.metric(thick ? plat::SM_CXEDGE : plat::SM_CXBORDER);
    const int32 vertical = seam.metric(thick ? plat::SM_CYEDGE : plat::SM_CYBORDER);
    const int32 side = seam.metric(plat::SM_CXFRAME) + horizontal;
    const int32 bottom = seam.metric(plat::SM_CYFRAME) + vertical;
    out = FRect(side, bottom + seam.metric(plat::SM_CYCAPTION), side, bottom);
    return true;
}

int32 PlatformInfo::getColorDepth(int32 monitorIndex) {
    // Every X visual the program draws on holds 8 bits per channel; the screen's own depth is 24.
    return monitorIndex >= 0 ? 32 : 24;
}

bool PlatformInfo::getUserName(String& out) {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buffer(size > 0 ? static_cast<size_t>(size) : 16384, '\0');
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
        return false;
    // Names are kept to the 256 characters the caller's buffer would have held.
    std::string name(found->pw_name);
    if (name.empty() || name.size() > 256) return false;
    setUtf8(out, name.c_str());
    return true;
}

bool PlatformInfo::getComputerName(String& out) {
    char name[257] = {};
    if (gethostname(name, sizeof(name) - 1) != 0 || !name[0]) return false;
    setUtf8(out, name);
    return true;
}

bool PlatformInfo::getPlatformName(String& out) {
    out = u"Linux64";
    return true;
}

bool PlatformInfo::getOSName(String& out) {
    // No Windows version: the name has no suffix.
    out = u"Linux";
    return true;
}

void PlatformInfo::parseRelease(const char8* release, int32& major, int32& minor, int32& build) {
    major = minor = build = 0;
    if (!release) return;
    int32* parts[3] = {&major, &minor, &build};
    const char8* p = release;
    for (int32* part : parts) {
        if (*p < '0' || *p > '9') return;
        int64 value = 0;
        while (*p >= '0' && *p <= '9') {
            value = std::min<int64>(value * 10 + (*p - '0'), 0x7FFFFFFF);
            ++p;
        }
        *part = static_cast<int32>(value);
        if (*p != '.') return;
        ++p;
    }
}

bool PlatformInfo::getOSVersion(int32& major, int32& minor, int32& build) {
    utsname names{};
    if (uname(&names) != 0) {
        major = minor = build = 0;
        return true;
    }
    parseRelease(names.release, major, minor, build);
    return true;
}

void PlatformInfo::showLastError() {
    const int error = errno;
    char buffer[512] = {};
    const char* text = errorText(strerror_r(error, buffer, sizeof(buffer)), buffer);
    if (!text || !*text) return;
    String message;
    setUtf8(message, text);
    plat::HWnd saved = 0;
    plat::HWnd owner = 0;
    beginModalSection(saved, owner);
    // The alert's caption is the program's own; this one would read "Error".
    UAlertController::alert(message.text16(), UAlertController::kWarning, nullptr);
    endModalSection(saved);
}

tresult PlatformInfo::captureScreen(FUnknown* target, const FRect& rect) {
    if (!target || rect.isEmpty()) return 0;
    IScreenCapture* capture = nullptr;
    if (target->queryInterface(IScreenCapture::iid, reinterpret_cast<void**>(&capture)) != kResultOk ||
        !capture)
        return 0;
    tresult result = capture->capture(rect.left, rect.top, rect.getWidth(), rect.getHeight());
    if (result == 0) {
        const std::vector<uint32> pixels = seam.captureScreen({rect.left, rect.top, rect.right, rect.bottom});
        if (!pixels.empty()) result = capture->takePixels(pixels.data(), rect.getWidth(), rect.getHeight());
    }
    capture->release();
    return result;
}
