// The frame window's private messages and the pure steps of the single-instance hand-over and
// of the message routing that the event handler and the frame procedure share.
//
// A second start of the program asks the running instance's frame whether it is ready
// (kReadinessQuery), and posts its document as a global atom (kDocumentHandOver). The text
// comes from another process: the seam has checked that the peer runs as the same user and
// bounded it; the frame reads at most kMaxHandOverUnits of it and uses it only as a document
// path. Main thread only, like the frame.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <string>
#include <string_view>

namespace framemessages {

enum : uint32 {
    // wParam: a global atom whose name is the document argument; lParam 0.
    kDocumentHandOver = 0x0400 + 42,
    // A frame window of this program answers kFrameIdentAnswer.
    kIdentify = 0x0400 + 43,
    // A frame that can take a document answers kInstanceReadyAnswer, else 0.
    kReadinessQuery = 0x0400 + 44,
};

// Fixed answers every instance gives alike; any other answer comes from a window that is not a
// frame of this program, or from a frame that is not ready.
constexpr uint32 kFrameIdentAnswer = 0x514C5446;    // "QLTF"
constexpr uint32 kInstanceReadyAnswer = 0x514C5452; // "QLTR"

// The longest document name a hand-over carries, in UTF-16 units.
constexpr uint32 kMaxHandOverUnits = 520;

// The application window mode that embeds the program in a host (no frame class of its own, no
// single-instance rule).
constexpr int32 kEmbeddedMode = 3;

// The frame window's class: "QeltMain " and the program file's name without its extension; in
// the embedded mode the application's name and "FrameWindowClass".
std::string frameClassName(int32 applicationMode, std::string_view applicationName,
                           std::string_view programPath);

// The document argument of a command line in the platform's form: after the program path
// (up to the closing double quote when it starts with one), everything after the first blank
// that follows. Empty when there is none, also for an opening quote that is never closed.
std::u16string documentArgument(std::u16string_view commandLine);

// The document a hand-over message names: the atom's text, at most kMaxHandOverUnits units.
// The atom is deleted whatever it held; 0 or an unknown atom gives an empty text.
std::u16string takeHandedOverDocument(uint16 atom);

// What the frame answers to kReadinessQuery: kInstanceReadyAnswer when the UI controller exists
// and is not quitting, and either there is no application, or its mode keeps windows of its own
// (not mode 1), or the desktop has a window open; else 0, and a second start runs on its own.
struct ReadinessState {
    bool controllerExists = false;
    bool quitting = false;
    bool hasApplication = false;
    int32 applicationMode = 1;
    int32 desktopWindowCount = 0;
};
uint32 readinessAnswer(const ReadinessState& state);

// Wheel steps of a wheel message's wParam: the signed high word over 120, any part of a notch
// counting as a whole step away from zero (60 gives 1, -60 gives -1, 240 gives 2).
int32 wheelSteps(uint64 wParam);

} // namespace framemessages
