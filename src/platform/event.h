// Events without arguments or with a few: listeners run in the order they subscribed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace platform {

template <typename... Args>
class Event {
  public:
    using Listener = std::function<void(Args...)>;
    using Handle = int;

    // Adds a listener at the end; the handle unsubscribes it.
    Handle Subscribe(Listener listener) {
        // While listeners run, new ones wait aside: growing the list would move the running one.
        (invoking > 0 ? added : listeners).push_back({nextHandle, std::move(listener)});
        return nextHandle++;
    }
    // Removes the listener; one removed while listeners run (even itself) is skipped from then on.
    void Unsubscribe(Handle handle) {
        auto matches = [handle](const Entry& e) { return e.handle == handle; };
        std::erase_if(added, matches);
        if (invoking == 0) {
            std::erase_if(listeners, matches);
            return;
        }
        for (Entry& e : listeners)
            if (matches(e)) e.handle = kRemoved;  // erased once the call ends
    }
    bool HasListeners() const { return ListenerCount() > 0; }
    int ListenerCount() const {
        auto live = std::count_if(listeners.begin(), listeners.end(),
                                  [](const Entry& e) { return e.handle != kRemoved; });
        return static_cast<int>(live + static_cast<std::ptrdiff_t>(added.size()));
    }

    // Calls every listener in subscription order. Listeners added during the call run from the next one.
    void Invoke(Args... args) {
        struct Running {
            Event& event;
            explicit Running(Event& e) : event(e) { ++event.invoking; }
            ~Running() {
                if (--event.invoking == 0) event.Settle();
            }
        } running(*this);
        for (size_t i = 0; i < listeners.size(); ++i)
            if (listeners[i].handle != kRemoved) listeners[i].listener(args...);
    }

  private:
    static constexpr Handle kRemoved = 0;
    struct Entry {
        Handle handle;
        Listener listener;
    };
    void Settle() {
        std::erase_if(listeners, [](const Entry& e) { return e.handle == kRemoved; });
        for (Entry& e : added) listeners.push_back(std::move(e));
        added.clear();
    }
    std::vector<Entry> listeners;
    std::vector<Entry> added;  // subscribed while listeners were running
    int invoking = 0;          // depth of Invoke calls under way
    Handle nextHandle = 1;
};

}  // namespace platform
