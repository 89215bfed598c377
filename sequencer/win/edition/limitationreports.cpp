/*
 * Gathers the texts shown after a project load in one shared collector, which each operation locks
 * before touching its contents. Switching collecting on starts a fresh batch, report and addLine
 * fill it, and takeTexts empties the queue.
 */
#include "sequencer/win/edition/limitationreports.h"

#include <mutex>
#include <string>

namespace {

struct Collector {
    std::mutex lock;
    bool collecting = false;
    std::vector<std::string> names;
    std::vector<String> texts;
};

Collector& collector() {
    static Collector instance;
    return instance;
}

} // namespace

void LimitationReports::setCollecting(bool on) {
    Collector& c = collector();
    std::lock_guard<std::mutex> guard(c.lock);
    // Only the change from off to on clears, so switching on twice within one load keeps what is
    // already queued.
    if (on && !c.collecting) {
        c.names.clear();
        c.texts.clear();
    }
    c.collecting = on;
}

bool LimitationReports::isCollecting() {
    Collector& c = collector();
    std::lock_guard<std::mutex> guard(c.lock);
    return c.collecting;
}

void LimitationReports::report(const char8* name, const ConstString& text) {
    if (!name || !*name) return;
    Collector& c = collector();
    std::lock_guard<std::mutex> guard(c.lock);
    if (!c.collecting) return;
    // Compares characters, not pointers; the first text given for a name wins.
    for (const std::string& known : c.names)
        if (known == name) return;
    c.names.emplace_back(name);
    c.texts.emplace_back(text);
}

void LimitationReports::addLine(const ConstString& text) {
    if (text.isEmpty()) return;
    Collector& c = collector();
    std::lock_guard<std::mutex> guard(c.lock);
    if (!c.collecting) return;
    c.texts.emplace_back(text);
}

std::vector<String> LimitationReports::takeTexts() {
    Collector& c = collector();
    std::lock_guard<std::mutex> guard(c.lock);
    std::vector<String> texts;
    // The names stay, so a name reported again later in the same load still queues nothing.
    texts.swap(c.texts);
    return texts;
}

void LimitationReports::clear() {
    Collector& c = collector();
    std::lock_guard<std::mutex> guard(c.lock);
    c.collecting = false;
    c.names.clear();
    c.texts.clear();
}
