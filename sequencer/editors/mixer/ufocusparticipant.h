// `UFocusParticipant`: the hover and focus reporter a view of a mixer strip embeds. It finds the
// nearest enclosing view that is an `IFocusParticipantContainer` (walking up the view tree) and
// tells it when its view registers (attached to a window), unregisters (removed), is hovered,
// is selected (focused) and when the pointer moves over it; the container asks the participant
// for the view's frame and its highlight outline (the frame grown by 4 pixels). Without such a
// container every report goes nowhere.
//
// The participant is a member of its view and holds no references. Main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class UPoint;
class URect;
class UView;
class UFocusParticipant;

class IFocusParticipantContainer {
public:
    virtual void participantRegistered(UFocusParticipant* participant, bool on) = 0;
    virtual void participantHovered(UFocusParticipant* participant, bool on) = 0;
    // On selection the participant's view and its subviews count as selected.
    virtual void participantSelected(UFocusParticipant* participant, bool on) = 0;
    virtual void participantMoved(UFocusParticipant* participant, const UPoint& where) = 0;

protected:
    virtual ~IFocusParticipantContainer() = default;
};

class UFocusParticipant {
public:
    // The pixels the highlight outline reaches out of the frame.
    static constexpr int32 kOutline = 4;

    explicit UFocusParticipant(UView* view) : view(view) {}
    UFocusParticipant(const UFocusParticipant&) = delete;
    UFocusParticipant& operator=(const UFocusParticipant&) = delete;

    UView* getView() const { return view; }
    // The view's frame size (origin 0, 0) and the same grown by kOutline on every side.
    void getFrameSize(URect& out) const;
    void getOutline(URect& out) const;
    bool isHovered() const { return hovered; }
    bool isSelected() const { return selected; }
    bool isRegistered() const { return registeredWith != nullptr; }

    // The nearest enclosing container, or null.
    IFocusParticipantContainer* findContainer() const;
    // Registers with the nearest container (attached) or unregisters from the one registered with.
    void registerWithContainer();
    void unregisterFromContainer();
    void setHover(bool on);
    void setSelected(bool on);
    // where in the view's client coordinates; hover is sent again with the move.
    void mouseMoved(const UPoint& where);

private:
    UView* view;
    IFocusParticipantContainer* registeredWith = nullptr;
    bool hovered = false;
    bool selected = false;
};
