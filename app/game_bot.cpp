#include "game_bot.h"

#include <cmath>
#include <limits>
#include <vector>

#include "blocks/block_controller.h"
#include "blocks/blocks_maker.h"
#include "core/game_manager.h"
#include "platform/camera.h"
#include "platform/input.h"
#include "platform/physics2d.h"
#include "powerups/power_up.h"
#include "powerups/powerup_maker.h"
#include "ship/gun_controller.h"
#include "ship/ship_controller.h"

using platform::Vec3;

namespace {

// Blocks past the row's current count stay inactive and alive: they are not laid out this pass.
bool LaidOut(const BlockController& block) { return block.gameObject().ActiveSelf() || !block.IsAlive(); }

// Health still to shoot away (none once dead).
double Toughness(const BlockController& block) { return block.IsAlive() ? block.Health() : 0.0; }

// Half the height of obj's box collider in world units (0 without one).
float HalfHeight(const platform::GameObject& obj) {
    const auto* body = obj.GetComponent<platform::Collider2D>();
    return body ? 0.5f * body->size.y * obj.transform.localScale.y : 0;
}

// The laid-out block of row nearest to x (the one in that column).
const BlockController& NearestBlock(const BlocksMaker& row, float x) {
    const BlockController* nearest = row.Blocks().front();
    float distance = std::numeric_limits<float>::max();
    for (const BlockController* block : row.Blocks()) {
        float d = std::abs(block->transform().Position().x - x);
        if (LaidOut(*block) && d < distance) {
            distance = d;
            nearest = block;
        }
    }
    return *nearest;
}

// How far from the ship's centre its main guns sit, along x: gun 0, and gun 1 on a twin-cannon ship.
std::vector<float> MainGunOffsets(const ShipController& ship) {
    std::vector<float> offsets;
    size_t mains = dynamic_cast<const DoubleCannonShipController*>(&ship) ? 2 : 1;
    for (size_t i = 0; i < mains && i < ship.guns.size(); ++i)
        offsets.push_back(ship.guns[i]->transform().localPosition.x);
    if (offsets.empty()) offsets.push_back(0);
    return offsets;
}

}  // namespace

float GameBot::AimMainGun(const ShipController& ship, float blockX) const {
    // The main gun that puts the ship nearest to where it is, within the screen's edges.
    const ScreenWorldSize view = gameManager->ScreenSizeInWorldCoords();
    const float shipX = ship.transform().Position().x;
    float best = blockX, distance = std::numeric_limits<float>::max();
    for (float offset : MainGunOffsets(ship)) {
        float x = blockX - offset;
        if (x < view.LeftScreenMargin().x || x > view.RightScreenMargin().x) continue;
        if (std::abs(x - shipX) < distance) {
            distance = std::abs(x - shipX);
            best = x;
        }
    }
    return best;
}

float GameBot::RowReach(const ShipController& ship) const {
    // How far a row's centre is from the ship's when they begin to touch, with a margin for the
    // physics' contact skin.
    float block = 0.4f;
    for (const BlocksMaker* row : gameManager->blockMaker)
        if (!row->Blocks().empty()) block = HalfHeight(row->Blocks().front()->gameObject());
    return block + HalfHeight(ship.gameObject()) + 0.1f;
}

