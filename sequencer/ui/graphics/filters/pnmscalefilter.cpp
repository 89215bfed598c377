#include "sequencer/ui/graphics/filters/pnmscalefilter.h"

#include "sequencer/ui/graphics/graphics.h"

#include "sequencer/ui/graphics/drawing/vector.h"

#include <algorithm>
#include <vector>

namespace {

// Running sums of the four channels, in units of 1 / scale of a pixel.
struct Sums {
    int64 a, r, g, b;

    void reset(int64 half) { a = r = g = b = half; }
    void add(int64 weight, uint32 pixel) {
        a += weight * (pixel >> 24);
        r += weight * (pixel >> 16 & 0xFF);
        g += weight * (pixel >> 8 & 0xFF);
        b += weight * (pixel & 0xFF);
    }
};

// The pixel a sum set stands for: the colours taken relative to the summed alpha, then
// premultiplied again by the output alpha. Integer arithmetic throughout.
uint32 normalise(int64 a, int64 r, int64 g, int64 b, int64 scale) {
    if (a != 0) {
        r = scale * (r * 255 / a);
        g = scale * (g * 255 / a);
        b = scale * (b * 255 / a);
    }
    const int64 alpha = std::min<int64>(a / scale, 255);
    auto colour = [&](int64 sum) { return std::min<int64>(sum / scale, 255) * alpha / 255; };
    return uint32(alpha) << 24 | uint32(colour(r)) << 16 | uint32(colour(g)) << 8 | uint32(colour(b));
}

uint32 normalise(const Sums& sums, int64 scale) {
    return normalise(sums.a, sums.r, sums.g, sums.b, scale);
}

} // namespace

int64 PNMScaleFilter::fixedPointScale(int64 sourceWidth) {
    if (sourceWidth > 4096) return 4096;
    if (sourceWidth < 1) return 4096;
    int64 factor = 4096;
    while (sourceWidth * factor > 4096) factor /= 2;
    return sourceWidth * factor;
}

void PNMScaleFilter::initParameters() {
    addObjectParameter(kDestinationSize, static_cast<IVectorValue*>(new Vector(2, 200.0, 200.0)));
}

void PNMScaleFilter::render() {
    Graphics::IBitmap* source = getSourceBitmap();
    if (!source) return;
    double width = 0, height = 0;
    if (!findVector(kDestinationSize, width, height)) return;
    setResult(createResultBitmap(width, height));
    if (!getResult()) return;

    UBitmapAccessor from(source, UBitmapAccessor::kReadPremultiplied);
    UBitmapAccessor to(getResult(), UBitmapAccessor::kWritePremultiplied);
    const int64 sw = from.getWidth(), sh = from.getHeight();
    const int64 dw = to.getWidth(), dh = to.getHeight();
    if (sw < 1 || sh < 1 || dw < 1 || dh < 1 || !from.getLock() || !to.getLock()) return;

    const int64 scale = fixedPointScale(sw);
    const int64 half = scale / 2;
    const int64 sxscale = int64(double(scale) * (double(dw) / double(sw)));
    // A source more than scale times taller than the result would give rows a weight of 0, and
    // the vertical pass would never fill one: each row weighs at least one unit.
    const int64 syscale = std::max<int64>(1, int64(double(scale) * (double(dh) / double(sh))));

    // The working rows, made once: four channel accumulators, the current source row and the
    // vertically scaled row.
    std::vector<Sums> accumulators(static_cast<size_t>(sw));
    for (Sums& sums : accumulators) sums.reset(half);
    std::vector<uint32> sourceRow(static_cast<size_t>(sw), 0u);
    std::vector<uint32> tempRow(static_cast<size_t>(sw), 0u);
    int64 rowsRead = 0;
    bool needToReadRow = true;
    int64 fracRowLeft = syscale;

    // Reads the next source row into sourceRow; a row without an address reads as transparent.
    auto readRow = [&]() {
        if (from.moveTo(0, int32(rowsRead))) {
            const uint8* in = from.getData();
            for (int64 x = 0; x < sw; x++) sourceRow[size_t(x)] = from.readPixel(in + 4 * x);
        } else {
            std::fill(sourceRow.begin(), sourceRow.end(), 0u);
        }
        rowsRead++;
    };

    for (int64 row = 0; row < dh; row++) {
        // Vertical step: source rows into tempRow.
        if (sh == dh) {
            readRow();
            tempRow.swap(sourceRow);
        } else {
            int64 fracRowToFill = scale;
            while (fracRowLeft < fracRowToFill) {
                if (needToReadRow && rowsRead < sh) readRow();
                for (int64 x = 0; x < sw; x++) accumulators[size_t(x)].add(fracRowLeft, sourceRow[size_t(x)]);
                fracRowToFill -= fracRowLeft;
                fracRowLeft = syscale;
                needToReadRow = true;
            }
            if (needToReadRow && rowsRead < sh) {
                readRow();
                needToReadRow = false;
            }
            for (int64 x = 0; x < sw; x++) {
                Sums& sums = accumulators[size_t(x)];
                sums.add(fracRowToFill, sourceRow[size_t(x)]);
                tempRow[size_t(x)] = normalise(sums, scale);
                sums.reset(half);
            }
            fracRowLeft -= fracRowToFill;
            if (fracRowLeft == 0) {
                fracRowLeft = syscale;
                needToReadRow = true;
            }
        }

        // Horizontal step: tempRow into the result row.
        if (!to.moveTo(0, int32(row))) continue;
        uint8* out = to.getData();
        if (sw == dw) {
            for (int64 x = 0; x < dw; x++) to.writePixel(out + 4 * x, tempRow[size_t(x)]);
            continue;
        }
        Sums sums;
        sums.reset(half);
        int64 fracColToFill = scale;
        bool needCol = false;
        int64 column = 0;
        uint32 lastPixel = 0;
        auto put = [&](uint32 pixel) {
            if (column < dw) to.writePixel(out + 4 * column, pixel);
            lastPixel = pixel;
        };
        for (int64 x = 0; x < sw; x++) {
            const uint32 pixel = tempRow[size_t(x)];
            int64 fracColLeft = sxscale;
            while (fracColLeft >= fracColToFill) {
                if (needCol) {
                    column++;
                    sums.reset(half);
                }
                sums.add(fracColToFill, pixel);
                put(normalise(sums, scale));
                fracColLeft -= fracColToFill;
                fracColToFill = scale;
                needCol = true;
            }
            if (fracColLeft > 0) {
                if (needCol) {
                    column++;
                    sums.reset(half);
                    needCol = false;
                }
                sums.add(fracColLeft, pixel);
                fracColToFill -= fracColLeft;
            }
        }
        if (fracColToFill > 0) sums.add(fracColToFill, tempRow[size_t(sw - 1)]);
        if (!needCol) put(normalise(sums, scale));
        // A source wider than the fixed-point unit loses up to one unit of every pixel's weight to
        // truncation, and the row can run out before the last result columns fill: they repeat the
        // last pixel made, as the last source row does when the rows run out.
        for (int64 x = column + 1; x < dw; x++) to.writePixel(out + 4 * x, lastPixel);
    }
}
