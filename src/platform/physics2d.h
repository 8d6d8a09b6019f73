// 2D contacts on Box2D. A Collider2D gives its object a body with one box or circle shape. Bodies
// follow their objects' transforms every step; contact-begin events are queued during the step and
// dispatched after it to every component of both objects (OnContactBegin). A side that is inactive
// when its event comes up (say, deactivated by an earlier event of the same step) is not told.
// Deactivating an object disables its body; re-enabling it while it overlaps gives a new begin.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/scene.h"

namespace platform {

enum class BodyType : uint8_t { Static, Kinematic, Dynamic };
enum class ColliderShape : uint8_t { Box, Circle };

class Collider2D : public Component {
  public:
    ColliderShape shape = ColliderShape::Box;
    Vec2 size{1, 1};      // box size at scale 1, world units
    float radius = 0.5f;  // circle radius at scale 1
    Vec2 offset;          // shape centre relative to the object, at scale 1
    BodyType bodyType = BodyType::Static;
    bool isSensor = true;
    uint16_t categoryBits = 1;
    uint16_t maskBits = 0xFFFF;

    ~Collider2D() override;

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class Physics2D;
    void* body = nullptr;  // b2Body*
    Vec3 builtScale{0, 0, 0};
    Vec3 lastPosition{1e30f, 0, 0};
    float lastRotation = 0;
};

class Physics2D {
  public:
    Physics2D();
    ~Physics2D();
    Physics2D(const Physics2D&) = delete;
    Physics2D& operator=(const Physics2D&) = delete;

    // Syncs bodies to their transforms, steps the world, then dispatches the queued contact begins.
    void Step(float dt);
    // Drops every body (the scene is being cleared).
    void Reset();
    int BodyCount() const;

  private:
    friend class Collider2D;
    struct Impl;
    void Register(Collider2D& c);
    void Unregister(Collider2D& c);
    // Builds the body's shape for the object's current scale; true when it changed.
    bool SyncShape(Collider2D& c);
    std::unique_ptr<Impl> impl;
};

}  // namespace platform
