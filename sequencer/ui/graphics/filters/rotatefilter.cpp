/*
 * Builds the result backwards: for each result pixel it works out which source point lands there
 * and copies or blends the pixels found. `Matrix` holds that mapping, and render() uses it twice,
 * first to size an extended result and then to sample. The centre is a fraction, so it is scaled
 * separately to the source and to the result, which ties the two bitmaps together when their sizes
 * differ. A missing source or centre ends render() before a result is set.
 */
#include "sequencer/ui/graphics/filters/rotatefilter.h"

#include "sequencer/ui/graphics/drawing/vector.h"
#include "sequencer/ui/graphics/graphics.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;

// x' = m11 x + m12 y + tx, y' = m21 x + m22 y + ty.
struct Matrix {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, tx = 0, ty = 0;

    // Turns the 2 x 2 part by radians; the translation stays.
    void rotate(double radians) {
        // The new entries go to temporaries first because each one needs the old values of both
        // rows.
        const double c = std::cos(radians), s = std::sin(radians);
        const double a11 = c * m11 + s * m21, a12 = c * m12 + s * m22;
        const double a21 = -s * m11 + c * m21, a22 = -s * m12 + c * m22;
        m11 = a11;
        m12 = a12;
        m21 = a21;
        m22 = a22;
    }
    double mapX(double x, double y) const { return m11 * x + m12 * y + tx; }
    double mapY(double x, double y) const { return m21 * x + m22 * y + ty; }
};

// The source pixel at (x, y) as 0xAARRGGBB; 0 outside the source.
uint32 sourcePixel(UBitmapAccessor& source, double x, double y) {
    // Written as a negated test so that NaN coordinates also give 0 and never reach the integer
    // casts.
    if (!(x >= 0 && y >= 0 && x < source.getWidth() && y < source.getHeight())) return 0;
    if (!source.moveTo(uint32(x), int32(y))) return 0;
    return source.getPixel();
}

// One channel (at shift) of the four neighbours with the filter's weights, which sum to 1.
uint32 blendChannel(uint32 p00, uint32 p10, uint32 p01, uint32 p11, int32 shift, double fx, double fy) {
    auto at = [shift](uint32 pixel) { return double(pixel >> shift & 0xFF); };
    // With fx = fy = 0.5 the weights are 0.5, 0.125, 0.125 and 0.25, so p00 counts more than in
    // plain bilinear blending.
    const double value =
        at(p00) * (2 - fx - fy) / 2 + at(p10) * fx / 4 + at(p01) * fy / 4 + at(p11) * (fx + fy) / 4;
    return uint32(filterpixels::lowByte(value)) << shift;
}

} // namespace

void RotateFilter::initParameters() {
    addFloatParameter(kAngle, 0.0);
    addObjectParameter(kCenter, static_cast<IVectorValue*>(new Vector(2, 0.5, 0.5)));
    addFloatParameter(kInterpolation, 0.0);
    addFloatParameter(kExtend, 0.0);
}

void RotateFilter::render() {
    Graphics::IBitmap* source = getSourceBitmap();
    if (!source) return;
    const double extend = findFloat(kExtend);
    const double angle = findFloat(kAngle);
    const bool blending = findFloat(kInterpolation) > 0.5;
    double centerX = 0, centerY = 0;
    if (!findVector(kCenter, centerX, centerY)) return;

    Graphics::Point sourceSize;
    source->getSize(&sourceSize);
    const double sw = sourceSize.x, sh = sourceSize.y;
    double dw = sw, dh = sh;

    Matrix turn;
    // The angle is in turns: 0.25 gives -90 degrees, then -pi / 2 radians.
    turn.rotate(-360 * angle * kPi / 180);
    // The four turned corners bound the image. A quarter turn of 100 x 50 spans -50..0 by 0..100,
    // so the result is 50 x 100; only the size is kept.
    if (extend > 0.5) {
        const double cornersX[4] = {0, sw, 0, sw}, cornersY[4] = {0, 0, sh, sh};
        double mappedX[4], mappedY[4];
        for (int32 i = 0; i < 4; i++) {
            mappedX[i] = turn.mapX(cornersX[i], cornersY[i]);
            mappedY[i] = turn.mapY(cornersX[i], cornersY[i]);
        }
        const double x0 = std::ceil(*std::min_element(mappedX, mappedX + 4));
        const double y0 = std::ceil(*std::min_element(mappedY, mappedY + 4));
        dw = std::floor(*std::max_element(mappedX, mappedX + 4) - x0);
        dh = std::floor(*std::max_element(mappedY, mappedY + 4) - y0);
    }

    const double csx = centerX * sw, csy = centerY * sh;
    const double cdx = centerX * dw, cdy = centerY * dh;
    Matrix sampling;
    sampling.tx = csx;
    sampling.ty = csy;
    // rotate() leaves tx and ty alone, so an offset from the result's centre is turned first and
    // then moved to the source's centre.
    sampling.rotate(-360 * angle * kPi / 180);

    setResult(createResultBitmap(dw, dh));
    if (!getResult()) return;
    UBitmapAccessor from(source, UBitmapAccessor::kReadPremultiplied);
    UBitmapAccessor to(getResult(), UBitmapAccessor::kWritePremultiplied);
    for (uint8* out = to.getData(); out; out = to.next()) {
        const double dx = to.getX() - cdx, dy = to.getY() - cdy;
        const double xs = sampling.mapX(dx, dy), ys = sampling.mapY(dx, dy);
        if (!blending) {
            // The range test comes before the casts, since a negative double has no valid uint32
            // value.
            if (xs >= 0 && ys >= 0 && xs < from.getWidth() && ys < from.getHeight() &&
                from.moveTo(uint32(xs), int32(ys)))
                to.writePixel(out, from.getPixel());
            continue;
        }
        // floor, not a cast, keeps fx and fy in 0..1 left of and above the source: xs = -0.25
        // gives x0 = -1 and fx = 0.75. Neighbours outside count as 0, so edges fade out.
        const double x0 = std::floor(xs), y0 = std::floor(ys);
        const double fx = xs - x0, fy = ys - y0;
        const uint32 p00 = sourcePixel(from, x0, y0), p10 = sourcePixel(from, x0 + 1, y0);
        const uint32 p01 = sourcePixel(from, x0, y0 + 1), p11 = sourcePixel(from, x0 + 1, y0 + 1);
        uint32 blended = 0;
        for (int32 shift : {24, 16, 8, 0}) blended |= blendChannel(p00, p10, p01, p11, shift, fx, fy);
        to.writePixel(out, blended);
    }
}
