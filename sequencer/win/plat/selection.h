// Data exchange through X selections: the clipboard (the CLIPBOARD selection) as the seam's
// stand-in for the Windows clipboard, and the PRIMARY selection of selected text.
//
// What we offer is held here and handed out whenever another client asks, from inside any
// get or peek of the queue and while a transfer waits, so that answers stay timely in
// nested loops too. Reading asks the owner and waits for its answer with `waitForXEvent`,
// which handles other events as the loop does (queued, never dispatched).
//
// UI thread only. Headless, nothing is offered and reads fail.
#pragma once

#include "sequencer/win/plat/plattypes.h"

#include <string>
#include <vector>

namespace plat {

// One form of the offered data: a target name ("UTF8_STRING", "text/uri-list", ...) and
// its bytes.
struct ClipboardItem {
    std::string target;
    std::vector<uint8> bytes;
};

// Takes the clipboard with these forms; the owner hears WM_DESTROYCLIPBOARD when another
// client takes it. A form larger than one request of the server goes to a reader in pieces
// (INCR); more than 64 MiB is refused. An item "UTF8_STRING" is also offered as "text/plain;charset=utf-8",
// "STRING" and "TEXT". False when the server refused the ownership.
bool setClipboard(HWnd owner, const std::vector<ClipboardItem>& items);
// Gives up what we offer (as EmptyClipboard with no new data).
void clearClipboard();
// True while we own the clipboard.
bool ownsClipboard();
// The targets the clipboard's owner offers; empty when nobody owns it or it did not answer.
std::vector<std::string> clipboardTargets(uint32 timeoutMs = 1000);
// Who offers the clipboard's content and since when: its owner window and the TIMESTAMP it
// answers, 0 when it does not answer one. False when nobody owns the clipboard.
bool clipboardStamp(uint64& stamp, uint32 timeoutMs = 1000);
// The clipboard in one form; false when nobody owns it, the owner refused or did not answer
// in time, or the data would exceed 64 MiB.
bool getClipboard(const std::string& target, std::vector<uint8>& out, uint32 timeoutMs = 1000);

// The PRIMARY selection, which X clients fill with the text the user selects and paste with a
// middle click. We offer UTF-8 text (as "UTF8_STRING" and its aliases); false when the server
// refused the ownership.
bool setPrimarySelection(const std::vector<uint8>& utf8);
bool ownsPrimarySelection();
// PRIMARY's text as UTF-8, from us or another client; false when nobody owns it, the owner
// refused or did not answer in time, or the data would exceed 64 MiB.
bool getPrimarySelection(std::vector<uint8>& out, uint32 timeoutMs = 1000);

} // namespace plat
