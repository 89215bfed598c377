// `RecordingBitmap`: a bitmap without image that writes every draw it is asked for into a
// journal ("name (l,t,r,b) -> (l,t,r,b) mode m"), so that a test compares the frames and parts a
// control cut from its bitmaps with a table. Its scaled copies are recording bitmaps named
// "name WxH". Main (test) thread.
#pragma once

#include "sequencer/base/values/frect.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/win/urect.h"

#include <string>
#include <vector>

class RecordingBitmap : public UBitmap {
public:
    RecordingBitmap(std::string name, int32 width, int32 height, std::vector<std::string>& journal)
        : name(std::move(name)), width(width), height(height), journal(journal) {}

    int32 getWidth() const override { return width; }
    int32 getHeight() const override { return height; }
    bool draw(UDrawDevice*, const URect& source, const URect& destination, int16 mode) override {
        journal.push_back(name + " " + text(source.rect) + " -> " + text(destination.rect) + " mode " +
                          std::to_string(mode));
        return true;
    }
    UBitmap* createScaled(const int32 size[2], int32) override {
        return new RecordingBitmap(name + " " + std::to_string(size[0]) + "x" + std::to_string(size[1]),
                                   size[0], size[1], journal);
    }

    static std::string text(const FRect& r) {
        return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
               "," + std::to_string(r.bottom) + ")";
    }

private:
    std::string name;
    int32 width;
    int32 height;
    std::vector<std::string>& journal;
};
