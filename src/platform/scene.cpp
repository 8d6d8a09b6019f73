#include "platform/scene.h"

#include <algorithm>
#include <deque>

#include "platform/back_key.h"
#include "platform/camera.h"
#include "platform/frame_services.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/physics2d.h"
#include "platform/renderer.h"
#include "platform/time.h"
#include "platform/ui.h"

namespace platform {

namespace {
// Made ahead at each load (the frames once per program): routines running at once, and free
// coroutine frames of each size up to the largest a game routine needs. Most routines are small
// waits (an effect's or a gun's end, a label's fade) and run many at once: a 300 s bot game has had
// up to 17 of the smallest sizes alive together, so those get twice as many.
constexpr size_t kRoutinesAhead = 256;
constexpr size_t kRoutineFrameBytesAhead = 1024;
constexpr int kRoutineFramesAhead = 8;
constexpr size_t kSmallRoutineFrameBytes = 256;
constexpr int kSmallRoutineFramesAhead = 32;

// A list borrowed for one activation change and handed back after it, so that activating and
// deactivating objects allocates nothing once the lists have grown. Hooks run during a change may
// start nested changes; each nesting level borrows a list of its own.
template <typename T>
class ScratchList {
  public:
    ScratchList() : list(Borrow()) {}
    ~ScratchList() {
        list.clear();
        --Depth();
    }
    ScratchList(const ScratchList&) = delete;
    ScratchList& operator=(const ScratchList&) = delete;
    std::vector<T>& operator*() { return list; }
    std::vector<T>* operator->() { return &list; }

  private:
    static size_t& Depth() {
        static size_t depth = 0;
        return depth;
    }
    static std::vector<T>& Borrow() {
        static std::deque<std::vector<T>> lists;  // a deque keeps the lists in place as it grows
        if (lists.size() <= Depth()) lists.emplace_back();
        return lists[Depth()++];
    }
    std::vector<T>& list;
};
}  // namespace

void LogHookFailure(const Component& c, const char* hook, const char* what) {
    Log::Error(std::string(hook) + " of a component on \"" + c.gameObject().name + "\" failed: " + what);
}

void detail::KeepUntilDestroyed(Component& owner, Subscription subscription) {
    owner.scene().subscriptions.push_back({&owner.gameObject(), std::move(subscription)});
}

long detail::CurrentFrame() { return Time::FrameCount(); }
double detail::CurrentTime() { return Time::GameTimeExact(); }

// ---------------------------------------------------------------- Transform

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent) return;
    for (const Transform* t = newParent; t; t = t->parent)
        if (t == this) return;
    Vec3 worldPosition = Position();
    float worldRotation = Rotation();
    Vec3 worldScale = LossyScale();
    if (parent) std::erase(parent->children, this);
    parent = newParent;
    if (parent) parent->children.push_back(this);
    if (worldPositionStays) {
        Vec3 parentScale = parent ? parent->LossyScale() : Vec3{1, 1, 1};
        localRotation = worldRotation - (parent ? parent->Rotation() : 0.0f);
        localScale = {parentScale.x != 0 ? worldScale.x / parentScale.x : worldScale.x,
                      parentScale.y != 0 ? worldScale.y / parentScale.y : worldScale.y,
                      parentScale.z != 0 ? worldScale.z / parentScale.z : worldScale.z};
        SetPosition(worldPosition);
    }
}

Vec3 Transform::TransformPoint(Vec3 p) const {
    Vec3 scaled{p.x * localScale.x, p.y * localScale.y, p.z * localScale.z};
    Vec3 inParent = localPosition + RotateZ(scaled, localRotation);
    return parent ? parent->TransformPoint(inParent) : inParent;
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Vec3 inParent = parent ? parent->InverseTransformPoint(world) : world;
    Vec3 p = RotateZ(inParent - localPosition, -localRotation);
    return {localScale.x != 0 ? p.x / localScale.x : 0, localScale.y != 0 ? p.y / localScale.y : 0,
            localScale.z != 0 ? p.z / localScale.z : 0};
}

