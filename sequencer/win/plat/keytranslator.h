// Keyboard translation of the seam: X key codes to Windows virtual keys, the key-state
// table behind keyDown and keyboardState, and toUnicode on a scratch xkb state.
//
// One translator is current per process (made from the X server's keymap when the display
// opens; tests make their own from layout names). UI thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <memory>
#include <vector>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;
struct xcb_connection_t;

namespace plat {

class KeyTranslator {
public:
    // A keymap compiled from rules, model, layout, variant and options names ("evdev",
    // "pc105", "us,ru", ...); null when xkbcommon cannot build it.
    static std::unique_ptr<KeyTranslator> fromNames(const char* layout, const char* variant = "",
                                                    const char* options = "", const char* model = "pc105");
    // The keymap of the server's core keyboard; null when the server has no XKB.
    static std::unique_ptr<KeyTranslator> fromX11(xcb_connection_t* connection);
    ~KeyTranslator();

    // The translator the free functions below use; null when none was made.
    static KeyTranslator* current();
    static void setCurrent(std::unique_ptr<KeyTranslator> translator);

    struct Key {
        uint32 vk = 0;
        bool extended = false;
    };
    // The virtual key of a key code under the present layout group and NumLock state.
    Key virtualKey(uint32 keycode) const;
    // lParam of a key message: repeat count 1, bits 16-23 the scan code (key code - 8),
    // 24 extended, 29 Alt held, 30 key was down before, 31 released.
    static int64 keyLParam(uint32 keycode, bool extended, bool alt, bool wasDown, bool release);

    // Follows a key going down or up: the key-state table, and the lock and group state
    // unless the server reports it (setServerState).
    void keyEvent(uint32 keycode, bool down);
    // Takes the modifier and group bits the server sends with each key and pointer event.
    void setServerState(uint32 state);
    // True when the keymap has an AltGr (a third-level shift) on the right Alt key.
    bool hasAltGr() const { return level3Mask != 0; }
    bool keyDown(uint32 vk) const { return vk < 256 && (keys[vk] & 0x80) != 0; }
    // Bit 0x80: down; bit 0x01: toggled (Caps Lock, NumLock and Scroll Lock: lock on).
    void keyboardState(uint8 state[256]) const;

    // ToUnicode: the text a key gives with the modifiers of `state`. Answers the number of
    // UTF-16 units written, 0 for none, -1 for a dead key (its spacing form is written).
    // A dead key is remembered for the next call unless flags has bit 2.
    int32 toUnicode(uint32 vk, uint32 scanCode, const uint8 state[256], char16* out, int32 size,
                    uint32 flags);
    // MapVirtualKey from scan code (key code - 8) to virtual key; 0 when none.
    uint32 vkFromScan(uint32 scanCode) const;
    // VkKeyScan: low byte the virtual key that types ch, high byte the shift state
    // (1 Shift, 2 Ctrl, 4 Alt); -1 when no key types it.
    int32 vkKeyScan(char16 ch) const;

private:
    KeyTranslator(xkb_context* context, xkb_keymap* keymap);
    uint32 keycodeOf(uint32 vk) const;
    uint32 symAt(uint32 keycode, uint32 layout, uint32 level) const;
    uint32 effectiveLayout() const;
    bool lockActive(uint32 mask) const;

    xkb_context* context;
    xkb_keymap* keymap;
    xkb_state* live;    // follows the keyboard
    xkb_state* scratch; // answers questions about other modifier states
    bool serverDriven = false;
    uint32 shiftMask = 0, capsMask = 0, ctrlMask = 0, altMask = 0, numMask = 0, level3Mask = 0;
    uint32 minKeycode = 8, maxKeycode = 255;
    uint8 keys[256] = {};
    std::vector<uint32> pendingDead; // keysyms of dead keys waiting for the next key
};

// The free functions of the seam; without a current translator they answer no key down,
// an empty state and no text.
bool keyDown(uint32 vk);
void keyboardState(uint8 state[256]);
int32 toUnicode(uint32 vk, uint32 scanCode, const uint8 state[256], char16* out, int32 size, uint32 flags);
uint32 vkFromScan(uint32 scanCode);
int32 vkKeyScan(char16 ch);

} // namespace plat