float GameBot::PowerUpDetour(const ShipController& ship, float threatY, float gapX) const {
    // Heights at which the ship touches a pickup or a row (half their heights plus half the ship's).
    constexpr float pickupReach = 0.5f;
    const float rowReach = RowReach(ship);
    const Vec3 shipAt = ship.transform().Position();
    const float fall = std::abs(gameManager->ScrollSpeed());
    const float speed = ship.movementSpeed;
    const float rowArrives = (threatY - rowReach - shipAt.y) / fall;  // seconds until the row is here
    float bestX = gapX, bestTime = std::numeric_limits<float>::max();
    for (const PowerupMaker* maker : gameManager->powerMakers) {
        const PowerUp* pickup = maker->Pickup();
        if (!pickup || !pickup->gameObject().ActiveInHierarchy() || !pickup->CurrentPower()) continue;
        Vec3 at = pickup->transform().Position();
        if (at.y < shipAt.y - pickupReach * 0.5f || at.y > threatY) continue;  // gone by, or behind the row
        // There and back under the gap before the row arrives, with a little to spare.
        float reached = std::max((at.y - pickupReach - shipAt.y) / fall, std::abs(at.x - shipAt.x) / speed);
        float back = std::abs(at.x - gapX) / speed;
        if (reached > 1.0f || reached + back > rowArrives - 0.15f) continue;
        if (reached < bestTime) {
            bestTime = reached;
            bestX = at.x;
        }
    }
    return bestX;
}

