// The scene: objects with transforms and components, templates, hooks, timed routines and the frame.
//
// Frame order (Scene::Tick): the clock advances; pending first-frame hooks (Start); every-frame hooks
// (Update); due routines; the physics step and its contact dispatch; deferred destruction and reload.
// Objects and components made during a frame take part from the next frame on.
#pragma once

#include <cassert>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/event.h"
#include "platform/math.h"
#include "platform/routine.h"

namespace platform {

class Component;
class GameObject;
class Scene;
class Renderer;
class Camera;
class Physics2D;

// Position, rotation (degrees about z) and scale relative to the parent; world values follow the chain.
class Transform {
  public:
    explicit Transform(GameObject& owner) : owner(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    Vec3 localPosition;
    float localRotation = 0;  // degrees, counter-clockwise about z
    Vec3 localScale{1, 1, 1};

    GameObject& gameObject() const { return *owner; }
    Transform* Parent() const { return parent; }
    const std::vector<Transform*>& Children() const { return children; }
    // Re-parents; with worldPositionStays the world position, rotation and scale (LossyScale) are kept.
    // A parent that is this transform or one below it is refused: the chain would never end.
    void SetParent(Transform* newParent, bool worldPositionStays = true);

    Vec3 Position() const;         // world position
    void SetPosition(Vec3 world);  // sets the local position that gives this world position
    float Rotation() const;        // world rotation in degrees
    Vec3 LossyScale() const;       // product of the scales up the chain
    Vec3 Up() const;               // world direction of the local +y axis (unit length)
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    // Moves by delta in the object's own axes (turned by its rotation, not scaled).
    void Translate(Vec3 delta);

  private:
    GameObject* owner;
    Transform* parent = nullptr;
    std::vector<Transform*> children;
};

class GameObject {
  public:
    GameObject(Scene& scene, std::string name, int instanceId);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    std::string name;
    std::string tag;
    Transform transform{*this};

    Scene& GetScene() const { return *scene; }
    int InstanceId() const { return instanceId; }
    bool ActiveSelf() const { return activeSelf; }
    // Active itself and all its parents.
    bool ActiveInHierarchy() const;
    // Activation calls OnEnable on every component that becomes active and enabled; deactivation calls
    // OnDisable and ends every timed routine run by the objects that become inactive.
    void SetActive(bool active);
    bool CompareTag(std::string_view t) const { return tag == t; }

    // Adds a component. Inside a template or scene build its hooks wait until the build ends;
    // on a live object the created hook (and the activated hook when active) run at once.
    template <typename T, typename... Args>
    T& AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component));
        return ref;
    }
    template <typename T>
    T* GetComponent() const {
        for (auto& c : components)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    // The first component of type T on this object or below it (depth first), active or not.
    template <typename T>
    T* GetComponentInChildren() const {
        if (T* t = GetComponent<T>()) return t;
        for (Transform* child : transform.Children())
            if (T* t = child->gameObject().GetComponentInChildren<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }

  private:
    friend class Scene;
    void Attach(std::unique_ptr<Component> component);
    void CollectHierarchy(std::vector<GameObject*>& out);

    Scene* scene;
    int instanceId;
    bool activeSelf = true;
    bool destroyed = false;
    std::vector<std::unique_ptr<Component>> components;
};

// A behaviour attached to an object. Hooks are called by the scene at the moments named below.
class Component {
  public:
    virtual ~Component() = default;
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *owner; }
    Transform& transform() const { return owner->transform; }
    Scene& scene() const { return owner->GetScene(); }

    bool Enabled() const { return enabled; }
    // Enabling calls OnEnable (if the object is active); disabling calls OnDisable. Routines keep running.
    // A stopped component (see RequireLink) stays disabled.
    void SetEnabled(bool enable);
    // Whether a missing authored link stopped this component for good.
    bool Stopped() const { return stopped; }
    bool IsActiveAndEnabled() const { return enabled && owner->ActiveInHierarchy(); }

    // Takes a routine that has already run to its first wait and resumes it on later frames, for as
    // long as this object stays active. A routine started on an inactive object is dropped.
    void StartRoutine(Routine routine);

  protected:
    // The always-on check of an authored link (a pointer, template or other link the scene sets), for
    // Awake or Start. A missing one logs an error naming this object and the field, stops this component
    // (disabled for good: no more hooks) and gives false; operations others call check Stopped().
    //     if (!RequireLink(textMesh, "textMesh")) return;
    template <typename Link>
    bool RequireLink(const Link& link, const char* field) {
        if (static_cast<bool>(link)) return true;
        StopForMissingLink(field);
        return false;
    }

    friend class Scene;
    friend class GameObject;
    friend class Physics2D;
    virtual void Awake() {}                                // created (after its template or scene is built)
    virtual void Start() {}                                // before its first frame, once active and enabled
    virtual void Update() {}                               // every frame while active and enabled
    virtual void OnEnable() {}                             // became active and enabled
    virtual void OnDisable() {}                            // stopped being active and enabled
    virtual void OnContactBegin(GameObject& /*other*/) {}  // a physics contact with other began

  private:
    void StopForMissingLink(const char* field);

    GameObject* owner = nullptr;
    bool enabled = true;
    bool stopped = false;
    bool awoken = false;
    bool started = false;
    bool live = false;  // OnEnable has run without a matching OnDisable
};

