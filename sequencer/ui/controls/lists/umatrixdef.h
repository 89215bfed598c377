// `UMatrixDef`: what a matrix view (`UMatrixView`) shows and how it reacts: the definition
// draws each cell, answers clicks and keys, sets the view's colours and is told when it is bound
// to a view and when the view becomes active. Applications derive from it (a recent-files list,
// a port table); the base draws the text getCellText answers in the view's foreground colour and
// handles nothing.
//
// Colour slots 0 to 9 (see ColorSlot) hold the colours the view draws with; a slot is set from a
// colour or from a skin colour name.
//
// Reference counted; its view holds a reference and unbinds it (setMatrixView(null)) before
// letting it go. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/ui/graphics/colors/ucolor.h"

class String;
class UDrawDevice;
class UKeyCode;
class UMatrixView;
class URect;

class UMatrixDef : public CmObject {
public:
    CMOBJECT_CLASS(UMatrixDef, CmObject)

    enum ColorSlot : int32 {
        kBackColor = 0,
        kForeColor = 1,
        kSelectColor = 2,
        kSelectTextColor = 3,
        kSortedTextColor = 4,
        kLineColor = 5,
        kFocusColor = 7,
        kInactiveSelectColor = 9,
        kColorSlotCount = 10
    };

    UMatrixDef();
    UMatrixDef(const UMatrixDef& other);
    ~UMatrixDef() override;

    CmObject* clone() const override { return new UMatrixDef(*this); }

    // Binds the view (null unbinds); the view calls it with itself when it is made and with null
    // when it goes. Not referenced.
    virtual void setMatrixView(UMatrixView* view);
    UMatrixView* getMatrixView() const { return view; }
    // Draws one cell; rect is the cell in the view's client coordinates, the port's pen, brush and
    // font are the view's (text colour already chosen for a selected or plain row).
    virtual void drawCell(UDrawDevice& port, const URect& rect, int32 column, int32 row);
    // The text of a cell for the base drawCell; false (nothing drawn) by default.
    virtual bool getCellText(int32 column, int32 row, String& out);
    // A click on a cell, reported twice: first with afterSelection false, before the view changes
    // its selection (true: handled, the selection stays as it is and no second report follows),
    // then with afterSelection true once the clicked row is selected. Not handled by default.
    virtual bool cellClicked(UMatrixView* view, int32 column, int32 row, bool afterSelection);
    // Sets the colour slots; called by the view once it is bound. The base keeps the defaults.
    virtual void setColors();
    // A key pressed in the view, before the view's own keys; true when handled.
    virtual bool keyDown(const UKeyCode& key);
    // The view became active (state true) or inactive.
    virtual void activate(bool state);

    const UColor& getColor(int32 slot) const;
    // Slots outside 0..9 are ignored.
    void setColor(int32 slot, const UColor& colour);
    // The colour of that name: the skin description's colour, else the scheme colour of that
    // name (the view's scheme, else the default one). False (slot unchanged) when neither has it.
    bool setSchemeColor(int32 slot, const char8* name);

private:
    UMatrixView* view = nullptr;
    UColor colors[kColorSlotCount];
};
