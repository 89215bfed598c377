/*
 * Carries the arrangement of the windows from one run to the next through the file that
 * SPINE_LAYOUT_FILE names. start restores the layout from it or, when the file can't be read,
 * opens two tool windows; save has the window manager capture the layout and writes it out. Two
 * factories, made in start and released in save, tie the stored states to windows: one rebuilds
 * tool windows from their titles, the other hands back the main window. save does nothing unless
 * start has made them.
 */
#include "tests/win/spineapp/spinelayouts.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/archives/frootarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/window/application/uwindowfactory.h"
#include "sequencer/ui/window/application/uwindowlayout.h"
#include "sequencer/ui/window/application/uwindowmanager.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/urect.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace spinelayouts {
namespace {

// Shared by readLayout and save: a file written under one root name can't be found under another.
constexpr const char8* kLayoutsRoot = "WindowLayouts";
constexpr const char8* kTitleKey = "Title";

const char* layoutFile() {
    const char* path = std::getenv("SPINE_LAYOUT_FILE");
    return path && *path ? path : nullptr;
}

std::string titleOf(UWindow* window) {
    String title = window->getName();
    return title.isEmpty() ? std::string() : std::string(title.text8());
}

// A tool window of the program: a sizable panel that can be minimised.
class SpineToolWindow : public UPanel {
public:
    SpineToolWindow(const FRect& frame, const char16* title)
        : UPanel(URect(frame), kSizable | kMinimizeBox | kTitle | kFrame, title) {}
};

// The tool windows: disposable, made anew from the title their state keeps.
class ToolFactory : public UWindowFactory {
public:
    // withEmptyFirstState spells out the same ID, so the two must change together.
    const char8* getFactoryID() override { return "SpineTool"; }
    bool isFactoryOf(UWindow* window) override { return dynamic_cast<SpineToolWindow*>(window) != nullptr; }
    bool isDisposable(UWindow*, FObject*) override { return true; }
    UWindow* openWindow(FAttributes& state, FObject* context) override {
        // createWindow gets no state, so the title reaches it through this member. Clearing it
        // first keeps the title of an earlier state from being used for one that has none.
        title = String();
        state.getString(kTitleKey, title);
        return UWindowFactory::openWindow(state, context);
    }
    UWindow* createWindow(FObject*) override {
        // A state without a title opens nothing; withEmptyFirstState relies on this.
        if (title.isEmpty()) return nullptr;
        return new SpineToolWindow(FRect(0, 0, 200, 120), title.text16());
    }
    bool storeWindowState(UWindow* window, FAttributes& state, FObject* context) override {
        state.setString(kTitleKey, window->getName());
        return UWindowFactory::storeWindowState(window, state, context);
    }

private:
    String title;
};

// The main window: never disposable; a restore finds the one that is open.
class MainFactory : public UWindowFactory {
public:
    explicit MainFactory(UWindow* window) : window(window) {}
    const char8* getFactoryID() override { return "SpineMain"; }
    // Compared by address, so another window of the same class is not taken for the main one.
    bool isFactoryOf(UWindow* candidate) override { return candidate == window; }
    bool isDisposable(UWindow*, FObject*) override { return false; }
    UWindow* createWindow(FObject*) override { return window; }

private:
    // Held without taking a reference, so the window must outlive its use here; save lets go of
    // the factory before the main window closes.
    UWindow* window;
};

// Both are null except between start and save, and save takes a null tools as nothing to do.
ToolFactory* tools = nullptr;
MainFactory* mainFactory = nullptr;

void reportTools(const Report& report) {
    UDesktop* desktop = UDesktop::instance();
    for (int32 i = 0; desktop && i < desktop->getWindowCount(); ++i) {
        UWindow* window = desktop->getWindowAt(i);
        if (!dynamic_cast<SpineToolWindow*>(window)) continue;
        UPoint position, size;
        window->getPosition(position);
        window->getSize(size);
        report("tool " + titleOf(window) + " " + std::to_string(position.x) + " " +
               std::to_string(position.y) + " " + std::to_string(size.x) + " " + std::to_string(size.y) +
               " " + (window->isMinimized() ? "1" : "0"));
    }
}

// The layout file's layout (one reference), or null.
CmObject* readLayout(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    FMemoryStream stream;
    stream.writeRaw(bytes.data(), static_cast<int64>(bytes.size()));
    // Writing leaves the position at the end, so reading has to go back to the start first.
    stream.rewind();
    return FRootArchive::readRootFrom(&stream, kLayoutsRoot, "UWindowLayout");
}

// With SPINE_FIRST_STATE_EMPTY: the same layout behind a first state that opens no window.
UWindowLayout* withEmptyFirstState(UWindowLayout* layout) {
    // Takes over the caller's reference to the layout and returns a new layout with one reference
    // in its place. The states are copied, so the old layout can go at the end.
    auto* shifted = new UWindowLayout;
    shifted->addState(new UWindowState("SpineTool", new FAttributes));
    for (int32 i = 0; i < layout->countStates(); ++i)
        shifted->addState(new UWindowState(*layout->getState(i)));
    // The entries are indexes into the states, and the state put in front moves each up by one: an
    // order of 1, 0 becomes 2, 1. The empty state gets no entry.
    for (int32 entry : layout->getZOrder()) shifted->addZOrder(entry + 1);
    shifted->setFlag(UWindowLayout::kCaptured, true);
    shifted->setScreenSize(layout->getScreenWidth(), layout->getScreenHeight());
    layout->release();
    return shifted;
}

} // namespace

