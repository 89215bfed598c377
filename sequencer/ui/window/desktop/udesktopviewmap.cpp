/*
 * Turns the named, visible views of a desktop's windows into lines of text and keeps a file in
 * step with them. updateFromEnvironment finds the path and calls update, which builds the text
 * through describe and passes it to writeWhole only if text or path differ from the last
 * successful write. That remembered pair is shared by all callers and has no lock.
 */
#include "sequencer/ui/window/desktop/udesktopviewmap.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The text last written, per path: the map is written only when it changed.
std::string& lastWritten() {
    static std::string text;
    return text;
}
std::string& lastPath() {
    static std::string path;
    return path;
}

void describeView(const UView& view, std::string& out) {
    // A hidden view leaves out its whole subtree, whereas a view without a name only lacks its own
    // line and its children are still visited.
    if (!view.isVisible()) return;
    if (!view.getName().isEmpty()) {
        UPoint origin(0, 0);
        view.frameToScreen(origin);
        const FRect& frame = view.getFrameRect().rect;
        // Room enough: four 32-bit numbers of up to 11 characters, four tabs, the line feed and
        // the terminator need 50 bytes.
        char numbers[96];
        std::snprintf(numbers, sizeof numbers, "\t%d\t%d\t%d\t%d\n", static_cast<int>(origin.x),
                      static_cast<int>(origin.y), static_cast<int>(frame.getWidth()),
                      static_cast<int>(frame.getHeight()));
        std::string name = view.getName().text8();
        // A name is one field of one line.
        for (char& c : name)
            if (c == '\t' || c == '\n' || c == '\r') c = ' ';
        out += name;
        out += '\t';
        out += view.getClassName();
        out += numbers;
    }
    for (UView* child = view.getFirstSubView(); child; child = view.getNextSubView(child))
        describeView(*child, out);
}

bool writeWhole(const std::string& path, const std::string& text) {
    const std::string pending = path + ".new";
    FILE* file = std::fopen(pending.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Buffered data may reach the disk only on closing, so a failed fclose counts as a failed
    // write.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || std::rename(pending.c_str(), path.c_str()) != 0) {
        std::remove(pending.c_str());
        return false;
    }
    return true;
}

} // namespace

namespace UDesktopViewMap {

std::string describe(const UDesktop& desktop) {
    std::string out;
    for (int32 i = 0; i < desktop.getWindowCount(); ++i)
        if (UWindow* window = desktop.getWindowAt(i)) describeView(*window, out);
    return out;
}

bool update(const UDesktop& desktop, const char* path) {
    if (!path || !*path) return false;
    const std::string text = describe(desktop);
    if (lastPath() == path && lastWritten() == text) return true;
    if (!writeWhole(path, text)) return false;
    // Remembered only after success, so a failed write is tried again on the next call.
    lastPath() = path;
    lastWritten() = text;
    return true;
}

void updateFromEnvironment(const UDesktop& desktop) {
    const char* path = std::getenv(kPathVariable);
    if (path && *path) update(desktop, path);
}

} // namespace UDesktopViewMap
