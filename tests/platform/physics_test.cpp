/*
 * Checks when overlapping colliders report a contact and how often. The tests build bodies inside
 * a scene load, then move, scale or switch them through the game object and step the scene. A log
 * component on each body notes whom it touched, so an entry too many means that a lasting overlap
 * was reported as a new contact.
 */
#include <vector>

#include "platform/physics2d.h"
#include "support/scene_fixture.h"

using namespace platform;

namespace {
class ContactLog : public Component {
  public:
    std::vector<std::string> hits;
    // Switches the other object off during the contact callback, while further contacts of the
    // same step may still be waiting.
    bool deactivateOther = false;
    void OnContactBegin(GameObject& other) override {
        hits.push_back(other.name);
        if (deactivateOther) other.SetActive(false);
    }
};

class PhysicsTest : public SceneTest {
  protected:
    // The size is centred on the position, so the default reaches 0.5 to either side. Calling this
    // inside the load sets the collider's fields before the first step.
    GameObject& Body(const char* name, BodyType type, Vec3 at, Vec2 size = {1, 1}) {
        GameObject& o = scene.CreateObject(name);
        o.transform.localPosition = at;
        auto& c = o.AddComponent<Collider2D>();
        c.bodyType = type;
        c.size = size;
        o.AddComponent<ContactLog>();
        return o;
    }
    // Dereferences without a check, so the object must come from Body.
    static ContactLog& LogOf(GameObject& o) { return *o.GetComponent<ContactLog>(); }
};
}  // namespace

TEST_F(PhysicsTest, TeleportIntoOverlapBeginsOnceAndReachesBothSides) {
    GameObject *block = nullptr, *bullet = nullptr;
    scene.Load([&](Scene&) {
        block = &Body("block", BodyType::Static, {0, 0, 0});
        bullet = &Body("bullet", BodyType::Dynamic, {0, -5, 0}, {0.1f, 0.1f});
    });
    Step(2);
    EXPECT_TRUE(LogOf(*block).hits.empty());
    bullet->transform.localPosition = {0, 0, 0};
    // The overlap lasts through the later steps too, and a single entry per side shows that it
    // begins once.
    Step(3);
    EXPECT_EQ(LogOf(*block).hits, std::vector<std::string>{"bullet"});
    EXPECT_EQ(LogOf(*bullet).hits, std::vector<std::string>{"block"});
}

TEST_F(PhysicsTest, ObjectDeactivatedByAnEarlierContactIsSkippedByTheLaterOnes) {
    GameObject *a = nullptr, *b = nullptr, *bullet = nullptr;
    scene.Load([&](Scene&) {
        // This block spans x from -0.8 to 0.2 and the next from -0.2 to 0.8, so a bullet at 0 lies
        // in both. The blocks also overlap each other, but two static bodies report no contact.
        a = &Body("a", BodyType::Static, {-0.3f, 0, 0});
        b = &Body("b", BodyType::Static, {0.3f, 0, 0});
        bullet = &Body("bullet", BodyType::Dynamic, {0, -5, 0}, {0.1f, 0.1f});
    });
    LogOf(*a).deactivateOther = LogOf(*b).deactivateOther = true;
    Step();
    bullet->transform.localPosition = {0, 0, 0};  // overlaps both blocks at once
    Step();
    // The sum is checked because the test does not rely on which block hears first.
    EXPECT_EQ(LogOf(*a).hits.size() + LogOf(*b).hits.size(), 2u);  // both blocks are told...
    EXPECT_EQ(LogOf(*bullet).hits.size(), 1u);                     // ...the bullet only by the first event
    EXPECT_FALSE(bullet->ActiveSelf());
}

TEST_F(PhysicsTest, ReenablingWhileOverlappingBeginsAgain) {
    GameObject *block = nullptr, *bullet = nullptr;
    scene.Load([&](Scene&) {
        block = &Body("block", BodyType::Static, {0, 0, 0});
        bullet = &Body("bullet", BodyType::Dynamic, {0, 0, 0}, {0.1f, 0.1f});
    });
    Step(2);
    EXPECT_EQ(LogOf(*block).hits.size(), 1u);
    block->SetActive(false);
    // The step with the block off lets the old contact end; the overlap after it then counts as
    // new.
    Step();
    block->SetActive(true);
    Step(2);
    EXPECT_EQ(LogOf(*block).hits.size(), 2u);
}

TEST_F(PhysicsTest, MaskBitsKeepCategoriesApart) {
    GameObject *b1 = nullptr, *b2 = nullptr;
    scene.Load([&](Scene&) {
        b1 = &Body("b1", BodyType::Dynamic, {0, 0, 0});
        b2 = &Body("b2", BodyType::Dynamic, {0, 0, 0});
        for (GameObject* o : {b1, b2}) {
            auto* c = o->GetComponent<Collider2D>();
            c->categoryBits = 2;
            // Clears the bit of the bodies' own category, giving 0xFFFD, so neither accepts the
            // other although they lie in the same place.
            c->maskBits = 0xFFFF & ~2;
        }
    });
    Step(3);
    EXPECT_TRUE(LogOf(*b1).hits.empty());
}

TEST_F(PhysicsTest, ScalingABodyResizesItsShapeWithoutBeginningAgain) {
    GameObject *block = nullptr, *bullet = nullptr;
    scene.Load([&](Scene&) {
        block = &Body("block", BodyType::Static, {0, 0, 0});
        bullet = &Body("bullet", BodyType::Dynamic, {1.0f, 0, 0}, {0.1f, 0.1f});
    });
    Step(2);
    EXPECT_TRUE(LogOf(*block).hits.empty());
    block->transform.localScale = {2.5f, 1, 1};  // now reaches x = 1.25, over the bullet
    Step(2);
    EXPECT_EQ(LogOf(*block).hits.size(), 1u);
    for (float s : {2.6f, 2.7f, 2.8f}) {  // a pulse while they overlap is one contact, not new ones
        // Rebuilding the shape as a new one would begin a contact per resize and bring the count
        // to 4.
        block->transform.localScale = {s, s, 1};
        Step();
    }
    EXPECT_EQ(LogOf(*block).hits.size(), 1u);
    EXPECT_EQ(LogOf(*bullet).hits.size(), 1u);
}
