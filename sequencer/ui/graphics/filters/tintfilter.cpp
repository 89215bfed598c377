#include "sequencer/ui/graphics/filters/tintfilter.h"

#include "sequencer/ui/graphics/graphics.h"

#include <cmath>

namespace {

// Luminance weights of red, green and blue (their sum is 1), and what the other two channels
// weigh together when one of them is clamped.
constexpr float kWeightRed = 0.349f;
constexpr float kWeightGreen = 0.537f;
constexpr float kWeightBlue = 0.114f;
constexpr float kOthersOfRed = 0.651f;
constexpr float kOthersOfGreen = 0.463f;
constexpr float kOthersOfBlue = 0.886f;

// How far value lies outside 0..1 (negative below, positive above); 0 inside.
float overshoot(float value) {
    if (value < 0) return value;
    if (value > 1) return value - 1;
    return 0;
}

float boundTint(float value) {
    return value < 0 ? 0.0f : 1.0f;
}

bool outside(float value) {
    return value < 0 || value > 1;
}

// The tint colour's channels and the share of its luminance each one carries.
struct Tint {
    explicit Tint(uint32 colour) {
        red = float(double(colour >> 16 & 0xFF) / 255);
        green = float(double(colour >> 8 & 0xFF) / 255);
        blue = float(double(colour & 0xFF) / 255);
        luminance = kWeightRed * red + kWeightGreen * green + kWeightBlue * blue;
        if (luminance > 0) {
            shareRed = kWeightRed * red / luminance;
            shareGreen = kWeightGreen * green / luminance;
            shareBlue = kWeightBlue * blue / luminance;
        }
        // Black has no luminance to share: it is taken as the limit of the grey tints, whose
        // shares are the weights themselves.
    }

    float red, green, blue, luminance;
    float shareRed = kWeightRed;
    float shareGreen = kWeightGreen;
    float shareBlue = kWeightBlue;
};

// The tinted colour of one straight pixel, each channel in 0..1.
void tintPixel(const Tint& tint, uint32 pixel, float& outRed, float& outGreen, float& outBlue) {
    const float r = float(pixel >> 16 & 0xFF) / 255.0f;
    const float g = float(pixel >> 8 & 0xFF) / 255.0f;
    const float b = float(pixel & 0xFF) / 255.0f;
    const float d = (kWeightGreen * g + kWeightRed * r + kWeightBlue * b) - tint.luminance;
    float dG = d * tint.shareGreen;
    float dB = d * tint.shareBlue;
    float R = tint.red + d * tint.shareRed / kWeightRed;
    float pR = 0, pG = 0, pB = 0;
    bool cR = false, cG = false, cB = false;

    // Red first: what it cannot take goes to green and blue.
    if (outside(R)) {
        const float e = overshoot(R) * kWeightRed / kOthersOfRed;
        dB += e * kWeightBlue;
        dG += e * kWeightGreen;
        R = boundTint(R);
        cR = true;
    }

    float G = tint.green + dG / kWeightGreen;
    if (G < 0) {
        const float e = G * kWeightGreen / kOthersOfGreen;
        G = 0;
        if (!cR) {
            pR = e * kWeightRed;
            dB += e * kWeightBlue;
            cG = true;
        } else {
            dB += e * kOthersOfGreen;
        }
    } else if (G > 1) {
        const float e = (G - 1) * kWeightGreen / kOthersOfGreen;
        G = 1;
        cG = true;
        if (!cR) {
            pR = e * kWeightRed;
            dB += e * kWeightBlue;
        } else {
            dB += e * kOthersOfGreen;
        }
    }

    float B = tint.blue + dB / kWeightBlue;
    if (outside(B)) {
        const float e = overshoot(B) * kWeightBlue / kOthersOfBlue;
        B = boundTint(B);
        cB = true;
        if (!cR && !cG) {
            pR += e * kWeightRed;
            pG = e * kWeightGreen;
        } else if (cR && !cG) {
            pG = e * kOthersOfBlue;
        } else if (!cR && cG) {
            pR += e * kOthersOfBlue;
        }
        if (pG != 0) {
            G += pG / kWeightGreen;
            pG = 0;
            if (outside(G)) {
                const float over = overshoot(G);
                G = boundTint(G);
                cG = true;
                if (!cR) pR += over * kWeightGreen;
            }
        }
    }

    if (pR != 0) {
        R += pR / kWeightRed;
        if (outside(R)) {
            const float e = overshoot(R) * kWeightRed / kOthersOfRed;
            R = boundTint(R);
            if (!cG && !cB) {
                pB = e * kWeightBlue;
                pG += e * kWeightGreen;
            } else if (!cG && cB) {
                pG += e * kOthersOfRed;
            } else if (cG && !cB) {
                pB = e * kOthersOfRed;
            }
        }
    }
    if (pG != 0) {
        G += pG / kWeightGreen;
        if (outside(G)) {
            const float over = overshoot(G);
            G = boundTint(G);
            if (!cB) pB += over * kWeightGreen;
        }
    }
    if (pB != 0) {
        B += pB / kWeightBlue;
        if (outside(B)) B = boundTint(B);
    }
    outRed = R;
    outGreen = G;
    outBlue = B;
}

// One output byte: the tinted channel blended with the source byte by factor, in double, then
// floored in single precision.
uint8 blend(float tinted, double factor, uint32 sourceByte) {
    const float value = float(tinted * factor * 255 + (1 - factor) * sourceByte);
    return filterpixels::lowByte(std::floor(value));
}

} // namespace

void TintFilter::initParameters() {
    addIntParameter(kColor, 0xFFFF0000u);
    addFloatParameter(kFactor, 1.0);
}

void TintFilter::render() {
    Graphics::IBitmap* source = getSourceBitmap();
    if (!source) return;
    const Tint tint(findInt(kColor));
    const double factor = findFloat(kFactor);
    mapPixelsStraight(source, [&](uint32 pixel) {
        float red, green, blue;
        tintPixel(tint, pixel, red, green, blue);
        uint32 blueByte = blend(blue, factor, pixel & 0xFF);
        // The tinted blue is never 0.
        if (blueByte == 0) blueByte = 1;
        return (pixel & 0xFF000000u) | uint32(blend(red, factor, pixel >> 16 & 0xFF)) << 16 |
               uint32(blend(green, factor, pixel >> 8 & 0xFF)) << 8 | blueByte;
    });
}
