// One pool of scene objects made from a template, for everything the game recycles (bullets, audio
// sources, effects). Callers wrap it under their own names and choose what an item is: a small struct
// of pointers into the object (its components, its transform) with the object itself as `go`.
//
// Idle objects are inactive and wait on a stack: the one returned last is taken first. Taken objects
// are active and listed in the order they were taken. A pool that runs dry grows by its growth size
// and logs the warning its owner supplied. Room is kept for every object the pool holds, so taking
// and returning never allocate; Reserve makes objects up front, so a spawn in play makes none.
// Objects belong to the pool's scene: they die with it, and the pool must not outlive it.
#pragma once

#include <algorithm>
#include <cassert>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/log.h"
#include "platform/scene.h"

namespace platform {

// What Return made of an object handed back to a pool.
enum class PoolReturn {
    Returned,     // it was taken; it is idle again
    AlreadyIdle,  // one of the pool's objects, but not taken (returned twice)
    Foreign,      // not one of the pool's objects; left alone
};

template <typename Item>
concept PoolItem = std::copyable<Item> && requires(const Item& item) {
    { item.go } -> std::convertible_to<GameObject*>;
};

template <PoolItem Item>
class InstancePool {
  public:
    // Reads the item of a newly made object (once per object, right after it is built).
    using ItemOf = std::function<Item(GameObject&)>;

    // A pool that makes its objects from itemTemplate at the top level of scene, growBy at a time
    // (at least one) when it runs dry, logging growWarning each time (nothing when it is empty).
    // It makes nothing until the first Reserve or Take.
    InstancePool(Scene& scene, Template itemTemplate, ItemOf itemOf, int32_t growBy, std::string growWarning)
        : scene(&scene),
          itemTemplate(std::move(itemTemplate)),
          itemOf(std::move(itemOf)),
          growBy(std::max(growBy, int32_t{1})),
          growWarning(std::move(growWarning)) {
        assert(this->itemTemplate && "A pool needs a template to make its objects from");
    }

    // Makes idle objects until the pool holds at least total.
    void Reserve(int32_t total) {
        if (Count() < total) Grow(total - Count());
    }

    // Takes an idle object (growing first when none is left), lets place(item) put it where it goes
    // while it is still inactive, then activates it and lists it as taken. The reference stays valid
    // until the next Take or Return.
    template <typename Place>
    Item& Take(Place&& place) {
        if (idle.empty()) {
            Grow(growBy);
            if (!growWarning.empty()) Log::Warning(growWarning);
        }
        taken.push_back(idle.back());
        idle.pop_back();
        Item& item = taken.back();
        place(item);
        item.go->SetActive(true);
        return item;
    }
    Item& Take() {
        return Take([](Item&) {});
    }

    // Deactivates a taken object and puts it back on the idle stack; anything else is left alone and
    // reported (the caller logs it in its own words).
    PoolReturn Return(const GameObject& object) {
        for (size_t i = taken.size(); i-- > 0;)
            if (taken[i].go == &object) {
                ReturnTakenAt(i);
                return PoolReturn::Returned;
            }
        for (const Item& item : idle)
            if (item.go == &object) return PoolReturn::AlreadyIdle;
        return PoolReturn::Foreign;
    }
    // Returns the object at index i of Taken(); later ones move up by one, keeping their order.
    void ReturnTakenAt(size_t i) {
        assert(i < taken.size() && "ReturnTakenAt: no taken object at that index");
        Item item = taken[i];
        taken.erase(taken.begin() + static_cast<std::ptrdiff_t>(i));
        idle.push_back(item);
        item.go->SetActive(false);
    }
    // Returns every taken object, newest first.
    void ReturnAll() {
        for (size_t i = taken.size(); i-- > 0;) ReturnTakenAt(i);
    }

    // The taken objects' items, in the order they were taken.
    const std::vector<Item>& Taken() const { return taken; }
    int32_t IdleCount() const { return static_cast<int32_t>(idle.size()); }
    int32_t TakenCount() const { return static_cast<int32_t>(taken.size()); }
    // Every object the pool has made.
    int32_t Count() const { return made; }

  private:
    void Grow(int32_t count) {
        made += count;
        // Room for every object the pool then holds, so taking and returning never reallocate.
        idle.reserve(static_cast<size_t>(made));
        taken.reserve(static_cast<size_t>(made));
        for (int32_t i = 0; i < count; ++i) {
            // Made inactive inside its build: its activated hook first runs when it is taken, placed.
            GameObject& object = scene->Instantiate([this](Scene& s) -> GameObject& {
                GameObject& root = itemTemplate(s);
                root.SetActive(false);
                return root;
            });
            idle.push_back(itemOf(object));
        }
    }

    Scene* scene;
    Template itemTemplate;
    ItemOf itemOf;
    int32_t growBy;
    std::string growWarning;
    std::vector<Item> idle;   // the back is the top of the stack
    std::vector<Item> taken;  // in the order taken
    int32_t made = 0;
};

}  // namespace platform
