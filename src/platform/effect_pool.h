// An object pool for short-lived effects (bursts, waves): one instance pool per template. Spawning
// takes a despawned instance of the same template when there is one and builds a new one otherwise;
// despawning deactivates the instance and keeps it for the next spawn. Instances belong to the pool:
// never destroy them yourself.
//
// The pool is a component on one object of the scene; effects find it once (EffectPool::Of) and keep
// the pointer. Instances live at the top level of the scene, so their local position is their world
// position. Components of an effect reset their own state when activated (OnEnable).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/instance_pool.h"
#include "platform/scene.h"

namespace platform {

// A template the pool can recognise. Each construction from a Template makes a new identity; copies
// share it, so every copy of one EffectTemplate draws from the same instances.
class EffectTemplate {
  public:
    EffectTemplate() = default;
    explicit EffectTemplate(Template build);

    uint32_t Id() const { return id; }
    const Template& Build() const { return build; }
    // False for a default-constructed (empty) template.
    explicit operator bool() const { return id != 0; }

  private:
    uint32_t id = 0;
    Template build;
};

class EffectPool : public Component {
  public:
    // The scene's pool, or null. Searches the scene: call it once and keep the result.
    static EffectPool* Of(const Scene& scene);

    // Places an instance of tmpl at a world position and rotation (degrees about z) and activates it.
    // An instance is placed before its activated hook runs (a new one is made inactive first).
    GameObject& Spawn(const EffectTemplate& tmpl, Vec3 position, float rotation = 0);
    // Deactivates an instance and keeps it for reuse. An object that is not one of this pool's
    // instances is refused with a warning; despawning an instance twice asserts in debug builds.
    void Despawn(GameObject& instance);
    // Builds count more instances of tmpl up front (inactive), so later spawns need not build any.
    void Prewarm(const EffectTemplate& tmpl, int count);
    // Builds instances of tmpl up front until the pool holds at least total of them.
    void Reserve(const EffectTemplate& tmpl, int total);

    // Instances of tmpl made so far, and how many of them are spawned now.
    int InstanceCount(const EffectTemplate& tmpl) const;
    int SpawnedCount(const EffectTemplate& tmpl) const;
    // The n-th spawned instance of tmpl, in the order they were spawned, or null.
    GameObject* SpawnedInstance(const EffectTemplate& tmpl, int n = 0) const;

  private:
    struct Instance {
        GameObject* go;
    };
    struct TemplatePool {
        uint32_t templateId;
        InstancePool<Instance> instances;
    };
    // The pool of tmpl's instances, made on first use.
    InstancePool<Instance>& PoolOf(const EffectTemplate& tmpl);
    const InstancePool<Instance>* FindPool(const EffectTemplate& tmpl) const;

    std::vector<TemplatePool> pools;
};

}  // namespace platform
