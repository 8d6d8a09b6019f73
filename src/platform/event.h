// Events without arguments or with a few: listeners run in the order they subscribed.
#pragma once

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
        listeners.push_back({nextHandle, std::move(listener)});
        return nextHandle++;
    }
    void Unsubscribe(Handle handle) {
        std::erase_if(listeners, [handle](const Entry& e) { return e.handle == handle; });
    }
    bool HasListeners() const { return !listeners.empty(); }
    int ListenerCount() const { return static_cast<int>(listeners.size()); }

    // Calls every listener in subscription order. Listeners added during the call run from the next one.
    void Invoke(Args... args) {
        size_t count = listeners.size();
        for (size_t i = 0; i < count && i < listeners.size(); ++i) listeners[i].listener(args...);
    }

private:
    struct Entry {
        Handle handle;
        Listener listener;
    };
    std::vector<Entry> listeners;
    Handle nextHandle = 1;
};

}  // namespace platform
