// `UCustomRadioButton`: the drawn round option button. For now only its process-wide
// ellipse-outline switch: while the button paints itself it turns the switch on, and then a
// draw device's fillArc of a full ellipse also strokes the outline, so the round edge is smooth.
// Off by default.
//
// Main thread.
#pragma once

class UCustomRadioButton {
public:
    static bool isEllipseOutline() { return ellipseOutline; }
    static void setEllipseOutline(bool on) { ellipseOutline = on; }

private:
    static bool ellipseOutline;
};
