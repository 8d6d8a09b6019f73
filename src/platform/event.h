// Events without arguments or with a few: listeners run in the order they subscribed.
//
// A subscription never outlives what it calls. A component subscribes naming itself as the owner
// (Subscribe(*this, ...)): the listener is dropped the moment the component's object is destroyed or
// its scene is cleared, even halfway through a call of the event, and never runs after that. Code
// that is not a component keeps the Subscription handle that Subscribe returns: the listener lasts
// as long as the handle. Either way a listener left behind by a destroyed event does nothing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

class Component;
class Subscription;

namespace detail {
// What a Subscription needs of its event, whatever the event's arguments.
class EventCore {
  public:
    virtual ~EventCore() = default;
    virtual void Unsubscribe(int id) = 0;
};
// Hands subscription to owner's scene, which ends it when owner's object is destroyed (scene.cpp).
void KeepUntilDestroyed(Component& owner, Subscription subscription);
}  // namespace detail

// Keeps one listener subscribed while it lives; destroying it, Reset or assigning another ends it.
// Once its event is gone it holds nothing. Move-only.
class [[nodiscard]] Subscription {
  public:
    Subscription() = default;
    Subscription(std::weak_ptr<detail::EventCore> event, int id) : event(std::move(event)), id(id) {}
    Subscription(Subscription&& other) noexcept
        : event(std::move(other.event)), id(std::exchange(other.id, 0)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            event = std::move(other.event);
            id = std::exchange(other.id, 0);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    // Unsubscribes now (nothing if it already ended or its event is gone).
    void Reset() {
        if (std::shared_ptr<detail::EventCore> e = event.lock()) e->Unsubscribe(id);
        event.reset();
        id = 0;
    }
    // Whether it still holds a listener of a live event.
    bool Active() const { return id != 0 && !event.expired(); }

  private:
    std::weak_ptr<detail::EventCore> event;
    int id = 0;
};

template <typename... Args>
class Event {
  public:
    using Listener = std::function<void(Args...)>;

    Event() : core(std::make_shared<Core>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // Adds a listener at the end, for as long as the returned handle lives.
    Subscription Subscribe(Listener listener) { return {core, core->Add(std::move(listener))}; }
    // Adds a listener at the end for as long as owner's object exists (see the top of this file).
    void Subscribe(Component& owner, Listener listener) {
        detail::KeepUntilDestroyed(owner, Subscribe(std::move(listener)));
    }
    bool HasListeners() const { return ListenerCount() > 0; }
    int ListenerCount() const { return core->LiveCount(); }

    // Calls every listener in subscription order. Listeners added during the call run from the next one;
    // one removed during the call (even the running one) is not called from then on.
    void Invoke(Args... args) {
        std::shared_ptr<Core> keep = core;  // a listener may end the event's owner
        keep->Invoke(args...);
    }

  private:
    struct Core final : detail::EventCore {
        static constexpr int kRemoved = 0;
        struct Entry {
            int id;
            Listener listener;
        };
        std::vector<Entry> listeners;
        std::vector<Entry> added;  // subscribed while listeners were running
        int invoking = 0;          // depth of Invoke calls under way
        int nextId = 1;

        int Add(Listener listener) {
            // While listeners run, new ones wait aside: growing the list would move the running one.
            (invoking > 0 ? added : listeners).push_back({nextId, std::move(listener)});
            return nextId++;
        }
        void Unsubscribe(int id) override {
            auto matches = [id](const Entry& e) { return e.id == id; };
            std::erase_if(added, matches);
            if (invoking == 0) {
                std::erase_if(listeners, matches);
                return;
            }
            for (Entry& e : listeners)
                if (matches(e)) e.id = kRemoved;  // erased once the call ends
        }
        int LiveCount() const {
            auto live = std::count_if(listeners.begin(), listeners.end(),
                                      [](const Entry& e) { return e.id != kRemoved; });
            return static_cast<int>(live + static_cast<std::ptrdiff_t>(added.size()));
        }
        void Invoke(Args... args) {
            struct Running {
                Core& core;
                explicit Running(Core& c) : core(c) { ++core.invoking; }
                ~Running() {
                    if (--core.invoking == 0) core.Settle();
                }
                Running(const Running&) = delete;
                Running& operator=(const Running&) = delete;
            } running(*this);
            for (size_t i = 0; i < listeners.size(); ++i)
                if (listeners[i].id != kRemoved) listeners[i].listener(args...);
        }
        void Settle() {
            std::erase_if(listeners, [](const Entry& e) { return e.id == kRemoved; });
            for (Entry& e : added) listeners.push_back(std::move(e));
            added.clear();
        }
    };
    std::shared_ptr<Core> core;
};

}  // namespace platform
