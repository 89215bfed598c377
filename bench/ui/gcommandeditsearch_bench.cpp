// Speed of the key-command editor's search over 2,000 commands (50 categories of 40): a text that
// only the last command's title holds, searched again from its own match (the walk wraps to the
// top and tests every command), and a text no command holds (every title and category tested).
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/standard/gcommandeditcontroller.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/views/uview.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int32 kCategories = 50;
constexpr int32 kCommandsPerCategory = 40;

void fillManager(GCommandManager& manager) {
    for (int32 c = 0; c < kCategories; ++c) {
        const std::string category = "Category " + std::to_string(c);
        for (int32 i = 0; i < kCommandsPerCategory; ++i) {
            const std::string name = "Command " + std::to_string(c * kCommandsPerCategory + i);
            manager.registerCommand(category.c_str(), name.c_str());
        }
    }
}

void searchCommands(benchmark::State& state, const char16* text) {
    GCommandManager manager;
    fillManager(manager);
    auto* editor = new GCommandEditController(&manager, GCommandEditController::kEditorTemplateName);
    UView* tree = editor->createView(GCommandEditController::kCommandTreeView, nullptr);
    auto* search = static_cast<UStringValue*>(editor->getValue(GCommandEditController::kSearchTextName));
    search->setString(text);
    for (auto _ : state) {
        editor->searchCommand();
        benchmark::DoNotOptimize(editor->getSelectedCommand());
    }
    tree->release();
    editor->release();
}

} // namespace

BENCHMARK_CAPTURE(searchCommands, lastCommand, u"command 1999")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(searchCommands, noMatch, u"no such command")->Unit(benchmark::kMicrosecond);
