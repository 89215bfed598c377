// Text conversion speed: UTF-16 <-> Windows-1252 and UTF-16 <-> UTF-8, for short and long texts,
// against a reference (a plain widening or narrowing loop for the single-byte page, ICU for UTF-8).
// Prints the Google Benchmark lines and then a table in MB/s of input text.
#include "sequencer/base/strings/codepage.h"
#include "sequencer/base/strings/fstring.h"

#include <benchmark/benchmark.h>
#include <unicode/ustring.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Each size is also the suffix of a run's name, as in "widen1252/16", which printTable puts
// together again to find the rate.
constexpr int64 kShort = 16;
constexpr int64 kLong = 64 * 1024;

// Mostly ASCII with some Western European letters, as names and paths are.
std::string narrowText(int64 n) {
    // One copy is 27 bytes, one per character. The first 16 hold a single accented letter, so the
    // byte 0x80, which Windows-1252 maps outside Latin-1, occurs in the long text only.
    static const char8 sample[] = "Take 12 - Caf\xE9 Andr\xE9 \x80 Mix\xFC";
    std::string s;
    while (int64(s.size()) < n) s += sample;
    // The loop overshoots by up to one copy; this cuts the text to exactly n bytes, in mid-word if
    // need be. 65536 bytes are 2427 whole copies and 7 bytes more.
    s.resize(size_t(n));
    return s;
}

std::u16string wideText(int64 n) {
    std::string narrow = narrowText(n);
    // One UTF-16 unit per byte is enough because every Windows-1252 character lies in the basic
    // plane.
    std::u16string wide(narrow.size(), u'\0');
    convertToWide(kCodePageAnsi, narrow.data(), int32(narrow.size()), wide.data(), int32(wide.size()));
    return wide;
}

// n counts characters, not bytes: the 16-character text takes 17 bytes here, as its one accented
// letter needs two.
std::string utf8Text(int64 n) {
    std::u16string wide = wideText(n);
    return utf16ToUtf8(wide.c_str(), int32(wide.size()));
}

void widen1252(benchmark::State& state) {
    std::string in = narrowText(state.range(0));
    std::vector<char16> out(in.size() + 1);
    // The text and the output buffer are made before this loop, so their allocation stays out of
    // the timing.
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            convertToWide(kCodePageAnsi, in.data(), int32(in.size()), out.data(), int32(out.size())));
        benchmark::ClobberMemory();
    }
    // This call yields the bytes_per_second counter that TableReporter collects; without it the
    // run would have no rate in the table.
    state.SetBytesProcessed(state.iterations() * int64(in.size()));
}

void widenLoopReference(benchmark::State& state) {
    std::string in = narrowText(state.range(0));
    std::vector<char16> out(in.size() + 1);
    for (auto _ : state) {
        // The cast through uint8 stops sign extension where char8 is signed: 0xE9 would otherwise
        // widen to 0xFFE9. The loop copies values without a code page table, so 0x80 becomes
        // U+0080 and not the euro sign U+20AC.
        for (size_t i = 0; i < in.size(); ++i) out[i] = char16(uint8(in[i]));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64(in.size()));
}

void narrow1252(benchmark::State& state) {
    std::u16string in = wideText(state.range(0));
    std::vector<char8> out(in.size() + 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            convertToMultiByte(kCodePageAnsi, in.data(), int32(in.size()), out.data(), int32(out.size())));
        benchmark::ClobberMemory();
    }
    // The input is UTF-16, two bytes per unit: 16 characters count as 32 bytes per pass, against
    // 16 in widen1252. Rates of opposite directions therefore don't compare directly.
    state.SetBytesProcessed(state.iterations() * int64(in.size()) * 2);
}

void narrowLoopReference(benchmark::State& state) {
    std::u16string in = wideText(state.range(0));
    std::vector<char8> out(in.size() + 1);
    for (auto _ : state) {
        // Units from 0x100 up, such as the euro sign in the long text, become '?'; the reference
        // does no table lookup for them.
        for (size_t i = 0; i < in.size(); ++i) out[i] = in[i] < 0x100 ? char8(in[i]) : '?';
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64(in.size()) * 2);
}

void utf8ToWide(benchmark::State& state) {
    std::string in = utf8Text(state.range(0));
    // UTF-8 never yields more UTF-16 units than it has bytes (four bytes give at most a surrogate
    // pair), so the byte count bounds the output.
    std::vector<char16> out(in.size() + 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            convertToWide(kCodePageUtf8, in.data(), int32(in.size()), out.data(), int32(out.size())));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64(in.size()));
}

void utf8ToWideIcuReference(benchmark::State& state) {
    std::string in = utf8Text(state.range(0));
    std::vector<UChar> out(in.size() + 1);
    for (auto _ : state) {
        // Reset on every pass, because ICU functions return at once when handed a failure code;
        // one kept from an earlier pass would leave the rest timing an empty call.
        UErrorCode error = U_ZERO_ERROR;
        int32_t n = 0;
        u_strFromUTF8(out.data(), int32_t(out.size()), &n, in.data(), int32_t(in.size()), &error);
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64(in.size()));
}

