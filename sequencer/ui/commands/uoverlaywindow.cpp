/*
 * Creates the overlay over its parent's frame or at a given frame; a null parent is accepted and
 * gives a default URect.
 */
#include "sequencer/ui/commands/uoverlaywindow.h"

#include "sequencer/base/objects/metaclass.h"

CMOBJECT_REGISTER(UOverlayWindow, UWindow, 0)

UOverlayWindow::UOverlayWindow() = default;

UOverlayWindow::UOverlayWindow(UWindow* parent, uint32 style)
    : UWindow(parent ? parent->getFrameRect() : URect(), style, nullptr), parentWindow(parent) {}

UOverlayWindow::UOverlayWindow(const URect& frame, uint32 style) : UWindow(frame, style, nullptr) {}
