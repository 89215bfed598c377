// The patchers' stored connection tables: the attribute form (written and read) and the older
// binary form (read only). Both come from project files and are untrusted: nothing is
// allocated by a stored count, a connection names only this patcher, its previous patcher or
// its inner operator, on a bus that operator has, and a list takes a connection only once.
#include "sequencer/audio/graph/patchers/pluxconnectionarrangement.h"
#include "sequencer/audio/graph/patchers/pluxoppatcher.h"
#include "sequencer/audio/graph/patchers/pluxoppatchertables.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fstream.h"

#include <limits>
#include <vector>

using namespace PluxPatcherTables;

namespace {

const char8 kPrevOutputConnections[] = "Prev Output Connections";
const char8 kPrevOutputSpeakerType[] = "Prev Output Speaker Type";
const char8 kPrevOutputConnection[] = "Prev Output Connection";
const char8 kInputConnections[] = "Input Connections";
const char8 kInputSpeakerType[] = "Input Speaker Type";
const char8 kInputConnection[] = "Input Connection";
const char8 kId[] = "ID";
const char8 kArrangementIndex[] = "Arrangement Index";
const char8 kSpeakerType[] = "Speaker Type";

// An int32 attribute stored as a 64-bit integer: fallback when missing; false for a value that
// does not fit (it names nothing this patcher knows).
bool readInt32(const FAttributes& tree, const char8* name, int32 fallback, int32& out) {
    int64 value = fallback;
    tree.getInt(name, value);
    if (value < std::numeric_limits<int32>::min() || value > std::numeric_limits<int32>::max()) return false;
    out = static_cast<int32>(value);
    return true;
}

// One stored connection: what it names and the speaker type there.
struct StoredConnection {
    int32 id;
    int32 bus;
    int32 speakerType;
};

// One stored list: the speaker it belongs to and its connections.
struct StoredEntry {
    int32 speakerType;
    std::vector<StoredConnection> connections;
};

// The older binary form inside its record: every read must stay before the record's end.
class RecordReader {
public:
    RecordReader(FStream& stream, int64 end) : stream(stream), end(end) {}

    bool readInt32(int32& value) {
        if (stream.tell() + 4 > end || !stream.readInt32(value)) return false;
        return true;
    }
    // Whether count items of itemBytes each can still be in the record.
    bool holds(int32 count, int64 itemBytes) const {
        return count >= 0 && static_cast<int64>(count) * itemBytes <= end - stream.tell();
    }

private:
    FStream& stream;
    int64 end;
};

// count entries of the binary form: int32 speaker type, int32 connection count, then per
// connection int32 ID and int32 speaker type (bus 0).
bool readEntries(RecordReader& reader, std::vector<StoredEntry>& entries) {
    int32 count = 0;
    if (!reader.readInt32(count) || !reader.holds(count, 8)) return false;
    for (int32 i = 0; i < count; ++i) {
        StoredEntry entry;
        int32 connections = 0;
        if (!reader.readInt32(entry.speakerType) || !reader.readInt32(connections) ||
            !reader.holds(connections, 8))
            return false;
        for (int32 k = 0; k < connections; ++k) {
            StoredConnection connection{0, 0, 0};
            if (!reader.readInt32(connection.id) || !reader.readInt32(connection.speakerType)) return false;
            entry.connections.push_back(connection);
        }
        entries.push_back(std::move(entry));
    }
    return true;
}

// Whether an operator has the bus a stored connection names.
bool hasBus(const PluxOperator* op, int32 bus, bool input) {
    return op && bus >= 0 && bus < (input ? op->countInputBusses() : op->countOutputBusses());
}

} // namespace

int32 PluxOpPatcher::storedIdOf(const PluxOperator* op, const PluxOperator* self) const {
    if (op && op == self) return kStoredIdPatcher;
    if (op && op == innerOperator) return kStoredIdInner;
    return kStoredIdOther;
}

bool PluxOpPatcher::storeAttributes(FAttributes& attributes) {
    if (!previous) return false;
    const ASpeakerArrangement previousOutput(*previous->getOutputArrangement(0));
    for (int32 i = 0; i < previousOutput.getSpeakerCount(); ++i) {
        const ASpeakerProperty speaker(previousOutput.getSpeakerTypeAt(i));
        auto* entry = new FAttributes;
        entry->setInt(kPrevOutputSpeakerType, speaker.getType());
        for (PluxSpeakerConnection* connection : connectionsOf(previous->outputConnections(speaker))) {
            auto* stored = new FAttributes;
            stored->setInt(kId, storedIdOf(connection->getPeer(), this));
            stored->setInt(kArrangementIndex, connection->getPeerBus());
            stored->setInt(kSpeakerType, connection->getPeerSpeaker().getType());
            entry->addToSubList(kPrevOutputConnection, stored);
        }
        attributes.addToSubList(kPrevOutputConnections, entry);
    }
    const ASpeakerArrangement input(*getInputArrangement(0));
    for (int32 i = 0; i < input.getSpeakerCount(); ++i) {
        auto* entry = new FAttributes;
        entry->setInt(kInputSpeakerType, input.getSpeakerTypeAt(i));
        for (PluxSpeakerConnection* connection : connectionsOf(getInputEntry(i))) {
            auto* stored = new FAttributes;
            stored->setInt(kId, storedIdOf(connection->getPeer(), previous));
            stored->setInt(kArrangementIndex, connection->getPeerBus());
            stored->setInt(kSpeakerType, connection->getPeerSpeaker().getType());
            entry->addToSubList(kInputConnection, stored);
        }
        attributes.addToSubList(kInputConnections, entry);
    }
    return true;
}

