// `UIViewClasses`: the view classes the skin builder (`UIWizard::createView`) makes by the class
// name of a code-built view element, when the controller builds no view of its own for it. They
// are entries of the view class registry (`UViewClass`) that make their view for a bound value;
// this interface registers, replaces and finds those. A factory gets
// the element, the value the element binds to (null when the controller publishes none of that
// name) and the controller; it answers a new view (the caller's reference) or null.
//
// Built in (registered on first use; property names in quotes):
//   "View" (also an empty class)  a plain container
//   "Label"      static text "title", alignment "align" (`ULabel` bits, default left)
//   "TextButton" the scheme's text button (createControl kind 0), "title", "style"
//   "CheckBox"   the scheme's check box (createControl kind 2), "title"
//   "ValueText"  the value's text (`UValueDisplay`), alignment "align" (default left)
//   "Switch"     shows the child view the value selects (`UValueSwitchView`)
//   "TextEdit"   a one-line field editing the value's text (`UTextEdit`), "maxlength"
//   "OptionMenu" the value's choices as a menu (`UValueOptionMenu`)
//   "ValueBox"   a numeric field stepped by arrows, keys and the mouse (`UValueBox`), "style"
//                (`textStyleOf`), the caption "title", the alignment "just" and the text area
//                width "displaywidth"
//   "RationalValueBox" a fraction as text with a stepper for each part (`URationalValueBox`),
//                "style" (`textStyleOf`), "title" and "just"
//   "RowColumn"  the children in a row or column (`URowColumn`): `rowColumnStyleOf`,
//                `applyRowColumnLayout`, name "title"
//   "rack"       a row or column of expandable panels (`URackView`): `rowColumnStyleOf`,
//                `applyRowColumnLayout`
// A view that takes a font takes the element's. Registering a name again here replaces its
// factory (the registry itself keeps the first of two registrations).
// A control made for a value no controller publishes would work on a private value and do
// nothing: the builder makes it disabled.
//
// Main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class IController;
class UIViewElement;
class URowColumnLayout;
class UValue;
class UView;

class UIViewClasses {
public:
    using Factory = UView* (*)(const UIViewElement& element, UValue* value, IController* controller);

    // Classes registered from above the UI framework, named here for the views that ask for
    // them: the time control of a time value, registered by the editors.
    static constexpr const char8* kTimeControlClass = "TimeControl";

    // Null name or factory: nothing.
    static void registerClass(const char8* className, Factory factory);
    static void unregisterClass(const char8* className);
    // The factory of that exact name; null when none is registered.
    static Factory find(const char8* className);

    // The style word of a text display's element: its "style" names the text display's bits by
    // their words ("border", "no-title", "led", ...; separated by blanks, commas or '|'), and a
    // number among them (decimal or "0x" hexadecimal) adds its bits as they are. Unknown words
    // add nothing; no "style" is 0.
    static uint32 textStyleOf(const UIViewElement& element);

    // The layout style of a row/column element (also the rack's): its "style" names the layout
    // bits by their words ("horizontal", "clip", "stretchviews", ...; `URowColumnLayout`), and a
    // number among them adds its bits. No "style" is 0.
    static uint32 rowColumnStyleOf(const UIViewElement& element);
    // Gives the layout the element's "spacing" (x margin, y margin, x gap, y gap, separated by
    // commas or blanks; missing numbers are 0) and its cell size: "rowheight" for a column,
    // "colwidth" for a row (the layout's style decides), -1 when missing.
    static void applyRowColumnLayout(const UIViewElement& element, URowColumnLayout& layout);
};
