/*
 * Keeps the actions of each view in one static map, where at most one action per view is marked as
 * running. Registering, running and forgetting all work on that map. An entry owns a reference on
 * each action it lists, while its running pointer only borrows one of them, so a running action is
 * stopped before its reference is released.
 */
#include "sequencer/ui/script/uieventhandler.h"

#include "sequencer/ui/script/ufilmstripanimation.h"

#include <array>
#include <unordered_map>

namespace {

// The actions of one view and the one of them running now.
struct ViewEvents {
    std::array<UIEventAction*, UIEventHandler::kEventCount> actions{};
    // Not cleared when an action ends by itself, so stop may reach one that has already finished.
    UIEventAction* running = nullptr;
};

std::unordered_map<UView*, ViewEvents>& registeredEvents() {
    static std::unordered_map<UView*, ViewEvents> events;
    return events;
}

bool isEvent(int32 event) {
    return event >= 0 && event < UIEventHandler::kEventCount;
}

} // namespace

UIAnimationEventAction::UIAnimationEventAction(UFilmStripAnimation* animation) : animation(animation) {
    if (animation) animation->addRef();
}

UIAnimationEventAction::~UIAnimationEventAction() {
    if (!animation) return;
    // Other holders may keep the animation alive, and it would then play on without this stop.
    animation->stop();
    animation->release();
}

void UIAnimationEventAction::run() {
    if (animation) animation->start();
}

void UIAnimationEventAction::stop() {
    if (animation) animation->stop();
}

void UIEventHandler::registerAction(UView* view, int32 event, UIEventAction* action) {
    if (!view || !isEvent(event)) return;
    auto& events = registeredEvents();
    ViewEvents& entry = events[view];
    UIEventAction*& slot = entry.actions[size_t(event)];
    // Taken before the old reference is dropped, so registering the same action again cannot
    // destroy it.
    if (action) action->addRef();
    if (slot) {
        if (entry.running == slot) {
            slot->stop();
            entry.running = nullptr;
        }
        slot->release();
    }
    slot = action;
}

UIEventAction* UIEventHandler::getAction(UView* view, int32 event) {
    if (!isEvent(event)) return nullptr;
    auto& events = registeredEvents();
    const auto found = events.find(view);
    return found == events.end() ? nullptr : found->second.actions[size_t(event)];
}

void UIEventHandler::runEvent(UView* view, int32 event) {
    auto& events = registeredEvents();
    const auto found = events.find(view);
    if (found == events.end()) return;
    ViewEvents& entry = found->second;
    if (entry.running) {
        UIEventAction* running = entry.running;
        // Cleared before stop, so a call back into the registry finds nothing running.
        entry.running = nullptr;
        running->stop();
    }
    UIEventAction* action = isEvent(event) ? entry.actions[size_t(event)] : nullptr;
    if (!action) return;
    entry.running = action;
    action->run();
}

void UIEventHandler::forgetView(UView* view) {
    auto& events = registeredEvents();
    const auto found = events.find(view);
    if (found == events.end()) return;
    // Copied and erased first: a call back from stop then finds no entry for the view.
    ViewEvents entry = found->second;
    events.erase(found);
    if (entry.running) entry.running->stop();
    for (UIEventAction* action : entry.actions)
        if (action) action->release();
}
