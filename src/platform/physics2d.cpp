/*
 * Mirrors colliders into a Box2D world and turns contact begins into component hooks. Awake
 * registers a disabled body and OnEnable places it and switches it on. From then on Step copies
 * transform changes one way, from object to body, steps the world and dispatches what BeginContact
 * queued. Hooks wait until the world step is over because Box2D does not allow bodies to be
 * created, disabled or destroyed during it.
 */
#include "platform/physics2d.h"

#include <box2d/box2d.h>

#include <algorithm>

namespace platform {

struct Physics2D::Impl : b2ContactListener {
    // The pointers stay valid through dispatch because the scene frees destroyed objects only
    // after Step.
    struct Begin {
        GameObject* a;
        GameObject* b;
    };
    b2World world{b2Vec2(0, 0)};
    std::vector<Collider2D*> colliders;
    std::vector<Begin> begins;
    std::vector<Begin> dispatching;

    Impl() {
        world.SetAllowSleeping(false);  // bodies moved by SetTransform must keep reporting
        world.SetContactListener(this);
        begins.reserve(64);
        dispatching.reserve(64);
    }
    void BeginContact(b2Contact* contact) override {
        // Box2D keeps a fixture's user data as an integer; it holds the collider's address.
        auto* a = reinterpret_cast<Collider2D*>(  // NOLINT(performance-no-int-to-ptr): Box2D's user data type
            contact->GetFixtureA()->GetUserData().pointer);
        auto* b = reinterpret_cast<Collider2D*>(  // NOLINT(performance-no-int-to-ptr): as above
            contact->GetFixtureB()->GetUserData().pointer);
        if (a && b) begins.push_back({&a->gameObject(), &b->gameObject()});
    }
};

static b2BodyType ToBox2D(BodyType type) {
    switch (type) {
        case BodyType::Static:
            return b2_staticBody;
        case BodyType::Kinematic:
            return b2_kinematicBody;
        case BodyType::Dynamic:
            return b2_dynamicBody;
    }
    return b2_staticBody;
}

Physics2D::Physics2D() : impl(std::make_unique<Impl>()) {}
Physics2D::~Physics2D() { Reset(); }

int Physics2D::BodyCount() const { return impl->world.GetBodyCount(); }

void Physics2D::Register(Collider2D& c) {
    b2BodyDef def;
    def.type = ToBox2D(c.bodyType);
    def.gravityScale = 0;
    def.fixedRotation = true;
    def.enabled = false;
    Vec3 p = c.transform().Position();
    def.position.Set(p.x, p.y);
    def.angle = c.transform().Rotation() * kDegToRad;
    c.body = impl->world.CreateBody(&def);
    impl->colliders.push_back(&c);
    SyncShape(c);
}

void Physics2D::Unregister(Collider2D& c) {
    if (!c.body) return;
    impl->world.DestroyBody(static_cast<b2Body*>(c.body));
    c.body = nullptr;
    std::erase(impl->colliders, &c);
}

// Only the scale is compared, so a new size, radius or offset has no effect until the scale
// changes too. The shape kind must stay as it was at the first build, because the resize below
// casts the fixture's shape by it.
bool Physics2D::SyncShape(Collider2D& c) {
    auto* body = static_cast<b2Body*>(c.body);
    Vec3 scale = c.transform().LossyScale();
    b2Fixture* existing = body->GetFixtureList();
    // Without the fixture check, an object registered at scale 0 would match the initial
    // builtScale and get no shape.
    if (scale == c.builtScale && existing) return false;
    c.builtScale = scale;
    // Mirrored and flattened objects still need a positive size. A box 2 wide at x scale -3 gets
    // half width 3; at scale 0 its half width comes to 0.001 and is raised to 0.01.
    float sx = std::max(std::abs(scale.x), 1e-3f), sy = std::max(std::abs(scale.y), 1e-3f);
    b2PolygonShape box;
    b2CircleShape circle;
    if (c.shape == ColliderShape::Box)
        box.SetAsBox(std::max(c.size.x * sx * 0.5f, 0.01f), std::max(c.size.y * sy * 0.5f, 0.01f),
                     b2Vec2(c.offset.x * sx, c.offset.y * sy), 0);
    else {
        // A circle cannot become an ellipse, so the larger axis wins: radius 0.5 at scale (2, 4)
        // gives 2.
        circle.m_radius = std::max(c.radius * std::max(sx, sy), 0.01f);
        circle.m_p.Set(c.offset.x * sx, c.offset.y * sy);
    }
    b2Shape& shape = c.shape == ColliderShape::Box ? static_cast<b2Shape&>(box) : circle;
    if (existing) {
        // Resized in place: a new fixture would end the body's contacts and begin them all again.
        if (c.shape == ColliderShape::Box)
            *static_cast<b2PolygonShape*>(existing->GetShape()) = box;
        else
            *static_cast<b2CircleShape*>(existing->GetShape()) = circle;
        body->ResetMassData();
        return true;
    }
    b2FixtureDef fixture;
    fixture.isSensor = c.isSensor;
    fixture.density = 1;
    fixture.filter.categoryBits = c.categoryBits;
    fixture.filter.maskBits = c.maskBits;
    fixture.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    fixture.shape = &shape;
    body->CreateFixture(&fixture);
    return true;
}

void Physics2D::Reset() {
    for (Collider2D* c : impl->colliders) {
        impl->world.DestroyBody(static_cast<b2Body*>(c->body));
        // Left set, it would make the collider's destructor or OnDisable use a destroyed body.
        c->body = nullptr;
    }
    impl->colliders.clear();
    impl->begins.clear();
}

void Physics2D::Step(float dt) {
    for (Collider2D* c : impl->colliders) {
        auto* body = static_cast<b2Body*>(c->body);
        if (!body->IsEnabled()) continue;
        bool resized = SyncShape(*c);  // a resized shape needs its broad-phase box refreshed too
        Vec3 p = c->transform().Position();
        float r = c->transform().Rotation();
        if (resized || p.x != c->lastPosition.x || p.y != c->lastPosition.y || r != c->lastRotation) {
            body->SetTransform(b2Vec2(p.x, p.y), r * kDegToRad);
            c->lastPosition = p;
            c->lastRotation = r;
        }
    }
    if (dt > 0) impl->world.Step(dt, 8, 3);

    impl->dispatching.swap(impl->begins);
    for (const Impl::Begin& e : impl->dispatching) {
        // Both are read before either side is told, so a hook of the first object that deactivates
        // the second cancels the second's later events but not this one.
        bool aActive = e.a->ActiveInHierarchy(), bActive = e.b->ActiveInHierarchy();
        auto tell = [](GameObject& self, GameObject& other) {
            const auto& comps = self.Components();
            // Goes by index with the count fixed at the start: a hook may add components, which
            // can move the vector's storage, and the new ones are not told.
            for (size_t i = 0, n = comps.size(); i < n; ++i) {
                Component* c = comps[i].get();
                RunHook(*c, "OnContactBegin", [c, &other] { c->OnContactBegin(other); });
            }
        };
        if (aActive) tell(*e.a, *e.b);
        if (bActive) tell(*e.b, *e.a);
    }
    impl->dispatching.clear();
}

Collider2D::~Collider2D() {
    if (body) scene().Physics().Unregister(*this);
}

void Collider2D::Awake() { scene().Physics().Register(*this); }

void Collider2D::OnEnable() {
    auto* b = static_cast<b2Body*>(body);
    if (!b) return;
    Vec3 p = transform().Position();
    // Step skips disabled bodies, so this one may be far from its object. Recording the pose below
    // spares the next Step the same move.
    b->SetTransform(b2Vec2(p.x, p.y), transform().Rotation() * kDegToRad);
    lastPosition = p;
    lastRotation = transform().Rotation();
    b->SetEnabled(true);
}

void Collider2D::OnDisable() {
    if (auto* b = static_cast<b2Body*>(body)) b->SetEnabled(false);
}

}  // namespace platform
