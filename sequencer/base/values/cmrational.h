// `CmRational`, an exact fraction of two signed 64-bit integers, and its interface `IRational`
// for code that holds only an `FUnknown`.
//
// The arithmetic reduces its results; constructors, `set` and assignment store the values as
// given, and the sign is never moved to the numerator. Zero denominators are representable and
// propagate; 64-bit overflow of the products is not detected. One thread at a time.
#pragma once

#include "sequencer/base/objects/fobject.h"

class IRational : public FUnknown {
public:
    // {94F7B7B9-6A4B-4DC6-BB2B-EF487D9EEF7D}
    static constexpr TUID iid = makeTUID(0x94F7B7B9, 0x6A4B4DC6, 0xBB2BEF48, 0x7D9EEF7D);

    virtual void set(int64 numerator, int64 denominator) = 0;
    virtual int64 getNumerator() const = 0;
    virtual int64 getDenominator() const = 0;

protected:
    ~IRational() = default;
};

class CmRational : public CmObject, public IRational {
public:
    CMOBJECT_CLASS(CmRational, CmObject)

    CmRational(int64 numerator = 0, int64 denominator = 1) : numerator(numerator), denominator(denominator) {}
    CmRational(const CmRational& other)
        : CmObject(other), IRational(), numerator(other.numerator), denominator(other.denominator) {}
    CmRational& operator=(const CmRational& other) {
        assign(other);
        return *this;
    }

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    // Field by field: 1/2 and 2/4 are not equal.
    bool isEqual(const CmObject* other) const override;
    // By value: 1/2 and 2/4 compare 0.
    int32 compare(const CmObject* other) const override;
    // "Numerator" and "Denominator"; a missing "Denominator" leaves the numerator replaced.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    CmObject* clone() const override { return new CmRational(*this); }

    void set(int64 n, int64 d) override {
        numerator = n;
        denominator = d;
    }
    int64 getNumerator() const override { return numerator; }
    int64 getDenominator() const override { return denominator; }

    // New reduced results with one reference.
    CmRational* add(const CmRational& other) const;
    CmRational* subtract(const CmRational& other) const;
    CmRational* multiply(const CmRational& other) const;
    CmRational* divide(const CmRational& other) const;
    int32 compareValue(const CmRational& other) const;
    void assign(const CmRational& other) {
        numerator = other.numerator;
        denominator = other.denominator;
    }
    bool equals(const CmRational& other) const {
        return numerator == other.numerator && denominator == other.denominator;
    }
    // Doubles both until the denominator reaches minimum. False, and nothing changed, when that
    // cannot happen: a denominator <= 0 or a result beyond 64 bits.
    bool expandDenominator(int64 minimum);
    void normalize();

private:
    int64 numerator;
    int64 denominator;
};

// Euclid on the absolute values; gcd (a, 0) is |a|.
int64 gcd(int64 a, int64 b);