bool PluxOpPatcher::restoreAttributes(FAttributes& attributes) {
    if (!previous) return false;
    // An incomplete stored table keeps the tables as they are.
    if (attributes.getListCount(kPrevOutputConnections) < previous->getOutputChannelCount() ||
        attributes.getListCount(kInputConnections) < getInputChannelCount())
        return true;

    previous->clearOutputConnections();
    clearInputConnections();

    // The lists are walked entry by entry, each as far as it goes; nothing is sized by them.
    attributes.rewindList(kPrevOutputConnections);
    while (FAttributes* entry = attributes.getNextFromSubList(kPrevOutputConnections)) {
        int32 speakerType = ASpeakerProperty::kUndefined;
        const bool speakerFits =
            readInt32(*entry, kPrevOutputSpeakerType, ASpeakerProperty::kUndefined, speakerType);
        CmLinkedList* list =
            speakerFits ? previous->outputConnections(ASpeakerProperty(speakerType)) : nullptr;
        entry->rewindList(kPrevOutputConnection);
        while (FAttributes* stored = entry->getNextFromSubList(kPrevOutputConnection)) {
            int32 id = kStoredIdOther, bus = 0, type = ASpeakerProperty::kUndefined;
            const bool fits = readInt32(*stored, kId, kStoredIdOther, id) &&
                              readInt32(*stored, kArrangementIndex, 0, bus) &&
                              readInt32(*stored, kSpeakerType, ASpeakerProperty::kUndefined, type);
            stored->release();
            PluxOperator* target = id == kStoredIdPatcher ? this
                                   : id == kStoredIdInner ? innerOperator
                                                          : nullptr;
            if (fits && list && hasBus(target, bus, true)) appendUnlessNamed(list, target, bus, type);
        }
        entry->release();
    }

    attributes.rewindList(kInputConnections);
    while (FAttributes* entry = attributes.getNextFromSubList(kInputConnections)) {
        int32 speakerType = ASpeakerProperty::kUndefined;
        const bool speakerFits =
            readInt32(*entry, kInputSpeakerType, ASpeakerProperty::kUndefined, speakerType);
        CmLinkedList* list = speakerFits ? inputConnections(ASpeakerProperty(speakerType)) : nullptr;
        entry->rewindList(kInputConnection);
        while (FAttributes* stored = entry->getNextFromSubList(kInputConnection)) {
            int32 id = kStoredIdOther, bus = 0, type = ASpeakerProperty::kUndefined;
            const bool fits = readInt32(*stored, kId, kStoredIdOther, id) &&
                              readInt32(*stored, kArrangementIndex, 0, bus) &&
                              readInt32(*stored, kSpeakerType, ASpeakerProperty::kUndefined, type);
            stored->release();
            PluxOperator* source = id == kStoredIdPatcher ? previous
                                   : id == kStoredIdInner ? innerOperator
                                                          : nullptr;
            if (fits && list && hasBus(source, bus, false)) appendUnlessNamed(list, source, bus, type);
        }
        entry->release();
    }
    notifyChanged(kChanged);
    return true;
}

bool PluxOpPatcher::load(CmArchive& archive) {
    if (!PluxOperator::load(archive)) return false;
    FStream* stream = archive.getStream();
    if (!stream) return false;
    int32 unused = 0;
    int32 length = 0;
    if (!stream->readInt32(unused) || !stream->readInt32(length)) {
        archive.checkStream();
        return false;
    }
    if (length <= 0) return false;

    const int64 start = stream->tell();
    const int64 end = start + length;
    const int64 available = stream->remainingBytes();
    // A record that reaches beyond the stream is cut: it reads as far as the stream goes.
    RecordReader reader(*stream, available >= 0 && available < length ? start + available : end);
    bool complete = false;
    std::vector<StoredEntry> previousEntries;
    std::vector<StoredEntry> inputEntries;
    if (previous) complete = readEntries(reader, previousEntries) && readEntries(reader, inputEntries);

    // The archive continues after the record in any case.
    const bool skipped = available >= length && stream->seek(end, FStreamer::kSeekSet) == end;
    if (!skipped) archive.setError(CmArchive::kStreamError, "PluxOpPatcher");
    if (!previous || !complete || !skipped || archive.checkStream() != 0) return false;

    // The whole record read: the tables take it.
    for (const StoredEntry& entry : previousEntries) {
        CmLinkedList* list = previous->outputConnections(ASpeakerProperty(entry.speakerType));
        if (!list) continue;
        list->removeAll();
        for (const StoredConnection& connection : entry.connections) {
            PluxOperator* target = connection.id == kStoredIdPatcher ? this
                                   : connection.id == kStoredIdInner ? innerOperator
                                                                     : nullptr;
            if (target) appendUnlessNamed(list, target, 0, connection.speakerType);
        }
    }
    for (const StoredEntry& entry : inputEntries) {
        CmLinkedList* list = inputConnections(ASpeakerProperty(entry.speakerType));
        if (!list) continue;
        list->removeAll();
        for (const StoredConnection& connection : entry.connections) {
            PluxOperator* source = connection.id == kStoredIdPatcher ? previous
                                   : connection.id == kStoredIdInner ? innerOperator
                                                                     : nullptr;
            if (source) appendUnlessNamed(list, source, 0, connection.speakerType);
        }
    }
    notifyChanged(kChanged);
    return true;
}
