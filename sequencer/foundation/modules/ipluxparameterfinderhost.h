// `IPluxParameterFinderHost`: the plug-in view handler that the controllers of plug-in editors
// implement. A plug-in view asked which value lies under a point (the remote-control assignment)
// passes the question to the first controller among its ancestors that has this interface.
// Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class IPluxPlugView;
class String;
class UPoint;
class UValue;

class IPluxParameterFinderHost : public FUnknown {
public:
    // {455ACF6C-1D17-47EB-B78F-B2E456CA94C8}
    static constexpr TUID iid = makeTUID(0x455ACF6C, 0x1D1747EB, 0xB78FB2E4, 0x56CA94C8);

    // The value of the plug-in's parameter at where (the view's client coordinates) and its
    // title; the four arguments are those of `UView::getPlugValue`. True when one was found.
    virtual bool findParameter(IPluxPlugView* view, const UPoint& where, bool check, UValue*& value,
                               String& name) = 0;

protected:
    ~IPluxParameterFinderHost() = default;
};