void wideToUtf8(benchmark::State& state) {
    std::u16string in = wideText(state.range(0));
    // Three bytes per unit is the worst case: a basic-plane character takes up to three, a
    // surrogate pair four for its two units. 16 units get 49 bytes.
    std::vector<char8> out(in.size() * 3 + 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            convertToMultiByte(kCodePageUtf8, in.data(), int32(in.size()), out.data(), int32(out.size())));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64(in.size()) * 2);
}

void wideToUtf8IcuReference(benchmark::State& state) {
    std::u16string in = wideText(state.range(0));
    std::vector<char> out(in.size() * 3 + 1);
    for (auto _ : state) {
        UErrorCode error = U_ZERO_ERROR;
        int32_t n = 0;
        u_strToUTF8(out.data(), int32_t(out.size()), &n, in.data(), int32_t(in.size()), &error);
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64(in.size()) * 2);
}

// The String round trip that text8/text16 make: allocation included.
void stringRoundTrip1252(benchmark::State& state) {
    std::string in = narrowText(state.range(0));
    // Built once, outside the timing; the same object goes through every pass.
    String s(in.c_str());
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.text16());
        benchmark::DoNotOptimize(s.text8());
    }
    // Counts two bytes per character for the whole round trip, 32 for the short text.
    state.SetBytesProcessed(state.iterations() * int64(in.size()) * 2);
}

// The function's name and the argument form the run's name. Renaming a function, or adding an
// option that extends the name, needs the same change in printTable's rows or lookups.
BENCHMARK(widen1252)->Arg(kShort)->Arg(kLong);
BENCHMARK(widenLoopReference)->Arg(kShort)->Arg(kLong);
BENCHMARK(narrow1252)->Arg(kShort)->Arg(kLong);
BENCHMARK(narrowLoopReference)->Arg(kShort)->Arg(kLong);
BENCHMARK(utf8ToWide)->Arg(kShort)->Arg(kLong);
BENCHMARK(utf8ToWideIcuReference)->Arg(kShort)->Arg(kLong);
BENCHMARK(wideToUtf8)->Arg(kShort)->Arg(kLong);
BENCHMARK(wideToUtf8IcuReference)->Arg(kShort)->Arg(kLong);
BENCHMARK(stringRoundTrip1252)->Arg(kShort)->Arg(kLong);

// Keeps every run so that the table can pair ours with the reference.
class TableReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // The base class prints the usual console lines; without this call only the table would
        // appear.
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            auto found = run.counters.find("bytes_per_second");
            // A later run of the same name replaces the earlier rate. Megabytes are decimal, 1e6
            // bytes.
            if (found != run.counters.end()) rates[run.benchmark_name()] = found->second.value / 1e6;
        }
    }

    void printTable() const {
        struct Row {
            const char* label;
            const char* ours;
            const char* reference;
        };
        const Row rows[] = {
            {"Windows-1252 -> UTF-16", "widen1252", "widenLoopReference"},
            {"UTF-16 -> Windows-1252", "narrow1252", "narrowLoopReference"},
            {"UTF-8 -> UTF-16", "utf8ToWide", "utf8ToWideIcuReference"},
            {"UTF-16 -> UTF-8", "wideToUtf8", "wideToUtf8IcuReference"},
            {"String text16+text8", "stringRoundTrip1252", nullptr},
        };
        std::printf("\n%-26s %8s %12s %12s %7s\n", "conversion", "chars", "ours MB/s", "ref MB/s", "ratio");
        for (const Row& row : rows) {
            for (int64 size : {kShort, kLong}) {
                std::string suffix = "/" + std::to_string(size);
                double ours = lookup(row.ours + suffix);
                double reference = row.reference ? lookup(row.reference + suffix) : 0;
                // A rate of 0 means no reference exists or its run was filtered out; both print
                // dashes and avoid dividing by zero. A ratio above 1 means ours is faster.
                if (reference > 0)
                    std::printf("%-26s %8lld %12.1f %12.1f %7.2f\n", row.label, static_cast<long long>(size),
                                ours, reference, ours / reference);
                else
                    std::printf("%-26s %8lld %12.1f %12s %7s\n", row.label, static_cast<long long>(size),
                                ours, "-", "-");
            }
        }
        std::printf("(reference: a plain loop for Windows-1252, ICU for UTF-8; MB/s of input)\n");
    }

private:
    // Gives 0 for a run that did not take place, so a filtered benchmark shows as 0.0 in the
    // table.
    double lookup(const std::string& name) const {
        auto found = rates.find(name);
        return found == rates.end() ? 0 : found->second;
    }

    std::map<std::string, double> rates;
};

} // namespace

// Weak, so that a main of another benchmark source in this program takes precedence; the table is
// then left out and the console lines still give the rates.
__attribute__((weak)) int main(int argc, char** argv) {
    // Takes the library's own flags out of argv, so whatever is left for the next check is unknown
    // and ends the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Only after the runs, since ReportRuns fills the rates while they go on.
    reporter.printTable();
    benchmark::Shutdown();
    return 0;
}