void GameBot::Steer(platform::Scene& scene) {
    if (loadSeen != scene.LoadCount()) {
        loadSeen = scene.LoadCount();
        gameManager = scene.FindObjectOfType<GameManager>();
    }
    const platform::Camera* camera = scene.MainCamera();
    ShipController* ship = gameManager ? gameManager->Ship() : nullptr;
    if (!camera || !ship) return;
    Vec3 shipAt = ship->transform().Position();
    if (!gameManager->GameStarted()) {
        // A press on the play surface starts the game.
        Vec3 press = camera->WorldToScreenPoint(shipAt);
        platform::Input::SetPrimary(!platform::Input::PrimaryHeld(), {press.x, press.y});
        return;
    }

    // The rows that have not yet passed the ship, lowest first: the threat and the row behind it.
    const float rowReach = RowReach(*ship);
    const BlocksMaker* threat = nullptr;
    const BlocksMaker* behind = nullptr;
    float threatY = std::numeric_limits<float>::max(), behindY = threatY;
    for (const BlocksMaker* row : gameManager->blockMaker) {
        float y = row->transform().Position().y;
        if (y <= shipAt.y - rowReach) continue;
        if (y < threatY) {
            behind = threat;
            behindY = threatY;
            threat = row;
            threatY = y;
        } else if (y < behindY) {
            behind = row;
            behindY = y;
        }
    }
    if (threat && threatY < shipAt.y + rowReach) {
        // The row is level with the ship: stay in the gap chosen for it.
        Vec3 screen = camera->WorldToScreenPoint({heldX, shipAt.y, 0});
        platform::Input::SetPrimary(true, {screen.x, screen.y});
        return;
    }
    float targetX = shipAt.x;
    bool throughGap = !threat;
    const BlockController* pick = nullptr;
    if (threat) {
        // Of the columns that can be opened through this row before it arrives (a gap, or a block the
        // ship can reach and shoot away in time), the one that is cheapest to open through this row
        // and, at half weight, the row behind it, since the ship keeps firing up its column while it
        // waits in the gap. When none can, the weakest block. The nearer column wins a tie.
        const float fall = std::abs(gameManager->ScrollSpeed());
        const float timeLeft = (threatY - rowReach - shipAt.y) / fall;
        const double rate = ship->CurrentFireRate(), damage = ship->CurrentDamage();
        const GunController* mainGun = ship->guns.empty() ? nullptr : ship->guns[0];
        const float bulletSpeed = mainGun ? mainGun->StartSpeed() : 1.0f;
        const float flight = (threatY - shipAt.y) / bulletSpeed;
        // The main guns fire on their own beat: the next shot leaves when the gun has gathered a whole
        // interval, and every interval after that.
        const double interval = rate > 0 ? 1 / rate : 0;
        const double nextShot = mainGun ? std::max(0.0, interval - mainGun->AccumulatedTime()) : 0;
        // Seconds from the first shot that can leave once the ship is at aimX, through the last of
        // the shots that take health away, until that last shot lands (flight seconds away).
        auto fireTime = [&](float aimX, double health, double flightTime, double from) {
            const double there = from + std::abs(aimX - shipAt.x) / ship->movementSpeed;
            const double shots = std::ceil(health / damage);
            const double first = nextShot + std::ceil(std::max(0.0, there - nextShot) / interval) * interval;
            return first + (shots - 1) * interval + flightTime;
        };
        // Whether the row behind can be got through once this row is opened at x (the last shot
        // landing at opened): straight on up the same column while the ship waits in the gap, or, once
        // this row has passed the ship, in another column the ship reaches and opens before that row
        // arrives.
        auto behindOpens = [&](float x, double opened) {
            if (!behind) return true;
            const double arrives = (behindY - rowReach - shipAt.y) / fall;
            const double furtherFlight = (behindY - threatY) / bulletSpeed;
            const BlockController& above = NearestBlock(*behind, x);
            if (!above.IsAlive()) return true;
            if (opened + std::ceil(above.Health() / damage) * interval + furtherFlight + 0.05 < arrives)
                return true;
            const double free = (threatY + rowReach - shipAt.y) / fall;  // the row has passed the ship
            const float behindFlight = (2 * rowReach) / bulletSpeed;
            for (const BlockController* block : behind->Blocks()) {
                if (!LaidOut(*block)) continue;
                const float bx = block->transform().Position().x;
                const double moved = free + std::abs(bx - x) / ship->movementSpeed;
                double done = moved;
                if (block->IsAlive()) {
                    const float aimX = AimMainGun(*ship, bx);
                    done = std::max(moved, fireTime(aimX, block->Health(), behindFlight,
                                                    free + std::abs(aimX - x) / ship->movementSpeed -
                                                        std::abs(aimX - shipAt.x) / ship->movementSpeed)) +
                           std::abs(aimX - bx) / ship->movementSpeed;
                }
                if (done + 0.05 < arrives) return true;
            }
            return false;
        };
        double best = std::numeric_limits<double>::max();
        for (const BlockController* block : threat->Blocks()) {
            if (!LaidOut(*block)) continue;
            Vec3 at = block->transform().Position();
            double cost = Toughness(*block) + 0.5 * (behind ? Toughness(NearestBlock(*behind, at.x)) : 0.0);
            double opened = 0;
            bool inTime = true;
            if (block->IsAlive()) {
                // In time when the last shot it takes lands before the row reaches the ship, and the
                // ship is back under the column by then: the way to the gun's line, the first shot
                // that leaves once there, the shots after it, the bullet's flight and the way back.
                inTime = false;
                if (rate > 0 && damage > 0) {
                    const float aimX = AimMainGun(*ship, at.x);
                    opened = fireTime(aimX, block->Health(), flight, 0);
                    inTime = opened + std::abs(aimX - at.x) / ship->movementSpeed + 0.05 < timeLeft;
                }
            }
            if (!inTime) {
                cost = 1e12 + block->Health();  // too late: the last resort
            } else if (rate > 0 && damage > 0 && !behindOpens(at.x, opened)) {
                cost += 1e9;  // through this row, but stuck under the next
            }
            // Keep to the column already chosen unless another is clearly cheaper: switching throws
            // away the shots on their way.
            if (block == chosen) cost *= 0.75;
            cost += std::abs(at.x - shipAt.x) * 1e-3;
            if (cost < best) {
                pick = block;
                best = cost;
                targetX = at.x;
                throughGap = !block->IsAlive();
            }
        }
    }
    heldX = targetX;
    chosen = pick;
    if (throughGap)
        targetX = PowerUpDetour(*ship, threat ? threatY : std::numeric_limits<float>::max(), targetX);
    else
        targetX = AimMainGun(*ship, targetX);
    Vec3 screen = camera->WorldToScreenPoint({targetX, shipAt.y, 0});
    platform::Input::SetPrimary(true, {screen.x, screen.y});
}
