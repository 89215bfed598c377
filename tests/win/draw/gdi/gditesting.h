// What the tests of the GDI-shaped drawing calls share: their fixture, a memory DC over a DIB
// section whose bytes they read, and pictures of its pixels as rows of text ('#' the colour looked for, '.'
// colour bytes 0, '?' anything else), so that a table row shows the pixels it expects.
#pragma once

#include "sequencer/win/draw/core/callrecorder.h"
#include "sequencer/win/draw/core/dibsection.h"
#include "sequencer/win/draw/core/gdi.h"
#include "sequencer/win/draw/gdi/gdidraw.h"
#include "tests/support/gdihandlecheck.h"
#include "tests/support/headlessseam.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace gditesting {

using namespace win32;

inline HBITMAP makeDib(LONG width, LONG height, uint8_t** bits) {
    void* memory = nullptr;
    HBITMAP bitmap = createTopDownDib(nullptr, width, height, &memory);
    *bits = static_cast<uint8_t*>(memory);
    return bitmap;
}

// A memory DC holding a zeroed width x height DIB section; everything goes with it.
class MemoryDC {
public:
    MemoryDC(int width, int height) : width(width), height(height) {
        bitmap = makeDib(width, height, &bits);
        dc = CreateCompatibleDC(nullptr);
        previous = SelectObject(dc, bitmap);
    }
    ~MemoryDC() {
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(bitmap);
        for (HGDIOBJ object : objects) DeleteObject(object);
    }
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;

    // Selects an object deleted with the DC (DeleteDC lets go of it first).
    HGDIOBJ use(HGDIOBJ object) {
        SelectObject(dc, object);
        objects.push_back(object);
        return object;
    }
    uint8_t* pixel(int x, int y) const { return bits + (size_t(y) * width + x) * 4; }
    uint32_t argb(int x, int y) const {
        uint32_t value;
        std::memcpy(&value, pixel(x, y), 4);
        return value;
    }
    void fillBytes(uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
        for (int i = 0; i < width * height; ++i) {
            bits[i * 4] = b;
            bits[i * 4 + 1] = g;
            bits[i * 4 + 2] = r;
            bits[i * 4 + 3] = a;
        }
    }
    // Rows of '#' (colour bytes equal to colour), '.' (colour bytes 0) and '?'.
    std::vector<std::string> picture(COLORREF colour) const {
        std::vector<std::string> rows;
        for (int y = 0; y < height; ++y) {
            std::string row;
            for (int x = 0; x < width; ++x) {
                const uint8_t* p = pixel(x, y);
                const bool match = p[0] == ((colour >> 16) & 0xFF) && p[1] == ((colour >> 8) & 0xFF) &&
                                   p[2] == (colour & 0xFF);
                row += match ? '#' : (p[0] | p[1] | p[2]) == 0 ? '.' : '?';
            }
            rows.push_back(row);
        }
        return rows;
    }

    int width;
    int height;
    uint8_t* bits = nullptr;
    HBITMAP bitmap = nullptr;
    HDC dc = nullptr;

private:
    HGDIOBJ previous = nullptr;
    std::vector<HGDIOBJ> objects;
};

// The headless seam, no handle left alive and the recorder off and empty after each test.
using GdiDrawTest = ::GdiHandleCheckTest;

} // namespace gditesting
