/*
 * Builds the templates from which a scene creates the selectable ships, their bullets and the
 * sparks of their explosion. ShipTemplate paints the pictures and makes the bullet and effect
 * templates up front, then returns a function that assembles one ship with its children on each
 * call, sharing those parts. What differs between the ships comes from a table of looks that lives
 * as long as the program, and the returned function refers to its row instead of copying it. Guns
 * and ship component are left disabled, outline and label inactive, for the game to switch on.
 */
#include "scene/ship_templates.h"

#include <cassert>
#include <string>
#include <vector>

#include "blocks/explosion_controller.h"
#include "platform/particles.h"
#include "platform/physics2d.h"
#include "platform/renderer.h"
#include "scene/art.h"
#include "scene/block_templates.h"
#include "scene/collision_layers.h"
#include "scene/ship_art.h"
#include "scene/ship_wreck.h"
#include "ship/bullet_controller.h"
#include "ship/gun_controller.h"
#include "ship/ship_controller.h"

using platform::Color;
using platform::GameObject;
using platform::Scene;
using platform::Vec3;

namespace {

enum class GunKind { Plain, PingPong };

// One gun as a child of the ship. The name is a bare pointer, so it must outlive the table of
// looks; string literals do.
struct GunPlacement {
    const char* name;
    Vec3 position;   // local, on the ship
    float rotation;  // degrees, counter-clockwise: positive turns the gun to the left
    GunKind kind;
};

struct ShipLook {
    const char* name;
    bool doubleCannon;
    std::vector<GunPlacement> guns;  // main gun(s) first, then the extra guns
    Color bullet;                    // the bullet's glow colour
    Color glow;                      // the outline's tint
    Color label;                     // the power name's colour
    Color wreck;                     // the sparks of its explosion
};

// The main gun(s), then the extra guns fanned out from (±x, y), pair by pair.
std::vector<GunPlacement> Guns(std::vector<GunPlacement> main, float x, float y) {
    // One row of names for each entry of extraGunAngles. A sixth angle needs a sixth row, or the
    // loop below would read past the table.
    static const char* names[][2] = {{"Gun Left", "Gun Right"},
                                     {"Gun Left 2", "Gun Right 2"},
                                     {"Gun Left 3", "Gun Right 3"},
                                     {"Gun Left 4", "Gun Right 4"},
                                     {"Gun Left 5", "Gun Right 5"}};
    int pair = 0;
    for (float angle : ship_tuning::extraGunAngles) {
        // Each pair sits one step further out and one step further back. For the dart (x 0.26, y
        // 0.05) the third pair has pair = 2, so it sits at ±0.36, -0.05 and is turned 15 degrees.
        float out = x + ship_tuning::extraGunStep * static_cast<float>(pair);
        float down = y - ship_tuning::extraGunStep * static_cast<float>(pair);
        // The left gun takes the positive angle and the right gun its negative, so both turn away
        // from the centre line.
        main.push_back({names[pair][0], {-out, down, 0}, angle, GunKind::Plain});
        main.push_back({names[pair][1], {out, down, 0}, -angle, GunKind::Plain});
        ++pair;
    }
    return main;
}

// The rows are in the order of the hull styles, since ShipTemplate passes one index to both this
// table and the art functions. The index must be in range. The table is built on the first call
// and never changed, which keeps the returned reference valid.
const ShipLook& LookOf(int index) {
    static const std::vector<ShipLook> looks{
        {"Ship Dart",
         false,
         Guns({{"Gun", {0, 0.36f, 0}, 0, GunKind::Plain}}, 0.26f, 0.05f),
         {0.45f, 1.0f, 0.95f, 1},
         {0.55f, 1.0f, 0.95f, 0.9f},
         {0.8f, 1.0f, 0.98f, 1},
         {0.35f, 0.95f, 0.9f, 1}},
        {"Ship Twin",
         true,
         Guns({{"Gun Left Main", {-ship_tuning::twinGunSpread, 0.2f, 0}, 0, GunKind::Plain},
               {"Gun Right Main", {ship_tuning::twinGunSpread, 0.2f, 0}, 0, GunKind::Plain}},
              0.3f, 0.0f),
         {1.0f, 0.72f, 0.3f, 1},
         {1.0f, 0.8f, 0.35f, 0.9f},
         {1.0f, 0.92f, 0.7f, 1},
         {1.0f, 0.62f, 0.22f, 1}},
        {"Ship Orb",
         false,
         Guns({{"Gun", {0, 0.36f, 0}, 0, GunKind::PingPong}}, 0.24f, -0.05f),
         {0.9f, 0.6f, 1.0f, 1},
         {0.85f, 0.6f, 1.0f, 0.9f},
         {0.95f, 0.85f, 1.0f, 1},
         {0.78f, 0.52f, 1.0f, 1}},
    };
    return looks[static_cast<size_t>(index)];
}

platform::Template BulletTemplate(Color glow) {
    // Painted here and not in the function below, because BulletCapsule paints a new image on each
    // call; the bullets of one template share this one.
    platform::Sprite picture =
        art::BulletCapsule(ship_tuning::bulletSpriteSize.x, ship_tuning::bulletSpriteSize.y, glow);
    return [picture](Scene& s) -> GameObject& {
        GameObject& root = s.CreateObject("Bullet");
        root.tag = "Bullet";
        auto& sprite = root.AddComponent<platform::SpriteRenderer>();
        sprite.sprite = picture;
        sprite.sortingOrder = ship_tuning::bulletSortingOrder;
        // The box is 0.4 tall and shifted down by 0.1, so it reaches from 0.3 behind the bullet's
        // centre to 0.1 ahead, while the capsule spans 0.14 each way.
        layers::AddSensorBox(root, platform::BodyType::Dynamic, layers::kBullet, layers::kBulletMask,
                             ship_tuning::bulletBodySize, ship_tuning::bulletBodyOffset);
        root.AddComponent<BulletController>();
        return root;
    };
}

// The sparks of a ship's explosion: more, larger and faster than a block's.
platform::EffectTemplate WreckSparksTemplate() {
    return platform::EffectTemplate([](Scene& s) -> GameObject& {
        GameObject& root = s.CreateObject("Ship Wreck");
        // No colour is set on the burst: ShipWreck hands the ship's colour to the
        // ExplosionController when it spawns the effect.
        auto& burst = root.AddComponent<platform::ParticleBurst>();
        burst.sprite = art::Spark(1);
        burst.sortingOrder = ship_tuning::wreckSortingOrder;
        burst.emissionCount = ship_tuning::wreckSparks;
        burst.startLifetime = ship_tuning::wreckLifetime;
        burst.startSpeedMin = ship_tuning::wreckSpeedMin;
        burst.startSpeedMax = ship_tuning::wreckSpeedMax;
        burst.startSize = ship_tuning::wreckSparkSize;
        burst.emitterRadius = ship_tuning::wreckRadius;
        root.AddComponent<ExplosionController>().explosionParticles = &burst;
        return root;
    });
}

// Makes one gun as a child of the ship, so its position and rotation are relative to the hull.
GunController& AddGun(Scene& s, GameObject& ship, const GunPlacement& placement,
                      const platform::Template& bullet) {
    GameObject& object = s.CreateObject(placement.name, &ship.transform);
    object.transform.localPosition = placement.position;
    object.transform.localRotation = placement.rotation;
    GunController* gun = nullptr;
    if (placement.kind == GunKind::PingPong) {
        auto& pingPong = object.AddComponent<PingPongGunController>();
        pingPong.left = ship_tuning::pingPongLeft;
        pingPong.right = ship_tuning::pingPongRight;
        gun = &pingPong;
    } else {
        gun = &object.AddComponent<GunController>();
    }
    // Both kinds get the same values through the base class. At 9 units per second for 0.6 seconds
    // a bullet flies 5.4 units.
    gun->fireRate = ship_tuning::fireRate;
    gun->startSpeed = ship_tuning::startSpeed;
    gun->startLifetime = ship_tuning::startLifetime;
    gun->maxDeltaSoundTime = ship_tuning::maxDeltaSoundTime;
    gun->bulletTemplate = bullet;
    gun->SetEnabled(false);  // the ship starts its guns
    return *gun;
}

}  // namespace

