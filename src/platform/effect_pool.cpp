/*
 * Hands out reusable effect objects, grouped by template id. Spawn, Prewarm and Reserve go through
 * PoolOf, which makes a template's pool when first asked, while the counting methods use FindPool
 * and create nothing. Despawn gets no template, so it offers the object to one pool after another
 * until one recognises it.
 */
#include "platform/effect_pool.h"

#include <cassert>

#include "platform/log.h"

namespace platform {

EffectTemplate::EffectTemplate(Template tmpl) : build(std::move(tmpl)) {
    // Ids start at 1 because 0 marks the empty template.
    static uint32_t nextId = 1;
    id = nextId++;
}

EffectPool* EffectPool::Of(const Scene& scene) { return scene.FindObjectOfType<EffectPool>(); }

// The reference points into the pools vector, so it holds only until another template's pool is
// added.
InstancePool<EffectPool::Instance>& EffectPool::PoolOf(const EffectTemplate& tmpl) {
    assert(tmpl && "EffectPool: the effect template is empty; set it in the scene");
    for (TemplatePool& p : pools)
        if (p.templateId == tmpl.Id()) return p.instances;
    // Effects grow one at a time and quietly: Prewarm and Reserve say how many to make ahead.
    pools.push_back(
        {tmpl.Id(), InstancePool<Instance>(
                        scene(), tmpl.Build(), [](GameObject& go) { return Instance{&go}; }, 1, "")});
    return pools.back().instances;
}

const InstancePool<EffectPool::Instance>* EffectPool::FindPool(const EffectTemplate& tmpl) const {
    for (const TemplatePool& p : pools)
        if (p.templateId == tmpl.Id()) return &p.instances;
    return nullptr;
}

GameObject& EffectPool::Spawn(const EffectTemplate& tmpl, Vec3 position, float rotation) {
    // The placing is passed to Take as a callback; done on its result, it would come after the
    // activation.
    return *PoolOf(tmpl)
                .Take([&](Instance& instance) {
                    instance.go->transform.localPosition = position;
                    instance.go->transform.localRotation = rotation;
                })
                .go;
}

void EffectPool::Despawn(GameObject& instance) {
    for (TemplatePool& p : pools) {
        switch (p.instances.Return(instance)) {
            case PoolReturn::Returned:
                return;
            case PoolReturn::AlreadyIdle:
                assert(false && "EffectPool: an instance was despawned twice");
                Log::Warning("EffectPool: " + instance.name + " was despawned twice.");
                return;
            case PoolReturn::Foreign:
                // Leaves only the switch, so the next pool is asked; the warning below is reached
                // when none knew the object.
                break;
        }
    }
    Log::Warning("EffectPool: " + instance.name +
                 " is not one of this pool's effects; it was not taken back.");
}

void EffectPool::Prewarm(const EffectTemplate& tmpl, int count) {
    InstancePool<Instance>& p = PoolOf(tmpl);
    // Count includes spawned instances: with 3 made, a count of 5 reserves 8. Repeating the call
    // adds 5 more, unlike Reserve.
    p.Reserve(p.Count() + count);
}

void EffectPool::Reserve(const EffectTemplate& tmpl, int total) { PoolOf(tmpl).Reserve(total); }

int EffectPool::InstanceCount(const EffectTemplate& tmpl) const {
    const InstancePool<Instance>* p = FindPool(tmpl);
    return p ? p->Count() : 0;
}

int EffectPool::SpawnedCount(const EffectTemplate& tmpl) const {
    const InstancePool<Instance>* p = FindPool(tmpl);
    return p ? p->TakenCount() : 0;
}

GameObject* EffectPool::SpawnedInstance(const EffectTemplate& tmpl, int n) const {
    const InstancePool<Instance>* p = FindPool(tmpl);
    // Valid n run from 0 to TakenCount() - 1.
    if (!p || n < 0 || n >= p->TakenCount()) return nullptr;
    return p->Taken()[static_cast<size_t>(n)].go;
}

}  // namespace platform
