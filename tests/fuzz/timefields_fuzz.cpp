// Time text typed or pasted into a time display: the first byte chooses the format, the second
// the record's flags, the third the display options and whether the rest is read as narrow or as
// UTF-16 text. What was read is turned into a time, broken into fields again, written as text and
// read back, and every field is nudged.
#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/model/time/conversion/ttimefields.h"
#include "sequencer/model/time/tempo/tconstantmaps.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

void run(TTimeFields& record, TTime& time) {
    if (!record.toTime(time)) return;
    // Linear times of typed text are always finite.
    if (!time.domain.isMusical()) check(std::isfinite(time.value));
    TTimeFields again(record.getType());
    again.setFlags(record.getFlags());
    if (!again.fromTime(time)) return;
    char8 text[TTimeFields::kTextSize];
    int32 length = again.toString(text);
    check(length >= 0 && length < TTimeFields::kTextSize && int32(std::strlen(text)) == length);
    TTimeFields reread(record.getType());
    reread.setFlags(int16(record.getFlags() & TTimeFields::kSigned));
    if (reread.fromString(text)) reread.toTime(time);
    for (int32 i = 0; i < record.getFieldCount(); i++) record.addToField(i, 1);
    record.toTime(time);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const int32 type = int32(data[0] % 18);
    const int16 flags = int16(data[1] & 0x0F);
    const int32 savedOptions = TTimeFields::getTimeDisplayOptions();
    TTimeFields::setTimeDisplayOptions(int32(data[2] & 0x03));
    const bool wide = (data[2] & 0x04) != 0;
    data += 3;
    size -= 3;

    auto* tempo = new TSingleTempoTrack(120.0f);
    auto* signature = new TSimpleSignatureTrack(int32(type % 7) + 1, 4);
    TTime time = TTimeDomain::isMusicalType(type) ? TTime(tempo, signature, 0.0) : TTime(type, 48000.0, 0.0);
    TTimeFields record(type);
    record.setFlags(flags);
    bool read = false;
    if (wide) {
        std::u16string text(size / 2, u'\0');
        for (size_t i = 0; i < text.size(); i++) text[i] = char16(data[2 * i] | (data[2 * i + 1] << 8));
        read = record.fromString(text.c_str());
    } else {
        std::string text(reinterpret_cast<const char*>(data), size);
        read = record.fromString(text.c_str());
    }
    if (read) run(record, time);

    time = TTime();
    signature->release();
    tempo->release();
    TTimeFields::setTimeDisplayOptions(savedOptions);
    return 0;
}