// Must match the number of rows in LookOf and of hull styles in the ship art, which clamps a
// higher index to its last style.
int ShipTemplateCount() { return 3; }

platform::Template ShipTemplate(int index) {
    assert(index >= 0 && index < ShipTemplateCount() && "No ship template of that index");
    const ShipLook& look = LookOf(index);
    platform::Sprite hull = art::ShipHull(index, ship_tuning::hullSize);
    platform::Sprite glow = art::ShipGlow(index, ship_tuning::hullSize);
    platform::Template bullet = BulletTemplate(look.bullet);
    platform::EffectTemplate wreckSparks = WreckSparksTemplate();
    platform::EffectTemplate wreckRing = MakeWaveTemplate();

    // Capturing look by reference is sound because it refers to LookOf's static table, not to a
    // local. The other captures are held by value, as they are locals of this call.
    return [&look, hull, glow, bullet, wreckSparks, wreckRing](Scene& s) -> GameObject& {
        GameObject& root = s.CreateObject(look.name);
        root.transform.localPosition = ship_tuning::shipStartPosition;

        // The renderer gets only its draw order here; the hull picture goes to the ship
        // component's shipSprite below.
        auto& picture = root.AddComponent<platform::SpriteRenderer>();
        picture.sortingOrder = ship_tuning::shipSortingOrder;

        layers::AddSensorBox(root, platform::BodyType::Dynamic, layers::kShip, layers::kShipMask,
                             ship_tuning::shipBodySize);

        // Collected in the order of the look's list, so the main guns stay ahead of the extra ones
        // in ship.guns.
        std::vector<GunController*> guns;
        for (const GunPlacement& placement : look.guns) guns.push_back(&AddGun(s, root, placement, bullet));

        GameObject& glowObject = s.CreateObject("Glow Outline", &root.transform);
        auto& outline = glowObject.AddComponent<platform::SpriteRenderer>();
        outline.sprite = glow;
        outline.color = look.glow;
        outline.sortingOrder = ship_tuning::glowSortingOrder;
        glowObject.SetActive(false);

        GameObject& labelObject = s.CreateObject("Power Up Text", &root.transform);
        labelObject.transform.localPosition = ship_tuning::labelPosition;
        auto& label = labelObject.AddComponent<platform::TextMesh>();
        label.characterSize = ship_tuning::labelCharacterSize;
        label.color = look.label;
        label.sortingOrder = ship_tuning::labelSortingOrder;
        labelObject.SetActive(false);

        // Must sit on the root: it shows the explosion from its own OnDisable, at its own object's
        // position.
        auto& wreck = root.AddComponent<ShipWreck>();
        wreck.sparks = wreckSparks;
        wreck.ring = wreckRing;
        wreck.color = look.wreck;

        // The reference is to the base class, so the settings below are written once for both
        // kinds of ship.
        ShipController& ship = look.doubleCannon ? root.AddComponent<DoubleCannonShipController>()
                                                 : root.AddComponent<ShipController>();
        ship.movementSpeed = ship_tuning::movementSpeed;
        ship.guns = std::move(guns);
        ship.glowOutline = &outline;
        ship.shipSprite = hull;
        ship.powerUpText = &label;
        ship.SetEnabled(false);  // nothing but StartGame moves the ship
        return root;
    };
}
