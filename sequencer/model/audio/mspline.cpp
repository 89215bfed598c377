#include "sequencer/model/audio/mspline.h"

#include "sequencer/base/objects/metaclass.h"

#include <algorithm>
#include <cstring>
#include <vector>

CMOBJECT_REGISTER(MSpline, MInterpolator, 0)
CMOBJECT_REGISTER(MFramedSpline, MSpline, 0)
CMOBJECT_REGISTER(MConstrainedSpline, MSpline, 0)

MSpline::MSpline(const MSpline& other) : MInterpolator(other) {
    if (other.segments != 0) {
        sizeFor(other.segments + 1);
        copyCoefficients(other);
    }
}

MSpline& MSpline::operator=(const MSpline& other) {
    if (&other == this) return *this;
    hint = 0;
    MInterpolator::operator=(other);
    if (other.segments != 0) {
        sizeFor(other.segments + 1);
        copyCoefficients(other);
    }
    return *this;
}

MSpline::~MSpline() {
    delete[] c3;
}

void MSpline::sizeFor(int32 count) {
    if (count - 1 == segments) return;
    segments = count - 1;
    delete[] c3;
    c3 = c2 = c1 = c0 = nullptr;
    if (segments < 2) return;
    c3 = new double[size_t(4) * size_t(segments)]();
    c2 = c3 + segments;
    c1 = c2 + segments;
    c0 = c1 + segments;
}

void MSpline::copyCoefficients(const MSpline& other) {
    if (segments < 2 || other.segments != segments) return;
    std::memcpy(c3, other.c3, sizeof(double) * size_t(4) * size_t(segments));
}

bool MSpline::getCoefficients(int32 segment, double out[4]) const {
    if (segments < 2 || segment < 0 || segment >= segments) return false;
    out[0] = c3[segment];
    out[1] = c2[segment];
    out[2] = c1[segment];
    out[3] = c0[segment];
    return true;
}

double MSpline::evaluate(double x) {
    return evaluateWithHint(x, hint);
}

void MSpline::pointsChanged() {
    sizeFor(countPoints());
    const int32 s = segments;
    if (s >= 2) {
        hint = 0;
        auto xAt = [this](int32 i) { return pointAt(i)->x; };
        auto yAt = [this](int32 i) { return pointAt(i)->y; };
        if (s == 2) {
            const double h0 = xAt(1) - xAt(0);
            const double h1 = xAt(2) - xAt(1);
            const double d0 = (yAt(1) - yAt(0)) / h0;
            const double d1 = (yAt(2) - yAt(1)) / h1;
            const double c = 3.0 * (d1 - d0) / (2.0 * (xAt(2) - xAt(0)));
            c0[0] = yAt(0);
            c0[1] = yAt(1);
            c2[0] = 0.0;
            c2[1] = c;
            c1[0] = d0 - h0 * c / 3.0;
            c1[1] = d1 - 2.0 * c * h1 / 3.0;
            c3[0] = c / (3.0 * h0);
            c3[1] = -c / (3.0 * h1);
        } else {
            // Second derivatives M_0..M_s with M_0 = M_s = 0: rows 1..s-1 of the tridiagonal
            // system, forward elimination, then back substitution.
            const size_t count = size_t(s);
            std::vector<double> h(count), diagonal(count), right(count), m(count + 1, 0.0);
            for (int32 i = 0; i < s; ++i) h[i] = xAt(i + 1) - xAt(i);
            for (int32 i = 1; i < s; ++i) {
                diagonal[i] = 2.0 * (h[i - 1] + h[i]);
                right[i] = 6.0 * (yAt(i + 1) - yAt(i)) / h[i] - 6.0 * (yAt(i) - yAt(i - 1)) / h[i - 1];
            }
            for (int32 i = 2; i < s; ++i) {
                const double factor = h[i - 1] / diagonal[i - 1];
                diagonal[i] -= factor * h[i - 1];
                right[i] -= factor * right[i - 1];
            }
            m[s - 1] = right[s - 1] / diagonal[s - 1];
            for (int32 i = s - 2; i >= 1; --i) m[i] = (right[i] - h[i] * m[i + 1]) / diagonal[i];
            for (int32 i = 0; i < s; ++i) {
                c3[i] = (m[i + 1] - m[i]) / (6.0 * h[i]);
                c2[i] = m[i] / 2.0;
                c1[i] = (yAt(i + 1) - yAt(i)) / h[i] - (2.0 * m[i] + m[i + 1]) * h[i] / 6.0;
                c0[i] = yAt(i);
            }
        }
    }
    MInterpolator::pointsChanged();
}

