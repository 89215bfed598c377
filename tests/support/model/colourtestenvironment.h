// The drawing side's colour services as tests give them: one colour set of packed colours and a
// scheme of named colours, installed for the life of the object.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/model/project/mtrackcolorcontroller.h"

#include <map>
#include <string>
#include <vector>

// A colour set the drawing side would give: packed colours that announce their changes.
class ColoursTestSet : public CmObject {
public:
    std::vector<uint32> colours;
};

// The drawing side's colour services over one colour set and a scheme of named colours.
class ColoursTestEnvironment : public ITrackColorEnvironment {
public:
    explicit ColoursTestEnvironment(int32 count = 16) {
        for (int32 i = 0; i < count; ++i) set->colours.push_back(0xFF000000u | uint32(0x101010 * (i + 1)));
        MTrackEventColorController::setEnvironment(this);
    }
    ~ColoursTestEnvironment() override {
        MTrackEventColorController::setEnvironment(nullptr);
        set->release();
    }
    FObject* getEventColorSet(MRoot*) override {
        if (!withSet) return nullptr;
        set->addRef();
        return set;
    }
    int32 countColors(FObject*) override { return int32(set->colours.size()); }
    bool getSetColor(FObject*, int32 index, uint32& packed) override {
        if (index < 0 || index >= int32(set->colours.size())) return false;
        packed = set->colours[index];
        return true;
    }
    int32 indexOfColor(FObject*, uint32 packed) override {
        for (size_t i = 0; i < set->colours.size(); ++i)
            if (set->colours[i] == packed) return int32(i);
        return -1;
    }
    bool hasColorScheme() override { return withScheme; }
    bool findSchemeColor(const char8* name, uint32& packed) override {
        auto found = scheme.find(name);
        if (found == scheme.end()) return false;
        packed = found->second;
        return true;
    }
    bool getCurrentColor(uint32& packed) override {
        if (!hasCurrent) return false;
        packed = current;
        return true;
    }

    ColoursTestSet* set = new ColoursTestSet;
    bool withSet = true;
    bool withScheme = true;
    std::map<std::string, uint32> scheme;
    bool hasCurrent = false;
    uint32 current = 0;
};
