// `UCenterRangeValue`: the centre, or the width, of a range given by two end values (the
// panner's left and right or front and rear ends), in normalised units of the ends.
//
// Centre mode (0 .. 1, default 0.5): the value is the middle of the two ends; setting it moves
// both ends by the same amount, keeping the width they had when the user first touched the range
// (begin edit, or the controls' "FirstEntrance"). Width mode (-1 .. 1, default 1): the value is
// the second end minus the first; setting it moves both ends apart or together symmetrically.
// When an end changes while neither end is being edited, the value follows the ends.
//
// The value holds a reference on each end and observes them; when an end goes away both are
// let go. A copy holds no ends (they belong to the original's owner); it copies the value, mode
// and width. Main thread only, as every value.
#pragma once

#include "sequencer/ui/values/ufloatvalue.h"

class UCenterRangeValue : public UFloatDefValue {
public:
    CMOBJECT_CLASS(UCenterRangeValue, UFloatDefValue)

    explicit UCenterRangeValue(bool centreMode = true);
    UCenterRangeValue(const UCenterRangeValue& other);
    ~UCenterRangeValue() override;

    CmObject* clone() const override { return new UCenterRangeValue(*this); }
    void notify(CmObject* sender, int32 message) override;
    // "FirstEntrance" remembers the width and answers 1.
    int32 handleMessage(FMessage* message) override;
    void setValueFloat(float value) override;
    void beginEdit() override;
    void endEdit(bool flag) override;

    // Replaces and observes the two ends (either may be null); the value then follows them.
    void setEnds(UValue* first, UValue* second);
    UValue* getFirst() const { return first; }
    UValue* getSecond() const { return second; }
    bool isCentreMode() const { return centreMode; }
    // The remembered width, in normalised units of the ends.
    double getWidth() const { return width; }

private:
    void releaseEnds();
    void rememberWidth();
    // The value the ends give.
    double valueOfEnds() const;
    void followEnds();

    UValue* first = nullptr;
    UValue* second = nullptr;
    double width = 1.0;
    bool centreMode;
    // Set while the value moves the ends, so that their changes do not move it back.
    bool movingEnds = false;
};
