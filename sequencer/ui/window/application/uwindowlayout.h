// Window layouts: snapshots of which persistent windows are open, where they are and in which
// order they lie, taken so that the arrangement can be brought back.
//
// - `UWindowState`: one window's saved state, the ID of the factory that wrote it and the
//   attribute tree the factory filled. States read from layouts of the oldest binary forms carry
//   their raw bytes instead (kept, never interpreted) and no tree.
// - `UWindowLayout`: a named, numbered list of states (owners before the windows they own), the
//   z-order (per captured window in the desktop's order, the index of its state), the screen
//   size at capture time (0: not recorded) and the flags captured, workspace and locked.
//   `capture` takes the present windows, `restore` brings them back (closing disposable windows
//   the layout does not hold, scaling positions down to a smaller screen, restacking the windows
//   and then the panels in the stored order).
// - `UWindowLayouts`: the flat layouts object that project files stored before (class version 1:
//   int16 version, int32 count, per entry the factory ID and the state tree). It reads that
//   record into an ordinary layout so that such projects still open, and writes it the same way.
//
// Attribute form of a layout: "Name", "Window States" (a list of state trees: "Factory ID" and
// the owned tree "State"), "Z-Order", "ScreenWidth"/"ScreenHeight" (above 0 only), "Locked" (1,
// when locked) and "ID". Binary form: see UWindowLayout::save. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

#include <string>
#include <vector>

class CmArchive;
class FAttributes;
class FMemoryStream;
class UWindow;
struct FRect;

class UWindowState : public CmObject {
public:
    CMOBJECT_CLASS(UWindowState, CmObject)

    // The keys of the attribute form.
    static constexpr const char8* kFactoryIDKey = "Factory ID";
    static constexpr const char8* kStateKey = "State";

    UWindowState() = default;
    // Takes over the caller's reference on state (may be null).
    UWindowState(const char8* factoryID, FAttributes* state);
    // Copies the factory ID and clones the tree.
    UWindowState(const UWindowState& other);
    UWindowState& operator=(const UWindowState&) = delete;
    ~UWindowState() override;
    CmObject* clone() const override { return new UWindowState(*this); }

    const std::string& getFactoryID() const { return factoryID; }
    FAttributes* getState() const { return state; }
    // The raw bytes of an old binary layout; null for other states.
    FMemoryStream* getLegacyData() const { return legacyData; }
    // Reads the legacy state form's bytes (length bounded by the caller); false on a short read.
    bool readLegacyData(CmArchive& archive, int32 length, int16 dataFormat);

    // The factory registered under the ID restores the window from the tree, rewound first.
    // False without such a factory or without a tree.
    bool restoreInto(UWindow* window);
    // The stored frame: "Position" with "Size" (or 10 by 10). False when "Minimized" is set or
    // there is no "Position". name receives the factory ID.
    bool getFrame(FRect& rect, std::string& name) const;

    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    bool isEqual(const CmObject* other) const override;

private:
    std::string factoryID;
    FMemoryStream* legacyData = nullptr;
    int16 legacyFormat = 0;
    FAttributes* state = nullptr;
};

class UWindowLayout : public CmObject {
public:
    CMOBJECT_CLASS(UWindowLayout, CmObject)

    enum Flags : int16 { kCaptured = 0x0002, kWorkspace = 0x0004, kLocked = 0x0008 };

    // Bounds of the binary form, which is read from project files.
    static constexpr int32 kMaxStates = 1000;
    static constexpr int32 kMaxLegacyStateBytes = 1048575;
    // The binary form's version this program writes.
    static constexpr int32 kBinaryVersion = 5;

    // The keys of the attribute form.
    static constexpr const char8* kNameKey = "Name";
    static constexpr const char8* kWindowStatesKey = "Window States";
    static constexpr const char8* kZOrderKey = "Z-Order";
    static constexpr const char8* kScreenWidthKey = "ScreenWidth";
    static constexpr const char8* kScreenHeightKey = "ScreenHeight";
    static constexpr const char8* kLockedKey = "Locked";
    static constexpr const char8* kIDKey = "ID";

    UWindowLayout() = default;
    // Copies name, ID, the three flags, z-order and screen size and clones every state.
    UWindowLayout(const UWindowLayout& other);
    UWindowLayout& operator=(const UWindowLayout&) = delete;
    ~UWindowLayout() override;
    CmObject* clone() const override { return new UWindowLayout(*this); }

    // Replaces the content with the present windows that a registered factory stores. True.
    bool capture(FObject* context);
    // Brings the captured arrangement back; false without a capture or inside another restore.
    bool restore(FObject* context);
    // Applies the state stored for the window's factory to that existing window and keeps the
    // pair for the restore that follows; false when there is no such state or it failed.
    bool restoreMainWindow(UWindow* window);

    const String& getName() const { return name; }
    void setName(const String& text) { name = text; }
    int32 getID() const { return id; }
    void setID(int32 value) { id = value; }
    int16 getFlags() const { return flags; }
    bool hasFlag(int16 flag) const { return (flags & flag) != 0; }
    void setFlag(int16 flag, bool on) { flags = on ? int16(flags | flag) : int16(flags & ~flag); }
    bool isCaptured() const { return hasFlag(kCaptured); }
    bool isLocked() const { return hasFlag(kLocked); }
    int32 getScreenWidth() const { return screenWidth; }
    int32 getScreenHeight() const { return screenHeight; }
    void setScreenSize(int32 width, int32 height) {
        screenWidth = width;
        screenHeight = height;
    }

    int32 countStates() const { return static_cast<int32>(states.size()); }
    // Null outside the list.
    UWindowState* getState(int32 index) const;
    // Takes over the caller's reference.
    void addState(UWindowState* state);
    void removeStates();
    const std::vector<int32>& getZOrder() const { return zOrder; }
    void addZOrder(int32 index) { zOrder.push_back(index); }

    // Binary form, always written as version 5: int32 version, the name as a string record,
    // int32 state count, each state's attribute form as a binary attribute tree, int32 z-order
    // count, the int32 entries, int16 flags, int32 screen width and height. Read: versions 0 to
    // 5 (above 5 reads as 5); false at more than 1000 states, a z-order longer than the states
    // read, a state that does not read or a legacy block above 1048575 bytes, with the states
    // read so far kept.
    bool save(CmArchive& archive) override;
    bool load(CmArchive& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    // Same name, flags, screen size, z-order and states.
    bool isEqual(const CmObject* other) const override;

protected:
    bool loadLegacy(CmArchive& archive, int32 version);

    String name;
    int32 id = -1;
    std::vector<UWindowState*> states;
    std::vector<int32> zOrder;
    int16 flags = 0;
    int32 screenWidth = 0;
    int32 screenHeight = 0;

private:
    // What restoreMainWindow kept for the restore that follows (not owned).
    UWindow* mainWindow = nullptr;
    UWindowState* mainState = nullptr;
};

class UWindowLayouts : public UWindowLayout {
public:
    CMOBJECT_CLASS(UWindowLayouts, UWindowLayout)

    // The bound of the stored record.
    static constexpr int32 kMaxEntries = 1024;

    // The earlier record; a layout read from it is captured and has no z-order.
    bool save(CmArchive& archive) override;
    bool load(CmArchive& archive) override;
};