bool MSpline::locate(double x, int32& segment, double& result) const {
    // The coefficients describe the points of the last pointsChanged; a list edited since then
    // is read only as far as both reach, so that no coefficient outside the arrays is read.
    const int32 n = countPoints();
    const int32 s = std::min(segments, n - 1);
    if (s < 1) {
        result = finiteOrZero(x);
        return false;
    }
    if (segments == 1) {
        const MPoint* p = pointAt(0);
        const MPoint* q = pointAt(1);
        const double slope = (q->y - p->y) / (q->x - p->x);
        const double intercept = p->y - slope * p->x;
        result = finiteOrZero(slope * x + intercept);
        return false;
    }
    if (x >= pointAt(s)->x) {
        segment = s - 1;
    } else if (!findSegment(x, segment)) {
        result = 0.0;
        return false;
    }
    if (segment > s - 1) segment = s - 1;
    return true;
}

double MSpline::evaluateWithHint(double x, int32& segment) {
    double result = 0.0;
    if (!locate(x, segment, result)) return result;
    return finiteOrZero(cubic(segment, x - pointAt(segment)->x));
}

double MFramedSpline::evaluateWithHint(double x, int32& segment) {
    double value = 0.0;
    if (!locate(x, segment, value)) return value;
    value = cubic(segment, x - pointAt(segment)->x);
    if (value < yMin) value = yMin;
    if (value > yMax) value = yMax;
    return finiteOrZero(value);
}

void MConstrainedSpline::pointsChanged() {
    sizeFor(countPoints());
    const int32 s = segments;
    if (s >= 2) {
        hint = 0;
        auto xAt = [this](int32 i) { return pointAt(i)->x; };
        auto yAt = [this](int32 i) { return pointAt(i)->y; };
        auto dx = [&](int32 i) { return xAt(i + 1) - xAt(i); };
        auto dy = [&](int32 i) { return yAt(i + 1) - yAt(i); };
        // First derivatives at the points: 0 where the curve turns or is flat on either side.
        std::vector<double> slope(static_cast<size_t>(s) + 1, 0.0);
        for (int32 i = 1; i < s; ++i) {
            const double before = dy(i - 1);
            const double after = dy(i);
            if (before == 0.0 || after == 0.0 || before * after < 0.0)
                slope[i] = 0.0;
            else
                slope[i] = 2.0 / (dx(i) / after + dx(i - 1) / before);
        }
        slope[0] = 1.5 * dy(0) / dx(0) - slope[1] / 2.0;
        slope[s] = 1.5 * dy(s - 1) / dx(s - 1) - slope[s - 1] / 2.0;
        for (int32 i = 0; i < s; ++i) {
            const double w = dx(i);
            const double d = dy(i);
            const double f0 = slope[i];
            const double f1 = slope[i + 1];
            const double left = 6.0 * d / (w * w) - 2.0 * (2.0 * f0 + f1) / w;
            const double right = 2.0 * (2.0 * f1 + f0) / w - 6.0 * d / (w * w);
            const double xa = xAt(i);
            const double xb = xAt(i + 1);
            c3[i] = (right - left) / (6.0 * w);
            c2[i] = (xb * left - xa * right) / (2.0 * w);
            c1[i] = (d - (xb * xb - xa * xa) * c2[i] - (xb * xb * xb - xa * xa * xa) * c3[i]) / w;
            c0[i] = yAt(i) - c1[i] * xa - c2[i] * xa * xa - c3[i] * xa * xa * xa;
        }
    }
    MInterpolator::pointsChanged();
}

double MConstrainedSpline::evaluateWithHint(double x, int32& segment) {
    double result = 0.0;
    if (!locate(x, segment, result)) return result;
    if (x > xMax) return finiteOrZero(yMax);
    if (x < xMin) return finiteOrZero(yMin);
    return finiteOrZero(cubic(segment, x));
}