Vec3 Transform::Position() const { return parent ? parent->TransformPoint(localPosition) : localPosition; }

void Transform::SetPosition(Vec3 world) {
    localPosition = parent ? parent->InverseTransformPoint(world) : world;
}

float Transform::Rotation() const { return localRotation + (parent ? parent->Rotation() : 0.0f); }

Vec3 Transform::LossyScale() const {
    if (!parent) return localScale;
    Vec3 p = parent->LossyScale();
    return {p.x * localScale.x, p.y * localScale.y, p.z * localScale.z};
}

Vec3 Transform::Up() const { return RotateZ({0, 1, 0}, Rotation()); }

void Transform::Translate(Vec3 delta) {
    if (!parent) {
        localPosition += RotateZ(delta, localRotation);
        return;
    }
    SetPosition(Position() + RotateZ(delta, Rotation()));
}

// ---------------------------------------------------------------- GameObject

GameObject::GameObject(Scene& s, std::string n, int id) : name(std::move(n)), scene(&s), instanceId(id) {}
GameObject::~GameObject() = default;

bool GameObject::ActiveInHierarchy() const {
    for (const Transform* t = &transform; t; t = t->Parent())
        if (!t->gameObject().activeSelf) return false;
    return true;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.owner = this;
    components.push_back(std::move(component));
    scene->OnComponentAttached(c);
}

void GameObject::CollectHierarchy(std::vector<GameObject*>& out) {
    out.push_back(this);
    for (Transform* child : transform.Children()) child->gameObject().CollectHierarchy(out);
}

void GameObject::SetActive(bool active) {
    if (activeSelf == active) return;
    if (active) {
        activeSelf = true;
        if (ActiveInHierarchy()) scene->HierarchyActivated(*this);
        return;
    }
    bool wasActive = ActiveInHierarchy();
    activeSelf = false;
    if (wasActive) {
        ScratchList<GameObject*> affected;
        scene->HierarchyDeactivated(*this, *affected);
    }
}

// ---------------------------------------------------------------- Component

void Component::SetEnabled(bool enable) {
    if (enabled == enable || (enable && stopped)) return;
    enabled = enable;
    if (!awoken) return;
    if (enable && !live && owner->ActiveInHierarchy()) scene().RunEnable(*this);
    if (!enable && live) scene().RunDisable(*this);
}

void Component::StopForMissingLink(const char* field) {
    Log::Error("Missing authored link \"" + std::string(field) + "\" on \"" + owner->name +
               "\": set it in the scene; the component is stopped.");
    SetEnabled(false);
    stopped = true;
}

void Component::StartRoutine(Routine routine) {
    if (routine.Done()) return;
    if (!owner->ActiveInHierarchy()) {
        Log::Warning("A routine was started on an inactive object (" + owner->name + "); it was dropped.");
        return;
    }
    scene().AddRoutine(routine.Release(), *owner);
}

// ---------------------------------------------------------------- Scene

Scene::Scene() : physics(std::make_unique<Physics2D>()) {}

Scene::~Scene() { Clear(); }

void Scene::Load(Builder b) {
    Clear();
    // Room for the routines of a running game, so starting one in play allocates nothing: the list
    // of routines and a few frames of every common size.
    routines.reserve(kRoutinesAhead);
    Routine::ReserveFrames(kSmallRoutineFrameBytes, kSmallRoutineFramesAhead);
    Routine::ReserveFrames(kRoutineFrameBytesAhead, kRoutineFramesAhead);
    builder = std::move(b);
    ++loadCount;
    size_t mark = pendingAwake.size();
    ++buildDepth;
    builder(*this);
    --buildDepth;
    FinishBuild(mark);
}

GameObject& Scene::CreateObject(std::string name, Transform* parent) {
    objects.push_back(std::make_unique<GameObject>(*this, std::move(name), nextInstanceId++));
    GameObject& object = *objects.back();
    if (parent) object.transform.SetParent(parent, false);
    return object;
}

