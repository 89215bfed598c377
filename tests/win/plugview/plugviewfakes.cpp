/*
 * Backs the plug-in view tests with a pretend window system: the table's functions work on an
 * in-memory map of children, and those that change something add a line to one shared journal.
 * Code under test reaches them through the table that install passes to setPlugViewNative, so
 * install has to run before that code and uninstall after it. The fake editor and the fake window
 * write to the same journal, which lets a test compare the order of calls across all of them.
 * install resets the map, the numbering and the switches but leaves the journal alone, so a test
 * that compares the journal must clear it first.
 */
#include "tests/win/plugview/plugviewfakes.h"

#include "sequencer/base/values/frect.h"

#include <map>
#include <sstream>
#include <stdexcept>

namespace plugtest {

std::vector<std::string> journal;

// Each entry ends with a newline, the last one too, so {"a", "b"} gives "a\nb\n" and an empty list
// gives an empty string.
std::string joined(const std::vector<std::string>& entries) {
    std::string out;
    for (const std::string& e : entries) out += e + "\n";
    return out;
}

std::string text(const ViewRect& r) {
    std::ostringstream out;
    out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
    return out.str();
}

std::string text(const FRect& r) {
    return text(ViewRect{r.left, r.top, r.right, r.bottom});
}

namespace {

// Unpadded lower-case hex: the first child prints as 0x300 and a null handle as 0x0.
std::string hex(void* p) {
    std::ostringstream out;
    out << "0x" << std::hex << reinterpret_cast<uintptr_t>(p);
    return out.str();
}

struct Child {
    void* parent;
    FRect rect;
};
std::map<uintptr_t, Child> children;
// Numbers count up and are not reused until install: after 0x300 is destroyed the next child is
// still 0x301, so a stale handle finds nothing in the map.
uintptr_t nextChild = kFirstChild;

void* fakeCreate(const char8* cls, plat::WndProc, void* parent, const FRect& rect, void* userData) {
    journal.push_back(std::string("create ") + cls + " in " + hex(parent) + " at " + text(rect));
    // The journal line is already written here, so a refused creation still shows up in it, but it
    // uses up no number and leaves lastUserData as it was.
    if (FakeNative::failCreate) return nullptr;
    const uintptr_t id = nextChild++;
    children[id] = Child{parent, rect};
    FakeNative::lastUserData = userData;
    return handle(id);
}
void fakeDestroy(void* window) {
    journal.push_back("destroy " + hex(window));
    children.erase(reinterpret_cast<uintptr_t>(window));
}
void* fakeGetParent(void* window) {
    auto it = children.find(reinterpret_cast<uintptr_t>(window));
    // Only created children are in the map, so asking for the parent of kEditorWindow or
    // kHiddenFrame gives null.
    return it == children.end() ? nullptr : it->second.parent;
}
void fakeSetParent(void* window, void* parent) {
    journal.push_back("parent " + hex(window) + " " + hex(parent));
    auto it = children.find(reinterpret_cast<uintptr_t>(window));
    if (it != children.end()) it->second.parent = parent;
}
bool fakeGetRect(void* window, FRect& out) {
    auto it = children.find(reinterpret_cast<uintptr_t>(window));
    // An unknown window leaves out untouched; rectOf then returns its FRect just as it was
    // constructed.
    if (it == children.end()) return false;
    out = it->second.rect;
    return true;
}
void fakeSetRect(void* window, const FRect& rect) {
    journal.push_back("place " + hex(window) + " " + text(rect));
    auto it = children.find(reinterpret_cast<uintptr_t>(window));
    if (it != children.end()) it->second.rect = rect;
}
bool fakeHasFocusWithin(void*) {
    return FakeNative::focusInside;
}
void fakeClearFocus() {
    journal.push_back("clear focus");
}
void* fakeParking() {
    return handle(kHiddenFrame);
}
void* fakeWindowHandle(UWindow*) {
    return handle(kEditorWindow);
}

// The entries are matched to the fields by position, so their order must follow PlugViewNative.
// The table lives as long as the program, so the pointer given to setPlugViewNative does not
// dangle.
const PlugViewNative fakeTable = {&fakeCreate,  &fakeDestroy,     &fakeGetParent,      &fakeSetParent,
                                  &fakeGetRect, &fakeSetRect,     &fakeHasFocusWithin, &fakeClearFocus,
                                  &fakeParking, &fakeWindowHandle};

} // namespace

bool FakeNative::failCreate = false;
bool FakeNative::focusInside = false;
void* FakeNative::lastUserData = nullptr;

void FakeNative::install() {
    children.clear();
    nextChild = kFirstChild;
    failCreate = false;
    focusInside = false;
    lastUserData = nullptr;
    setPlugViewNative(&fakeTable);
}

void FakeNative::uninstall() {
    setPlugViewNative(nullptr);
}

void* FakeNative::parentOf(void* window) {
    return fakeGetParent(window);
}

FRect FakeNative::rectOf(void* window) {
    FRect r;
    fakeGetRect(window, r);
    return r;
}

// Children created less children destroyed since install; 0 at the end of a test means that no
// wrapper was left behind.
int32 FakeNative::liveWindows() {
    return static_cast<int32>(children.size());
}

tresult FakeEditor::queryInterface(const TUID& iid, void** obj) {
    if (iid == IPluxPlugView::iid) {
        // The pointer handed out carries a reference that the caller must release. The cast
        // matters because the interface is a second base and can lie at another address than the
        // object.
        addRef();
        *obj = static_cast<IPluxPlugView*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(iid, obj);
}

tresult FakeEditor::isPlatformTypeSupported(const char8* type) {
    journal.push_back(std::string("editor supports ") + type);
    return supportedType == type ? kResultOk : kResultFalse;
}

tresult FakeEditor::attached(void* parent, const char8* type) {
    parentWhenAttached = parent;
    // Taken at the moment of attaching, because the wrapper may be given another parent later and
    // the map keeps only the latest one.
    parkedUnderWhenAttached = FakeNative::parentOf(parent);
    journal.push_back("editor attached " + hex(parent) + " " + type + " under " +
                      hex(parkedUnderWhenAttached));
    return attachAnswer;
}

tresult FakeEditor::removed() {
    journal.push_back("editor removed");
    return kResultOk;
}

tresult FakeEditor::onWheel(float distance) {
    std::ostringstream out;
    out << "editor wheel " << distance;
    journal.push_back(out.str());
    return kResultOk;
}

tresult FakeEditor::onKeyDown(char16 key, int16 keyCode, int16 modifiers) {
    // The key is printed as a number: 'a' appears as 97. The line is written before the throw, so
    // the journal proves that the key arrived even when the editor fails.
    journal.push_back("editor key down " + std::to_string(key) + " " + std::to_string(keyCode) + " " +
                      std::to_string(modifiers));
    if (throwOnKeyDown) throw std::runtime_error("editor fault");
    return keyAnswer;
}

tresult FakeEditor::onKeyUp(char16 key, int16 keyCode, int16 modifiers) {
    journal.push_back("editor key up " + std::to_string(key) + " " + std::to_string(keyCode) + " " +
                      std::to_string(modifiers));
    return keyAnswer;
}

tresult FakeEditor::getSize(ViewRect* out) {
    if (!out) return kInvalidArgument;
    *out = size;
    return kResultOk;
}

tresult FakeEditor::onSize(ViewRect* newSize) {
    // Only journalled: size keeps the value the test gave it, and getSize goes on answering that.
    journal.push_back("editor size " + text(*newSize));
    return kResultOk;
}

tresult FakeEditor::onFocus(bool state) {
    journal.push_back(state ? "editor focus on" : "editor focus off");
    return kResultOk;
}

tresult FakeEditor::setFrame(IPluxPlugFrame* newFrame) {
    journal.push_back(newFrame ? "editor frame set" : "editor frame cleared");
    // A plain pointer without a reference, so whoever sets the frame must keep it alive for as
    // long as the test uses it.
    frame = newFrame;
    return kResultOk;
}

tresult FakeEditor::canResize() {
    return resizable ? kResultOk : kResultFalse;
}

tresult FakeEditor::checkSizeConstraint(ViewRect* rect) {
    // Calling an empty std::function throws, hence the test; without a rule the proposal passes
    // unchanged.
    if (constrain) constrain(*rect);
    return kResultOk;
}

bool FakeWindow::setSize(const URect& frame, bool invalidate) {
    journal.push_back("window size " + text(frame.rect));
    if (onSetSize) onSetSize(frame.rect);
    return UWindow::setSize(frame, invalidate);
}

} // namespace plugtest
