// Speed of the attach layout: one resize of a view with 1000 subviews attached to its edges
// (each subview is moved or stretched through its own setSize), next to a plain loop that makes
// one virtual call per subview and adjusts a rectangle the same way (the reference: the least a
// layout of 1000 children can cost). "Time" is one resize of the parent; "subviews/s" counts the
// children laid out.
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/ui/views/uview.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr uint32 kAttachments[] = {UView::kAttachAll, UView::kAttachRight, UView::kAttachBottom,
                                   UView::kAttachLeft | UView::kAttachRight};

void attachLayout(benchmark::State& state) {
    UpdateHandler::instance(true);
    const int32 count = int32(state.range(0));
    auto* parent = new UView(URect(FRect(0, 0, 1000, 1000)), u"parent");
    for (int32 i = 0; i < count; i++) {
        auto* sub = new UView(URect(FRect(i % 900, i % 900, i % 900 + 50, i % 900 + 20)), nullptr);
        sub->setAttach(kAttachments[i % 4]);
        parent->addSubView(sub);
    }
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        parent->setSize(URect(FRect(0, 0, wide ? 1100 : 1000, wide ? 1050 : 1000)), false);
    }
    state.counters["subviews/s"] =
        benchmark::Counter(double(state.iterations()) * count, benchmark::Counter::kIsRate);
    state.SetLabel("UView::setSize with attach layout");
    parent->release();
}

// The reference: one virtual call per child that moves or stretches a rectangle.
class Child {
public:
    explicit Child(uint32 attach) : attach(attach) {}
    virtual ~Child() = default;
    virtual void parentResized(int32 dx, int32 dy) {
        if (attach & UView::kAttachRight) {
            frame.right += dx;
            if (!(attach & UView::kAttachLeft)) frame.left += dx;
        }
        if (attach & UView::kAttachBottom) {
            frame.bottom += dy;
            if (!(attach & UView::kAttachTop)) frame.top += dy;
        }
    }
    uint32 attach;
    FRect frame{0, 0, 50, 20};
};

void plainVirtualLoop(benchmark::State& state) {
    const int32 count = int32(state.range(0));
    std::vector<std::unique_ptr<Child>> children;
    for (int32 i = 0; i < count; i++) children.push_back(std::make_unique<Child>(kAttachments[i % 4]));
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        const int32 d = wide ? 100 : -100;
        for (auto& child : children) child->parentResized(d, d / 2);
        benchmark::ClobberMemory();
    }
    state.counters["subviews/s"] =
        benchmark::Counter(double(state.iterations()) * count, benchmark::Counter::kIsRate);
    state.SetLabel("plain virtual-call loop (reference)");
}

} // namespace

BENCHMARK(attachLayout)->Arg(1000);
BENCHMARK(plainVirtualLoop)->Arg(1000);