GameObject& Scene::Instantiate(const Template& tmpl, Transform* parent) {
    size_t mark = pendingAwake.size();
    ++buildDepth;
    GameObject& root = tmpl(*this);
    --buildDepth;
    if (parent) root.transform.SetParent(parent, false);
    FinishBuild(mark);
    return root;
}

void Scene::Destroy(GameObject& object) {
    if (object.destroyed) return;
    object.SetActive(false);
    std::vector<GameObject*> tree;
    object.CollectHierarchy(tree);
    for (GameObject* o : tree) o->destroyed = true;
    EndSubscriptionsOf(tree);
    pendingDestroy.push_back(&object);
}

void Scene::OnComponentAttached(Component& c) {
    components.push_back(&c);
    if (auto* r = dynamic_cast<Renderer*>(&c)) renderers.push_back(r);
    if (auto* cam = dynamic_cast<Camera*>(&c); cam && !mainCamera) mainCamera = cam;
    if (buildDepth > 0) {
        pendingAwake.push_back(&c);
        return;
    }
    c.awoken = true;
    RunHook(c, "Awake", [&] { c.Awake(); });
    if (c.IsActiveAndEnabled() && !c.live) RunEnable(c);
}

void Scene::FinishBuild(size_t firstPending) {
    std::vector<Component*> built(pendingAwake.begin() + static_cast<std::ptrdiff_t>(firstPending),
                                  pendingAwake.end());
    pendingAwake.resize(firstPending);
    for (Component* c : built) {
        c->awoken = true;
        RunHook(*c, "Awake", [c] { c->Awake(); });
    }
    for (Component* c : built)
        if (c->IsActiveAndEnabled() && !c->live) RunEnable(*c);
}

void Scene::RunEnable(Component& c) {
    c.live = true;
    if (!c.started) pendingStart.push_back(&c);
    RunHook(c, "OnEnable", [&] { c.OnEnable(); });
}

void Scene::RunDisable(Component& c) {
    c.live = false;
    RunHook(c, "OnDisable", [&] { c.OnDisable(); });
}

void Scene::HierarchyActivated(GameObject& root) {
    ScratchList<GameObject*> tree;
    root.CollectHierarchy(*tree);
    ScratchList<Component*> enabling;
    for (GameObject* o : *tree) {
        if (!o->ActiveInHierarchy()) continue;
        for (auto& c : o->components)
            if (c->awoken && c->enabled && !c->live) enabling->push_back(c.get());
    }
    for (Component* c : *enabling)
        if (c->IsActiveAndEnabled() && !c->live) RunEnable(*c);
}

void Scene::HierarchyDeactivated(GameObject& root, std::vector<GameObject*>& affected) {
    root.CollectHierarchy(affected);
    KillRoutinesOf(affected);
    ScratchList<Component*> disabling;
    for (GameObject* o : affected)
        for (auto& c : o->components)
            if (c->live) disabling->push_back(c.get());
    // A hook may turn the object back on; components live again by then are left running.
    for (Component* c : *disabling)
        if (c->live && !c->IsActiveAndEnabled()) RunDisable(*c);
}

void Scene::AddRoutine(Routine::Handle handle, GameObject& owner) {
    routines.push_back({handle, &owner, false});
}

size_t Scene::RoutineCount() const {
    size_t n = 0;
    for (const RoutineEntry& r : routines) n += r.handle && !r.cancelled;
    return n;
}

void Scene::KillRoutinesOf(const std::vector<GameObject*>& owners) {
    for (RoutineEntry& r : routines) {
        if (!r.handle || std::find(owners.begin(), owners.end(), r.owner) == owners.end()) continue;
        if (r.handle == runningRoutine) {
            r.cancelled = true;  // destroyed once it suspends; nothing after its wait runs
        } else {
            r.handle.destroy();
            r.handle = {};
        }
    }
}

void Scene::EndSubscriptionsOf(const std::vector<GameObject*>& owners) {
    // Erasing ends each one (its handle unsubscribes); no listener runs while it happens.
    std::erase_if(subscriptions, [&](const OwnedSubscription& s) {
        return std::find(owners.begin(), owners.end(), s.owner) != owners.end();
    });
}

