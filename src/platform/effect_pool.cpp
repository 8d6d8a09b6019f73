#include "platform/effect_pool.h"

#include <cassert>

#include "platform/log.h"

namespace platform {

EffectTemplate::EffectTemplate(Template tmpl) : build(std::move(tmpl)) {
    static uint32_t nextId = 1;
    id = nextId++;
}

EffectPool* EffectPool::Of(const Scene& scene) { return scene.FindObjectOfType<EffectPool>(); }

EffectPool::Entry& EffectPool::Build(const EffectTemplate& tmpl, Vec3 position, float rotation) {
    assert(tmpl && "EffectPool: the effect template is empty; set it in the scene");
    // Placed inside the build, so the instance's hooks already see where it stands.
    GameObject& object = scene().Instantiate([&](Scene& s) -> GameObject& {
        GameObject& root = tmpl.Build()(s);
        root.transform.localPosition = position;
        root.transform.localRotation = rotation;
        return root;
    });
    entries.push_back({tmpl.Id(), &object, true});
    return entries.back();
}

GameObject& EffectPool::Spawn(const EffectTemplate& tmpl, Vec3 position, float rotation) {
    for (Entry& e : entries) {
        if (e.templateId != tmpl.Id() || e.spawned) continue;
        e.spawned = true;
        e.object->transform.localPosition = position;
        e.object->transform.localRotation = rotation;
        e.object->SetActive(true);
        return *e.object;
    }
    return *Build(tmpl, position, rotation).object;
}

void EffectPool::Despawn(GameObject& instance) {
    for (Entry& e : entries) {
        if (e.object != &instance) continue;
        if (!e.spawned) {
            assert(false && "EffectPool: an instance was despawned twice");
            Log::Warning("EffectPool: " + instance.name + " was despawned twice.");
            return;
        }
        e.spawned = false;
        instance.SetActive(false);
        return;
    }
    Log::Warning("EffectPool: " + instance.name +
                 " is not one of this pool's effects; it was not taken back.");
}

void EffectPool::Prewarm(const EffectTemplate& tmpl, int count) {
    for (int i = 0; i < count; ++i) {
        Entry& e = Build(tmpl, {}, 0);
        e.spawned = false;
        e.object->SetActive(false);
    }
}

int EffectPool::InstanceCount(const EffectTemplate& tmpl) const {
    int n = 0;
    for (const Entry& e : entries) n += e.templateId == tmpl.Id();
    return n;
}

int EffectPool::SpawnedCount(const EffectTemplate& tmpl) const {
    int n = 0;
    for (const Entry& e : entries) n += e.templateId == tmpl.Id() && e.spawned;
    return n;
}

GameObject* EffectPool::SpawnedInstance(const EffectTemplate& tmpl, int n) const {
    for (const Entry& e : entries)
        if (e.templateId == tmpl.Id() && e.spawned && n-- == 0) return e.object;
    return nullptr;
}

}  // namespace platform
