// `Vector`: a small value of up to four components (x, y, z, w) and a dimension that tells how
// many of them matter. It carries vector-valued parameters into the bitmap filters (a scaled
// size, a rotation centre); a filter takes a parameter for a vector when its object answers
// `IVectorValue`. Components beyond the dimension are stored and read back all the same.
//
// Reference counted like every `FObject`. Each setter tells the dependents of a change (message
// 1), also when the value stays the same. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class IVectorValue : public FUnknown {
public:
    // {C1EF66C6-DC22-4A97-B898-7B40F302407F}
    static constexpr TUID iid = makeTUID(0xC1EF66C6, 0xDC224A97, 0xB8987B40, 0xF302407F);

    virtual int32 getDimension() = 0;
    virtual void setDimension(int32 dimension) = 0;
    virtual void setX(double value) = 0;
    virtual void setY(double value) = 0;
    virtual void setZ(double value) = 0;
    virtual void setW(double value) = 0;
    virtual double getX() = 0;
    virtual double getY() = 0;
    virtual double getZ() = 0;
    virtual double getW() = 0;

protected:
    ~IVectorValue() = default;
};

class Vector : public FObject, public IVectorValue {
public:
    FOBJECT_TYPE(Vector, FObject)

    explicit Vector(int32 dimension = 0, double x = 0, double y = 0, double z = 0, double w = 0)
        : dimension(dimension), x(x), y(y), z(z), w(w) {}

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    int32 getDimension() override { return dimension; }
    void setDimension(int32 value) override;
    void setX(double value) override;
    void setY(double value) override;
    void setZ(double value) override;
    void setW(double value) override;
    double getX() override { return x; }
    double getY() override { return y; }
    double getZ() override { return z; }
    double getW() override { return w; }

private:
    int32 dimension;
    double x;
    double y;
    double z;
    double w;
};
