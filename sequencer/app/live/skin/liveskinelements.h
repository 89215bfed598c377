// The building blocks of the built-in skin's templates: view elements with their class, name,
// rectangle (left, top, width, height in the parent's client coordinates), attach flags and the
// properties the view classes read, and the functions that make each template.
//
// Main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class UIViewElement;

namespace liveskin {

// A rectangle as left, top, width and height.
struct Box {
    int32 left;
    int32 top;
    int32 width;
    int32 height;
};

// An element of that view class and name; name doubles as the bound value's name.
UIViewElement* element(const char8* viewClass, const char8* name, Box box, uint32 attach = 0);
// A plain container.
UIViewElement* group(const char8* name, Box box, uint32 attach = 0);
// A container painting the scheme's frame element of that frame style keyword ("dialogframe",
// "groupframe", ...) under its views.
UIViewElement* frame(const char8* name, const char8* style, Box box, uint32 attach = 0);
// Static text.
UIViewElement* label(const char8* title, Box box, uint32 attach = 0);
// A text button bound to the boolean value of that name: every click reports a press.
UIViewElement* button(const char8* value, const char8* title, Box box, uint32 attach = 0);
// A text button that switches the value on and off and shows its state (a click while on
// reports off).
UIViewElement* toggleButton(const char8* value, const char8* title, Box box, uint32 attach = 0);
// A check box bound to the boolean value of that name.
UIViewElement* checkBox(const char8* value, const char8* title, Box box, uint32 attach = 0);
// The value's text, read-only.
UIViewElement* valueText(const char8* value, Box box, uint32 attach = 0);
// A one-line field editing the value's text.
UIViewElement* textEdit(const char8* value, Box box, uint32 attach = 0);
// The time value's digit fields (the time control the editors register).
UIViewElement* timeField(const char8* value, Box box, uint32 attach = 0);
// A number typed or stepped with arrows, keys, the wheel and the mouse.
UIViewElement* valueBox(const char8* value, Box box, uint32 attach = 0);
// The value's text with a drop mark; a press offers the value's choices.
UIViewElement* optionMenu(const char8* value, Box box, uint32 attach = 0);
// A switch showing the child the value selects.
UIViewElement* switchOn(const char8* value, Box box, uint32 attach = 0);
// How a labelled field shows its value: its text only, a field to type it, its choices, the
// digit fields of a time, or a number to step.
enum class Field { kShown, kTyped, kChosen, kTime, kStepped };
// A label and, to its right, a field of the value (valueText, textEdit, optionMenu, timeField or
// valueBox) on one row.
void addLabelledField(UIViewElement& parent, const char8* title, const char8* value, Field kind, int32 top,
                      int32 labelWidth, int32 fieldWidth, int32 left = 10);

// The templates, each a new top-level element named as the template.
UIViewElement* makeMainWindow();
UIViewElement* makeStartupView();
UIViewElement* makeRecordPanel();
UIViewElement* makeAudioMixdown();
UIViewElement* makeArrangementSetup();
UIViewElement* makeKeyCommandList();
UIViewElement* makeSettingsDialog();
UIViewElement* makeMeterContent();

} // namespace liveskin
