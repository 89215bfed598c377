// The curves with a fixed rule, each registered by its class name with "MInterpolator" (or, for
// the equal-power curve, "MPowerInterpolator") as parent:
// - `MConstantInterpolator`: one value whatever x (0 when made by name).
// - `MLinearInterpolator`: straight lines between the points, the first and last line continued
//   outside them; one point gives its y, none 0. New fades get this shape.
// - `MStepInterpolator`: the y of the last point at or left of x (the first point's y before it).
// - `MPowerInterpolator`: pow(t, exponent) over the ranges, t the position of x in the x range
//   held to [0, 1] (reversed when the curve falls); the exponent is fitted through the middle
//   point of exactly three points by `pointsChanged`.
// - `MEqualPowerInterpolator`: the power curve whose middle point is put at the -3 dB level
//   (sqrt(0.5) of the height) by `pointsChanged`, so that its x alone sets the curvature.
// - `MSincInterpolator`: the sum of sinc pulses through evenly spaced points (halfWidth points on
//   either side of the segment count; one point gives its y).
// Their own fields (value, hints, exponent and direction, half width) are not stored: a restored
// curve has its creation defaults until `pointsChanged` derives them again. See minterpolator.h
// for points, ranges, stored forms and the rule on results that are not finite.
#pragma once

#include "sequencer/model/audio/minterpolator.h"

class MConstantInterpolator : public MInterpolator {
public:
    CMOBJECT_CLASS(MConstantInterpolator, MInterpolator)

    MConstantInterpolator() = default;
    explicit MConstantInterpolator(double value) : value(value) {}
    MConstantInterpolator(const MConstantInterpolator&) = default;
    MConstantInterpolator& operator=(const MConstantInterpolator& other);
    CmObject* clone() const override { return new MConstantInterpolator(*this); }

    double evaluate(double x) override;

    double getConstant() const { return value; }

protected:
    double value = 0.0;
};

class MLinearInterpolator : public MInterpolator {
public:
    CMOBJECT_CLASS(MLinearInterpolator, MInterpolator)

    MLinearInterpolator() = default;
    MLinearInterpolator(const MLinearInterpolator&) = default;
    MLinearInterpolator& operator=(const MLinearInterpolator& other);
    CmObject* clone() const override { return new MLinearInterpolator(*this); }

    void removeAllPoints() override;
    double evaluate(double x) override;
    void pointsChanged() override;
    double evaluateWithHint(double x, int32& hint) override;

protected:
    int32 hint = 0;
};

class MStepInterpolator : public MInterpolator {
public:
    CMOBJECT_CLASS(MStepInterpolator, MInterpolator)

    MStepInterpolator() = default;
    MStepInterpolator(const MStepInterpolator&) = default;
    MStepInterpolator& operator=(const MStepInterpolator& other);
    CmObject* clone() const override { return new MStepInterpolator(*this); }

    double evaluate(double x) override;
    void pointsChanged() override;
    double evaluateWithHint(double x, int32& hint) override;

protected:
    int32 hint = 0;
};

class MPowerInterpolator : public MInterpolator {
public:
    CMOBJECT_CLASS(MPowerInterpolator, MInterpolator)

    MPowerInterpolator() = default;
    MPowerInterpolator(const MPowerInterpolator&) = default;
    MPowerInterpolator& operator=(const MPowerInterpolator& other);
    CmObject* clone() const override { return new MPowerInterpolator(*this); }

    double evaluate(double x) override;
    // Only with exactly three points: derives direction and exponent, then notifies.
    void pointsChanged() override;

    double getExponent() const { return exponent; }
    bool isInverted() const { return inverted; }

protected:
    double exponent = 0.0;
    bool inverted = false;
};

class MEqualPowerInterpolator : public MPowerInterpolator {
public:
    CMOBJECT_CLASS(MEqualPowerInterpolator, MPowerInterpolator)

    MEqualPowerInterpolator() = default;
    MEqualPowerInterpolator(const MEqualPowerInterpolator&) = default;
    MEqualPowerInterpolator& operator=(const MEqualPowerInterpolator& other);
    CmObject* clone() const override { return new MEqualPowerInterpolator(*this); }

    // Only with exactly three points: the middle point goes to sqrt(0.5) of the height, then the
    // power curve's derivation follows.
    void pointsChanged() override;
};

class MSincInterpolator : public MInterpolator {
public:
    CMOBJECT_CLASS(MSincInterpolator, MInterpolator)

    MSincInterpolator() = default;
    MSincInterpolator(const MSincInterpolator&) = default;
    MSincInterpolator& operator=(const MSincInterpolator& other);
    CmObject* clone() const override { return new MSincInterpolator(*this); }

    double evaluate(double x) override;
    double evaluateWithHint(double x, int32& hint) override;

    void setHalfWidth(int32 n) { halfWidth = n; }
    int32 getHalfWidth() const { return halfWidth; }

protected:
    int32 halfWidth = 5;
    int32 hint = 0;
};
