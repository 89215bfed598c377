// Times and their domains as projects and in-memory copies store them: the binary form of a
// time (`TTime::load`), the in-memory form of a domain (`TTimeDomain::loadLocal`) and the
// attribute form read from an XML tree (`TTime::restoreAttributes`). The first byte picks the
// reader, the rest is its input. Whatever loads must be usable: a finite value, a linear period
// that is finite and above 0 with a finite rate, a musical domain with both its maps. What
// loaded is converted, saved and loaded once more.
#include "sequencer/foundation/archives/fxmlrootarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/model/time/signature/tsignaturetrack.h"
#include "sequencer/model/time/tempo/ttempotrack.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cmath>
#include <cstdlib>

namespace {

void checkDomain(const TTimeDomain& domain) {
    if (domain.isMusical()) {
        if (!domain.tempoTrack || !domain.signatureTrack) std::abort();
    } else if (!std::isfinite(domain.period) || domain.period <= 0.0 || !std::isfinite(1.0 / domain.period) ||
               domain.tempoTrack || domain.signatureTrack) {
        std::abort();
    }
}

void use(TTime& time) {
    checkDomain(time.domain);
    if (!std::isfinite(time.value)) std::abort();
    time.convertTo(gSecondsDomain);
    time.domain.getUnitsPerDay();
    TTime copy(time);
    copy += TTime(gSecondsDomain, 1.0);
    FMemoryStream saved;
    bool written = false;
    {
        CmBinaryArchive writer(&saved, true);
        written = time.save(writer);
    }
    if (!written) return;
    saved.rewind();
    TTime again;
    CmBinaryArchive reader(&saved, false);
    const bool loaded = again.load(reader);
    // A linear time always comes back; a musical one as far as its maps can store themselves.
    if (!time.domain.isMusical() &&
        (!loaded || again.value != time.value || again.domain.type != time.domain.type))
        std::abort();
    checkDomain(again.domain);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    FMemoryStream input;
    fuzz::fill(input, data + 1, size - 1);
    switch (data[0] % 3) {
    case 0: {
        TTime time(TTimeDomain::kSamples, 48000.0, 1.0);
        CmBinaryArchive reader(&input, false);
        time.load(reader);
        use(time);
        break;
    }
    case 1: {
        TTimeDomain domain(TTimeDomain::kFrames25, 0.0);
        CmBinaryArchive reader(&input, false);
        const TTimeDomain::LoadResult result = domain.loadLocal(reader);
        if (result == TTimeDomain::kRefused && domain.type != TTimeDomain::kFrames25) std::abort();
        checkDomain(domain);
        TTime time(domain, 2.0);
        use(time);
        break;
    }
    default: {
        auto* tree = new FAttributes;
        {
            FXmlRootArchive archive(&input, 0);
            archive.readTree("Settings", tree);
        }
        TTime time(TTimeDomain::kSamples, 44100.0, 3.0);
        time.restoreAttributes(*tree);
        use(time);
        FAttributes stored;
        time.storeAttributes(stored);
        TTime back;
        back.restoreAttributes(stored);
        checkDomain(back.domain);
        tree->release();
        break;
    }
    }
    return 0;
}
