// A view's draw device (`UView::setDrawDevice`) that keeps what a drawing of the view asks of it:
// the strings with their boxes, the filled polygons' bounds, and the rightmost point of the lines
// and rectangles drawn (a border; -1 when none). Nothing reaches a back end. Header only; main
// (test) thread.
#pragma once

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/drawing/udrawdevice.h"
#include "sequencer/ui/graphics/drawing/upolygon.h"
#include "sequencer/win/urect.h"

#include <algorithm>
#include <string>
#include <vector>

class ViewFrameRecorder : public UPhysicalDrawDevice {
public:
    void drawString(const char16* text, const URect& box, int32, int32) override {
        strings.emplace_back(text ? text : u"");
        stringBoxes.push_back(box.rect);
    }
    void fillPolygon(const UPolygon& polygon) override { polygons.push_back(polygon.getBounds().rect); }
    void frameRect(const URect& rect) override { reach(rect.rect.right); }
    void fillRect(const URect& rect) override { reach(rect.rect.right); }
    void moveTo(const UPoint& p) override { reach(p.x); }
    void lineTo(const UPoint& p) override { reach(p.x); }

    std::vector<std::u16string> strings;
    std::vector<FRect> stringBoxes;
    std::vector<FRect> polygons;
    int32 borderRight = -1;

private:
    void reach(int32 x) { borderRight = std::max(borderRight, x); }
};
