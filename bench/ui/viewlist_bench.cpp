// Speed of the skin's view list. Each figure is a Google Benchmark line: the time per iteration.
//
// - hideAndShowOneItem/200: a vertical list of 200 items (every third compressible, every third
//   sizable, each with its own visibility value) re-laid after one item in the middle is hidden
//   and again after it is shown (its view built anew from its template).
#include "sequencer/ui/layout/uviewlistview.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uidescriptionreader.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/uvalue.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr const char* kViewListBenchSkin = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<skin><templates>"
                                           "<template name=\"Row\" size=\"0,0,200,20\"/>"
                                           "</templates></skin>";

void hideAndShowOneItem(benchmark::State& state) {
    UIWizard* previous = UIWizard::instance();
    previous->addRef();
    UIWizard::setInstance(new UIWizard);
    const std::string text(kViewListBenchSkin);
    UIDescriptionReader reader(text.data(), static_cast<int32>(text.size()));
    if (!reader.parse(nullptr)) {
        state.SkipWithError("the skin does not read");
        UIWizard::setInstance(previous);
        return;
    }
    if (UIDescription* description = reader.takeDescription(true)) {
        UIWizard::instance()->setDescription(description);
        description->release();
    }

    const auto count = static_cast<int32>(state.range(0));
    auto* description = new UViewListDescription;
    description->style = UViewListDescription::kVertical;
    for (int32 i = 0; i < count; ++i) {
        const int32 style = i % 3 == 0   ? UViewListItem::kCompressible
                            : i % 3 == 1 ? UViewListItem::kSizable
                                         : 0;
        auto* item = new UViewListItem(style, "Row");
        item->valueName = ("item" + std::to_string(i)).c_str();
        item->compressOrder = i % 7;
        description->addItem(item);
    }
    auto* list = new UViewListView(URect(FRect(0, 0, 200, count * 15)), description, nullptr);
    UValue* middle = description->items[static_cast<size_t>(count / 2)]->visibilityValue;
    for (auto _ : state) {
        middle->setValueWith(0, true);
        middle->setValueWith(1, true);
        benchmark::DoNotOptimize(list->countSubViews());
    }
    list->release();
    description->release();
    UIWizard::setInstance(previous);
}
BENCHMARK(hideAndShowOneItem)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace
