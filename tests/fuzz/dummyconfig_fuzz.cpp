// The dummy device's configuration text read from outside (HALYX_DUMMY, `Control::configure`):
// key=value pairs, among them the injected unplug and plug-back blocks and the unplug file.
//
// Properties: a text that parses gives a configuration that validates, within every bound (the
// channels, the block size, the buffer periods, a plug-back only after an earlier unplug, an
// unplug file that is an absolute path without list separators or control characters); one
// that does not parse names why and leaves the configuration as it was.
#include "components/halyx/dummy/dummyconfig.h"
#include "tests/fuzz/fuzzsupport.h"

#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using halyx::dummy::DummyConfig;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    DummyConfig config;
    const DummyConfig before = config;
    std::string error;
    if (!config.parse(text, error)) {
        if (error.empty()) fuzz::fail("a refused text gave no reason");
        if (!(config == before)) fuzz::fail("a refused text changed the configuration");
        return 0;
    }
    std::string why;
    if (!config.validate(why)) fuzz::fail("a parsed configuration does not validate");
    if (config.inputs < 0 || config.inputs > DummyConfig::kMaxChannels || config.outputs < 0 ||
        config.outputs > DummyConfig::kMaxChannels)
        fuzz::fail("channels outside their bounds");
    if (config.blockSize < DummyConfig::kMinBlock || config.blockSize > DummyConfig::kMaxBlock)
        fuzz::fail("a block size outside its bounds");
    if (config.bufferPeriods < 2 || config.bufferPeriods > 1024)
        fuzz::fail("buffer periods outside their bounds");
    if (config.plugBackBlock >= 0 && (config.unplugBlock < 0 || config.plugBackBlock <= config.unplugBlock))
        fuzz::fail("a plug-back without an earlier unplug");
    if (!config.unplugFile.empty()) {
        if (config.unplugFile.front() != '/') fuzz::fail("a relative unplug file");
        for (const char c : config.unplugFile)
            if (c == ',' || c == '(' || c == ')' || static_cast<unsigned char>(c) < 0x20)
                fuzz::fail("an unplug file with a separator or a control character");
    }
    return 0;
}
