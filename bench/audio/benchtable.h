// A Google Benchmark reporter for programs that print their own table: it keeps the adjusted
// real time per iteration of every run under the run's name (without its "/min_time:" part)
// and prints one dot per run on stderr so that long sessions show progress.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class TableReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            std::string name = run.benchmark_name();
            size_t options = name.find("/min_time:");
            if (options != std::string::npos) name.resize(options);
            nsPerIteration[name] = run.GetAdjustedRealTime();
            std::fputc('.', stderr);
        }
    }

    // The time per iteration of the named run, 0 for a run that did not happen.
    double figure(const std::string& name) const {
        auto found = nsPerIteration.find(name);
        return found == nsPerIteration.end() ? 0.0 : found->second;
    }

    std::map<std::string, double> nsPerIteration;
};

// Takes the benchmark options from the command line, runs what they select into the reporter and
// ends its line of dots.
inline void runForTable(TableReporter& reporter, int* argc, char** argv) {
    benchmark::Initialize(argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::fputc('\n', stderr);
}
