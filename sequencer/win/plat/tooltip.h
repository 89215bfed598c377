// The tooltip window of the seam, in place of the common-controls tooltip: a Tooltip-role
// window owned by one top-level window, with a list of tools (rectangles of the owner's client
// area with a text). The owner relays its pointer messages; when the pointer rests on a tool
// for the initial delay (500 ms) the tip shows its text below the pointer, and hides after the
// auto-pop delay, when the pointer leaves the tool, or on a press.
//
// The tip window is destroyed with destroyTooltip (or with the seam). UI thread only;
// headless, createTooltip answers 0 and the other operations answer false.
#pragma once

#include "sequencer/win/plat/plattypes.h"

#include <string>
#include <string_view>

namespace plat {

struct ToolInfo {
    HWnd window = 0; // the owner window whose client area holds the tool
    uint64 id = 0;   // the tool's id within that window
    Rect rect;       // client coordinates of window
    std::u16string text;
};

constexpr uint32 kTooltipInitialDelay = 500;
constexpr uint32 kTooltipDefaultAutoPop = 5000;

HWnd createTooltip(HWnd owner);
bool destroyTooltip(HWnd tip);
bool isTooltip(HWnd tip);
// Adds the tool, or replaces the one with the same window and id.
bool tooltipAddTool(HWnd tip, const ToolInfo& tool);
bool tooltipDelTool(HWnd tip, HWnd window, uint64 id);
int32 tooltipToolCount(HWnd tip);
bool tooltipGetTool(HWnd tip, HWnd window, uint64 id, ToolInfo& out);
// A pointer message of a tool's window (mouse moves, presses and releases).
bool tooltipRelayEvent(HWnd tip, const Msg& msg);
// 0x00BBGGRR colours of the tip's background and text.
bool tooltipSetColors(HWnd tip, uint32 background, uint32 text);
bool tooltipSetMaxWidth(HWnd tip, int32 pixels);
int32 tooltipMaxWidth(HWnd tip);
bool tooltipSetAutoPop(HWnd tip, uint32 milliseconds);
uint32 tooltipAutoPop(HWnd tip);
// An inactive tip never shows.
bool tooltipActivate(HWnd tip, bool active);
// The tool whose text shows now (its window and id), false while the tip is hidden.
bool tooltipShown(HWnd tip, HWnd& window, uint64& id);

} // namespace plat