void start(UWindow* mainWindow, const Report& report) {
    const char* path = layoutFile();
    UWindowManager* manager = UWindowManager::instance();
    // Leaves before the factories exist, so a later save returns early too.
    if (!path || !manager || !mainWindow) return;
    tools = new ToolFactory;
    mainFactory = new MainFactory(mainWindow);
    if (CmObject* layout = readLayout(path)) {
        manager->setRestoring();
        const bool applied = manager->restoreDocumentLayout(mainWindow, nullptr, layout);
        layout->release();
        report(std::string("layout restored ") + (applied ? "1" : "0"));
    } else {
        // Both variables hold a window title and count only when no layout was read; otherwise the
        // layout decides.
        const char* minimized = std::getenv("SPINE_MINIMIZE");
        const char* front = std::getenv("SPINE_FRONT");
        UWindow* inFront = nullptr;
        for (const auto& [title, left] : {std::pair<const char16*, int32>{u"Spine Tool A", 40},
                                          std::pair<const char16*, int32>{u"Spine Tool B", 400}}) {
            // The frame is left, top, right, bottom: left 40 gives 40 to 240 across and 420 to 540
            // down, so 200 by 120. The second starts at 400, clear of the first.
            auto* window = new SpineToolWindow(FRect(left, 420, left + 200, 540), title);
            if (!window->open()) {
                window->release();
                continue;
            }
            if (minimized && titleOf(window) == minimized) window->setMinimized(true);
            // Only remembered here and raised after the loop, so that a tool window opened later
            // can't end up above it.
            if (front && titleOf(window) == front) inFront = window;
        }
        if (inFront) inFront->bringToFront();
    }
    // Reported after a restore as well as after a first opening, so a test can compare the lines
    // of two runs.
    reportTools(report);
}

// The main window's close calls this before it closes itself, so the window is still there to be
// captured.
void save(const Report& report) {
    const char* path = layoutFile();
    UWindowManager* manager = UWindowManager::instance();
    if (!path || !manager || !tools) return;
    UWindowLayout* layout = manager->createDocumentLayout(nullptr);
    // Only the variable's presence counts: set to "0" or to nothing, it still adds the empty
    // state.
    if (std::getenv("SPINE_FIRST_STATE_EMPTY")) layout = withEmptyFirstState(layout);
    FMemoryStream stream;
    bool written = false;
    {
        // The inner block ends the archive's life before the stream's bytes are taken.
        FRootArchive archive(&stream);
        archive.addRoot(kLayoutsRoot, layout);
        written = archive.save(FRootArchive::kProjectType);
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(stream.getData()), static_cast<std::streamsize>(stream.getSize()));
    // Reports the number of states, the added empty one included, so a layout of three gives 4
    // with it; -1 means that the archive or the file failed. The count is needed here, so the
    // layout is released afterwards.
    report("layout saved " + std::to_string(written && out.good() ? layout->countStates() : -1));
    layout->release();
    // The manager has to forget the factories before their references go. Setting the pointers to
    // null makes a second save return at once.
    manager->unregisterFactory(tools);
    manager->unregisterFactory(mainFactory);
    tools->release();
    mainFactory->release();
    tools = nullptr;
    mainFactory = nullptr;
}

} // namespace spinelayouts
