/*
 * Reads the dummy device's configuration from text, from the environment and from stored settings,
 * and checks it. All sources end in set(), which checks one value, and then in validate(), which
 * checks values against each other. The check of combinations waits until the whole input is read,
 * so the order of the keys does not matter. parse() and applySettings() work on a copy and assign
 * it to the object only after both steps succeed, so a bad entry leaves the old configuration
 * whole.
 */
#include "components/halyx/dummy/dummyconfig.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"

namespace halyx::dummy {

namespace {

// Compared exactly by isStandardRate: whole numbers of this size have an exact double, so text
// such as 44100 meets its entry without a tolerance.
constexpr double kStandardRates[] = {11025, 22050, 32000,  44100,  48000,  64000,
                                     88200, 96000, 176400, 192000, 352800, 384000};
// The nine products of 25/24, 1 and 0.96 with 1.001, 1 and 1/1.001. They are not exact in binary,
// hence the tolerance in isStandardPullFactor.
constexpr double kPullFactors[] = {
    (25.0 / 24.0) * 1.001, 25.0 / 24.0, (25.0 / 24.0) / 1.001,   1.001, 1.0, 1000.0 / 1001.0,
    0.96 * 1.001,          0.96,        0.96 * (1000.0 / 1001.0)};

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool toInt(std::string_view s, int64& out) {
    s = trim(s);
    if (s.empty()) return false;
    // The number must use up the whole text, so "12x" is refused, as is a value too large for
    // int64. from_chars takes no leading plus sign either.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

bool toDouble(std::string_view s, double& out) {
    s = trim(s);
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // from_chars also accepts "inf" and "nan", which the range checks of the callers are not
    // written for; isfinite keeps them out.
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

bool inRange(std::string_view value, int64 low, int64 high, int64& out) {
    return toInt(value, out) && out >= low && out <= high;
}

// "loop(3,2)" -> name "loop", arguments "3,2".
void splitCall(std::string_view s, std::string_view& name, std::string_view& args, bool& hasArgs) {
    s = trim(s);
    const size_t open = s.find('(');
    // An open parenthesis was found before back() is evaluated, so the text is not empty there.
    // Text without a closing parenthesis at its end is passed on whole as the name and then
    // matches no signal.
    hasArgs = open != std::string_view::npos && s.back() == ')';
    if (!hasArgs) {
        name = s;
        args = {};
        return;
    }
    name = trim(s.substr(0, open));
    // For "loop(3,2)" open is 4 and the size 9, so 3 characters from position 5 are taken.
    args = s.substr(open + 1, s.size() - open - 2);
}

bool parseSignal(std::string_view value, InputSignal& out, std::string& error) {
    std::string_view name, args;
    bool hasArgs = false;
    splitCall(value, name, args, hasArgs);
    // Built up apart from out, which is assigned only at the end, so a refused signal leaves the
    // caller's value as it was.
    InputSignal s;
    if (name == "identity" && !hasArgs) {
        s.kind = InputKind::kIdentity;
    } else if (name == "silence" && !hasArgs) {
        s.kind = InputKind::kSilence;
    } else if (name == "sine") {
        s.kind = InputKind::kSine;
        // A plain "sine" keeps the default of 1000 Hz, while "sine()" has empty arguments and is
        // refused.
        if (hasArgs && (!toDouble(args, s.sineHz) || s.sineHz <= 0)) {
            error = "sine needs a positive frequency";
            return false;
        }
    } else if (name == "loop" && hasArgs) {
        s.kind = InputKind::kLoop;
        const size_t comma = args.find(',');
        int64 output = 0, delay = 1;
        // Without a comma, substr up to npos takes the whole argument and the delay stays at 1.
        // The text counts outputs from 1 and the field from 0: "loop(3,2)" gives loopOutput 2 and
        // loopDelay 2. Whether that output exists is left to validate().
        if (!inRange(args.substr(0, comma), 1, DummyConfig::kMaxChannels, output) ||
            (comma != std::string_view::npos && !inRange(args.substr(comma + 1), 1, 1024, delay))) {
            error = "loop needs an output from 1 and a delay of 1 to 1024 blocks";
            return false;
        }
        s.loopOutput = static_cast<int32>(output - 1);
        s.loopDelay = static_cast<int32>(delay);
    } else {
        error = "unknown signal '" + std::string(value) + "'";
        return false;
    }
    out = s;
    return true;
}

} // namespace

bool DummyConfig::isStandardRate(double rate) {
    return std::find(std::begin(kStandardRates), std::end(kStandardRates), rate) != std::end(kStandardRates);
}

bool DummyConfig::isStandardPullFactor(double factor) {
    // The tolerance accepts factors written with rounded decimals. The factors lie more than
    // 0.0009 apart, so a value can match no more than one of them.
    return std::any_of(std::begin(kPullFactors), std::end(kPullFactors),
                       [&](double f) { return std::fabs(f - factor) < 1e-9; });
}

bool DummyConfig::set(std::string_view key, std::string_view value, std::string& error) {
    key = trim(key);
    int64 n = 0;
    double d = 0;
    auto fail = [&](const char* what) {
        // The new text is complete before it is assigned, so what may point into error itself, as
        // it does when a signal is refused.
        error = std::string(key) + ": " + what;
        return false;
    };
    if (key == "in" || key == "out") {
        if (!inRange(value, 0, kMaxChannels, n)) return fail("channels must be 0 to 4096");
        (key == "in" ? inputs : outputs) = static_cast<int32>(n);
    } else if (key == "rate") {
        if (!toDouble(value, d) || !isStandardRate(d)) return fail("not a standard sample rate");
        sampleRate = d;
    } else if (key == "block") {
        if (!inRange(value, kMinBlock, kMaxBlock, n)) return fail("block size must be 16 to 8192");
        blockSize = static_cast<int32>(n);
    } else if (key == "speed") {
        if (!toDouble(value, d) || d < 0 || d > 1000) return fail("speed must be 0 to 1000");
        speed = d;
    } else if (key == "periods") {
        if (!inRange(value, 2, 1024, n)) return fail("buffer periods must be 2 to 1024");
        bufferPeriods = static_cast<int32>(n);
    } else if (key == "latin" || key == "latout") {
        // The -1 that means one block cannot be given as text; it is in force as long as the key
        // is absent.
        if (!inRange(value, 0, 1 << 20, n)) return fail("latency must be 0 to 1048576 samples");
        (key == "latin" ? inputLatency : outputLatency) = n;
    } else if (key == "clock") {
        if (!inRange(value, 0, 1, n)) return fail("clock source must be 0 or 1");
        clockSource = static_cast<int32>(n);
    } else if (key == "monitor") {
        if (!inRange(value, 0, 1, n)) return fail("must be 0 or 1");
        directMonitoring = n != 0;
    } else if (key == "pull") {
        if (!toDouble(value, d) || !isStandardPullFactor(d)) return fail("not a standard pull factor");
        pullFactor = d;
    } else if (key == "bits") {
        if (!toInt(value, n) || (n != 16 && n != 24)) return fail("must be 16 or 24");
        identityBits = static_cast<int32>(n);
    } else if (key == "unplug" || key == "plugback") {
        if (!inRange(value, 0, int64(1) << 40, n)) return fail("block must be 0 or more");
        (key == "unplug" ? unplugBlock : plugBackBlock) = n;
    } else if (key == "unplugfile") {
        // Only ever looked at (stat), never opened or written; a relative name would depend on
        // the program's working folder, and the list separators would cut it.
        const std::string_view path = trim(value);
        // The path is kept without surrounding blanks, and an empty value is refused rather than
        // taken as switching the file off.
        if (path.empty() || path.front() != '/' || path.size() > 4096)
            return fail("must be an absolute path");
        for (const char c : path) {
            if (c == ',' || c == '(' || c == ')' || static_cast<unsigned char>(c) < 0x20)
                return fail("must not hold ',', '(', ')' or control characters");
        }
        unplugFile = std::string(path);
    } else if (key == "signal") {
        InputSignal s;
        if (!parseSignal(value, s, error)) return fail(error.c_str());
        defaultSignal = s;
    } else if (key.substr(0, 6) == "signal") {
        InputSignal s;
        // Reached after the plain "signal" key was ruled out, so a number must follow: "signal3"
        // sets index 2. It is not compared with inputs, because "in" may come later in the list.
        if (!inRange(key.substr(6), 1, kMaxChannels, n)) return fail("unknown key");
        if (!parseSignal(value, s, error)) return fail(error.c_str());
        const int32 index = static_cast<int32>(n - 1);
        auto it =
            std::find_if(signals.begin(), signals.end(), [&](const auto& e) { return e.first == index; });
        // A repeated key replaces its entry, which keeps one entry per input; signalOf returns the
        // first it finds.
        if (it != signals.end()) {
            it->second = s;
        } else {
            signals.emplace_back(index, s);
        }
    } else {
        return fail("unknown key");
    }
    return true;
}

bool DummyConfig::parse(std::string_view text, std::string& error) {
    DummyConfig next = *this;
    // Commas inside parentheses belong to the signal's arguments: "in=4,signal=loop(2,1)" is two
    // items, not three.
    int32 depth = 0;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        // A comma is imagined behind the last character, so that the last item is handled by the
        // same path as the others.
        const char ch = i < text.size() ? text[i] : ',';
        if (ch == '(') ++depth;
        if (ch == ')') --depth;
        if (ch != ',' || depth > 0) continue;
        std::string_view item = trim(text.substr(start, i - start));
        start = i + 1;
        if (item.empty()) continue;
        // Split at the first equals sign, so a file path may contain further ones.
        const size_t eq = item.find('=');
        if (eq == std::string_view::npos) {
            error = "'" + std::string(item) + "' is not key=value";
            return false;
        }
        if (!next.set(item.substr(0, eq), item.substr(eq + 1), error)) return false;
    }
    if (!next.validate(error)) return false;
    *this = next;
    return true;
}

bool DummyConfig::validate(std::string& error) const {
    auto check = [&](const InputSignal& s, const char* where) {
        // loopOutput counts from 0: with 2 outputs, "loop(3)" holds index 2 and is refused, and
        // the message adds 1 to name it as the user wrote it.
        if (s.kind == InputKind::kLoop && s.loopOutput >= outputs) {
            error =
                std::string(where) + ": loop output " + std::to_string(s.loopOutput + 1) + " does not exist";
            return false;
        }
        return true;
    };
    if (plugBackBlock >= 0 && (unplugBlock < 0 || plugBackBlock <= unplugBlock)) {
        error = "plugback: needs an unplug at an earlier block";
        return false;
    }
    if (inputs > 0 && !check(defaultSignal, "signal")) return false;
    for (const auto& [index, s] : signals) {
        // Signals for inputs beyond the current count are kept unchecked. They have no effect
        // until the count is raised, and that passes through validate() again.
        if (index < inputs && !check(s, ("signal" + std::to_string(index + 1)).c_str())) return false;
    }
    return true;
}

bool DummyConfig::applyEnvironment(std::string& error) {
    const char* text = std::getenv("HALYX_DUMMY");
    // An empty variable counts as unset.
    if (!text || !*text) return true;
    if (parse(text, error)) return true;
    error = "HALYX_DUMMY: " + error;
    return false;
}

bool DummyConfig::applySettings(FDefaults& group, std::string& error) {
    // The injected unplug, plug-back and unplug file are no settings: a stored one would pull the
    // cable at every start.
    static constexpr const char8* kKeys[] = {"in",      "out",   "rate",   "block", "speed",
                                             "periods", "latin", "latout", "clock", "monitor",
                                             "pull",    "bits",  "signal"};
    DummyConfig next = *this;
    auto apply = [&](const char8* key) {
        if (!group.contains(key)) return true;
        std::string value;
        if (const char8* text = group.getString8(key)) {
            value = text;
        } else {
            // An integer cell reads 0 as a float and a float cell 0 as an integer, so the
            // non-zero one is the value. Floats as exact text: a stored pull factor stays standard.
            char buffer[40];
            const int64 integer = group.getInt(key);
            if (integer != 0) {
                std::snprintf(buffer, sizeof(buffer), "%lld", static_cast<long long>(integer));
            } else {
                // 17 significant digits bring a double back unchanged when the text is parsed
                // again in set().
                std::snprintf(buffer, sizeof(buffer), "%.17g", group.getFloat(key));
            }
            value = buffer;
        }
        return next.set(key, value, error);
    };
    bool ok = true;
    // Stops at the first refused key, so error still describes that one when the group's name is
    // put in front of it.
    for (const char8* key : kKeys) ok = ok && apply(key);
    char key[24]; // "signal" and any int32
    // The keys are tried one by one for each possible input, whatever the number of inputs, so a
    // stored signal survives a smaller "in" value.
    for (int32 k = 1; ok && k <= kMaxChannels; ++k) {
        std::snprintf(key, sizeof(key), "signal%d", k);
        ok = apply(key);
    }
    if (!ok || !next.validate(error)) {
        error = std::string(kSettingsGroup) + " settings: " + error;
        return false;
    }
    *this = next;
    return true;
}

bool DummyConfig::applyDefaults(std::string& error) {
    FDefaultPool* pool = FDefaultPool::instance();
    FDefaults* group = pool ? pool->getDefaults(kSettingsGroup, 0, false) : nullptr;
    // A missing pool or group means there is nothing to apply and counts as success.
    return !group || applySettings(*group, error);
}

InputSignal DummyConfig::signalOf(int32 input) const {
    for (const auto& [index, s] : signals) {
        if (index == input) return s;
    }
    return defaultSignal;
}

} // namespace halyx::dummy
