#include "sequencer/base/objects/onetimeprocedure.h"

#include "sequencer/base/containers/tarray.h"

#include <cstring>
#include <vector>

namespace {

// Orders the procedures by level as an unsigned number; a negative level sorts after every other.
struct OneTimeProcedureSorter {
    const OneTimeProcedure* procedure = nullptr;

    uint32 key() const { return procedure ? procedure->getLevel() : 0; }
    bool operator==(const OneTimeProcedureSorter& other) const { return key() == other.key(); }
};

using ProcedureList = TOrderedArray<OneTimeProcedureSorter>;

ProcedureList* initProcedures = nullptr;
ProcedureList* exitProcedures = nullptr;
bool startupBegun = false;

// Every record ever registered, by kind, kept when the lists run or are discarded.
std::vector<const OneTimeProcedure*>& registeredProcedures(bool isInit) {
    static std::vector<const OneTimeProcedure*> init;
    static std::vector<const OneTimeProcedure*> exit;
    return isInit ? init : exit;
}

ProcedureList* makeProcedureList() {
    return new ProcedureList(64, 64);
}

} // namespace

OneTimeProcedure::OneTimeProcedure(bool isInit, Callback callback, const char8* name, int32 level)
    : name(name), level(level), callback(callback) {
    ProcedureList*& list = isInit ? initProcedures : exitProcedures;
    if (!list) list = makeProcedureList();
    list->add(OneTimeProcedureSorter{this});
    registeredProcedures(isInit).push_back(this);
}

bool runInitProcedures(uint32 maxLevel) {
    startupBegun = true;
    if (!initProcedures) return true;
    bool result = true;
    for (int32 i = 0; i < initProcedures->getCount(); i++) {
        const OneTimeProcedure* procedure = initProcedures->at(i).procedure;
        if (procedure->getLevel() > maxLevel) {
            // The rest waits for a later step; the ones that ran leave the list.
            if (i > 0) initProcedures->removeRange(0, i - 1);
            return true;
        }
        if (!procedure->run()) {
            result = false;
            break;
        }
    }
    delete initProcedures;
    initProcedures = nullptr;
    return result;
}

bool runExitProcedures() {
    if (!exitProcedures) return true;
    if (startupBegun)
        for (int32 i = 0; i < exitProcedures->getCount(); i++) exitProcedures->at(i).procedure->run();
    delete exitProcedures;
    exitProcedures = nullptr;
    return true;
}

void discardProcedures() {
    delete initProcedures;
    initProcedures = nullptr;
    delete exitProcedures;
    exitProcedures = nullptr;
}

int32 countProcedures(bool isInit, const char8* name, uint32 level) {
    if (!name) return 0;
    int32 count = 0;
    for (const OneTimeProcedure* procedure : registeredProcedures(isInit))
        if (procedure->getLevel() == level && std::strcmp(procedure->getName(), name) == 0) ++count;
    return count;
}