void Scene::ResumeRoutines() {
    // Float frame times like 0.02 s fall a hair short of their decimal value, so their sum can miss a
    // wait by nanoseconds; a wait within this slack counts as over.
    constexpr double kClockSlack = 1e-5;
    long frame = Time::FrameCount();
    double now = Time::GameTimeExact() + kClockSlack;
    size_t count = routines.size();
    for (size_t i = 0; i < count; ++i) {
        Routine::Handle h = routines[i].handle;
        if (!h || routines[i].cancelled) continue;
        auto& promise = h.promise();
        if (frame < promise.resumeFrame || now < promise.resumeTime) continue;
        if (promise.readyCheck && !promise.readyCheck(promise.readyArg)) continue;
        promise.readyCheck = nullptr;
        runningRoutine = h;
        h.resume();
        runningRoutine = {};
        if (routines[i].cancelled || h.done()) {
            h.destroy();
            routines[i].handle = {};
            routines[i].cancelled = false;
        }
    }
    std::erase_if(routines, [](const RoutineEntry& r) { return !r.handle; });
}

void Scene::FlushDestroyed() {
    if (pendingDestroy.empty()) return;
    std::vector<GameObject*> roots;
    roots.swap(pendingDestroy);
    std::vector<GameObject*> doomed;
    for (GameObject* root : roots) {
        root->CollectHierarchy(doomed);
        root->transform.SetParent(nullptr, false);
    }
    KillRoutinesOf(doomed);
    std::erase_if(routines, [](const RoutineEntry& r) { return !r.handle; });
    auto isDoomed = [&](const Component* c) {
        return std::find(doomed.begin(), doomed.end(), &c->gameObject()) != doomed.end();
    };
    std::erase_if(components, isDoomed);
    std::erase_if(pendingStart, isDoomed);
    std::erase_if(renderers, [&](const Renderer* r) { return isDoomed(r); });
    if (mainCamera && isDoomed(mainCamera)) mainCamera = nullptr;
    std::erase_if(objects, [&](const std::unique_ptr<GameObject>& o) {
        return std::find(doomed.begin(), doomed.end(), o.get()) != doomed.end();
    });
}

void Scene::Clear() {
    subscriptions.clear();  // while every event is still alive
    for (RoutineEntry& r : routines)
        if (r.handle) r.handle.destroy();
    routines.clear();
    pendingStart.clear();
    pendingAwake.clear();
    pendingDestroy.clear();
    renderers.clear();
    components.clear();
    mainCamera = nullptr;
    objects.clear();
    physics->Reset();
}

void Scene::Tick(float dt) {
    Time::BeginFrame(dt);
    FrameService::StepAll(dt);  // ad services report here, on the frame thread

    // First-frame hooks of everything that became active and enabled before this frame.
    scratchStart.swap(pendingStart);
    for (Component* c : scratchStart) {
        if (c->started) continue;
        if (c->IsActiveAndEnabled()) {
            c->started = true;
            RunHook(*c, "Start", [c] { c->Start(); });
        } else if (c->live) {
            pendingStart.push_back(c);
        }
    }
    scratchStart.clear();

    detail::DispatchPointer(*this);  // presses reach the UI before anything reads them this frame
    // Escape closes what was shown last; with nothing shown, the player is leaving. A text field that
    // has the keyboard takes it instead.
    if (Input::KeyPressedThisFrame(Key::Escape) && !Input::TextEntryWanted() && !detail::DispatchBack(*this))
        leaveRequested = true;

    size_t count = components.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = components[i];
        if (c->started && c->IsActiveAndEnabled()) RunHook(*c, "Update", [c] { c->Update(); });
    }

    ResumeRoutines();
    physics->Step(dt);
    FlushDestroyed();
    Input::EndFrame();

    if (reloadRequested) {
        reloadRequested = false;
        Load(builder);
    }
}

}  // namespace platform
