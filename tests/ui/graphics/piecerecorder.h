// `PieceRecorder`: a draw device for tests that writes each bitmap draw it gets as
// "source -> destination" (rectangles as "left,top,right,bottom", " mode N" for a mode other
// than 0) or "at x,y" for drawBitmapAt, so that fills and film strips can be checked against a
// table of pieces. Main (test) thread.
#pragma once

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/drawing/udrawdevice.h"

#include <string>
#include <vector>

inline std::string rectText(const FRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

class PieceRecorder : public UPhysicalDrawDevice {
public:
    void drawBitmap(UBitmap*, const URect& source, const URect& destination, int16 mode) override {
        pieces.push_back(rectText(source.rect) + " -> " + rectText(destination.rect) +
                         (mode ? " mode " + std::to_string(mode) : std::string()));
    }
    void drawBitmapAt(UBitmap*, const UPoint& position, int16) override {
        pieces.push_back("at " + std::to_string(position.x) + "," + std::to_string(position.y));
    }
    std::vector<std::string> pieces;
};
