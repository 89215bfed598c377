#include "sequencer/win/window/uscreen.h"

#include "sequencer/base/objects/metaclass.h"

CMOBJECT_REGISTER_ABSTRACT(UScreen, UPhysicalDrawDevice, 0)

UScreen::UScreen(UWindow*, void* dc, const URect*) : dc(dc) {}
UScreen::UScreen(const UScreen& other) : UPhysicalDrawDevice(other) {}
UScreen::~UScreen() = default;
