/*
 * Gathers line segments in a buffer and hands them to the target in one drawLines call. addLine
 * compares a new segment with the last one stored and widens that one where it can; when there is
 * no room for another, it flushes. The target must outlive the batch, since the destructor flushes
 * too.
 */
#include "sequencer/ui/graphics/drawing/ulinebatch.h"

#include "sequencer/ui/graphics/drawing/udrawdevice.h"

#include <algorithm>
#include <new>
#include <utility>

ULineBatch::ULineBatch(UDrawDevice* target, int32 lines) : target(target) {
    // Four values per line; at least one line, at most what an int32 count holds.
    const int32 room = std::clamp(lines, 1, 0x1FFFFFFF);
    values = new (std::nothrow) int32[static_cast<size_t>(room) * 4];
    if (values) capacity = room * 4;
    if (target) pen = target->getPen();
}

ULineBatch::~ULineBatch() {
    flush();
    delete[] values;
}

void ULineBatch::addLine(int32 x1, int32 y1, int32 x2, int32 y2) {
    if (!values) return;
    if (y1 == y2 && x1 > x2) std::swap(x1, x2);
    if (x1 == x2 && y1 > y2) std::swap(y1, y2);
    if (count >= 4) {
        int32* last = values + count - 4;
        if (x1 == x2 && last[0] == x1 && last[2] == x1) {
            // Same vertical line: widen the stored segment when the new one touches its range.
            const int32 low = std::min(last[1], last[3]);
            const int32 high = std::max(last[1], last[3]);
            // A stored 10 to 20 and a new 20 to 30 become 10 to 30, while 21 to 30 shares no
            // coordinate and is stored apart.
            if ((y1 >= low && y1 <= high) || (y2 >= low && y2 <= high)) {
                last[1] = std::min(low, y1);
                last[3] = std::max(high, y2);
                return;
            }
        } else if (y1 == y2 && last[1] == y1 && last[3] == y1) {
            const int32 low = std::min(last[0], last[2]);
            const int32 high = std::max(last[0], last[2]);
            if ((x1 >= low && x1 <= high) || (x2 >= low && x2 <= high)) {
                last[0] = std::min(low, x1);
                last[2] = std::max(high, x2);
                return;
            }
        }
    }
    values[count++] = x1;
    values[count++] = y1;
    values[count++] = x2;
    values[count++] = y2;
    // Flushing as soon as the buffer is full leaves room for the next call's four writes.
    if (count + 4 > capacity) flush();
}

void ULineBatch::flush() {
    if (count == 0 || !target) {
        count = 0;
        return;
    }
    target->setPen(pen);
    target->drawLines(values, count);
    count = 0;
}

void ULineBatch::setPen(const UPen& newPen) {
    // Call flush first if the stored lines should keep the old pen.
    pen = newPen;
}