// Runs one hook of component c. An exception that escapes the hook is logged as an error naming the
// object and the hook, and the frame goes on: the operation that threw is abandoned at that point.
template <typename F>
void RunHook(const Component& c, const char* hook, F&& call);
void LogHookFailure(const Component& c, const char* hook, const char* what);

template <typename F>
void RunHook(const Component& c, const char* hook, F&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        LogHookFailure(c, hook, e.what());
    } catch (...) {
        LogHookFailure(c, hook, "unknown exception");
    }
}

// A template builds an object tree and returns its root; instantiating a template calls it.
using Template = std::function<GameObject&(Scene&)>;

class Scene {
  public:
    using Builder = std::function<void(Scene&)>;

    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Destroys what the scene holds, then builds it: runs the builder, then the created and activated hooks
    // of everything it made.
    void Load(Builder builder);
    // Asks for the scene to be destroyed and built again from its builder at the end of this frame.
    void RequestReload() { reloadRequested = true; }
    int LoadCount() const { return loadCount; }
    // Whether Escape (the back key) was pressed with no BackTarget shown to take it (back_key.h): the
    // player asks to leave, and the run should end. It stays set.
    bool LeaveRequested() const { return leaveRequested; }

    // A new, active object at the top level (or under parent, at local position zero).
    GameObject& CreateObject(std::string name, Transform* parent = nullptr);
    // Builds a template; its root keeps the template's local placement under parent (or at the top).
    GameObject& Instantiate(const Template& tmpl, Transform* parent = nullptr);
    // Destroys the object and its children at the end of the frame. It is deactivated at once, and the
    // event subscriptions its components own end at once.
    void Destroy(GameObject& object);

    // One frame of dt seconds.
    void Tick(float dt);

    // The first camera made in the scene, or null.
    Camera* MainCamera() const { return mainCamera; }
    Physics2D& Physics() { return *physics; }
    const std::vector<Renderer*>& Renderers() const { return renderers; }

    // The first component of type T on any object of the scene, active or not.
    template <typename T>
    T* FindObjectOfType() const {
        for (auto& object : objects)
            if (T* t = object->GetComponent<T>()) return t;
        return nullptr;
    }
    size_t ObjectCount() const { return objects.size(); }
    size_t RoutineCount() const;
    // Event subscriptions owned by components of this scene's objects.
    size_t OwnedSubscriptionCount() const { return subscriptions.size(); }

  private:
    friend class GameObject;
    friend class Component;
    friend void detail::KeepUntilDestroyed(Component& owner, Subscription subscription);
    struct RoutineEntry {
        Routine::Handle handle;
        GameObject* owner;
        bool cancelled;
    };
    struct OwnedSubscription {
        GameObject* owner;
        Subscription subscription;
    };

    void FinishBuild(size_t firstPending);
    void OnComponentAttached(Component& component);
    void RunEnable(Component& c);
    void RunDisable(Component& c);
    void HierarchyActivated(GameObject& root);
    void HierarchyDeactivated(GameObject& root, std::vector<GameObject*>& affected);
    void KillRoutinesOf(const std::vector<GameObject*>& owners);
    void EndSubscriptionsOf(const std::vector<GameObject*>& owners);
    void AddRoutine(Routine::Handle handle, GameObject& owner);
    void ResumeRoutines();
    void FlushDestroyed();
    void Clear();

    std::vector<std::unique_ptr<GameObject>> objects;  // creation order
    std::vector<Component*> components;                // creation order; null once destroyed
    std::vector<Component*> pendingAwake;
    std::vector<Component*> pendingStart;
    std::vector<Renderer*> renderers;
    std::vector<RoutineEntry> routines;
    std::vector<OwnedSubscription> subscriptions;
    std::vector<GameObject*> pendingDestroy;
    std::unique_ptr<Physics2D> physics;
    Camera* mainCamera = nullptr;
    Builder builder;
    int buildDepth = 0;
    int nextInstanceId = 1;
    int loadCount = 0;
    bool reloadRequested = false;
    bool leaveRequested = false;
    Routine::Handle runningRoutine{};
    std::vector<Component*> scratchStart;
};

}  // namespace platform
