// `ULineBatch`: collects many short lines for one `drawLines` call on a draw device. A vertical
// (or horizontal) segment that continues or overlaps the one stored last on the same line is
// merged into it; the batch draws itself when full, on flush and when it goes.
//
// Main thread; made on the stack of a drawing view.
#pragma once

#include "sequencer/ui/graphics/drawing/upen.h"

class UDrawDevice;

class ULineBatch {
public:
    // Room for lines segments; takes a copy of the target's current pen.
    ULineBatch(UDrawDevice* target, int32 lines);
    ULineBatch(const ULineBatch&) = delete;
    ULineBatch& operator=(const ULineBatch&) = delete;
    // Flushes.
    ~ULineBatch();

    void addLine(int32 x1, int32 y1, int32 x2, int32 y2);
    // Sets the batch's pen on the target and draws the stored lines; nothing when empty.
    void flush();
    // The stored lines are drawn with it at the next flush.
    void setPen(const UPen& pen);

    const int32* getValues() const { return values; }
    int32 getCount() const { return count; }
    int32 getCapacity() const { return capacity; }

private:
    UDrawDevice* target = nullptr;
    int32* values = nullptr;
    int32 count = 0;
    int32 capacity = 0;
    UPen pen;
};
