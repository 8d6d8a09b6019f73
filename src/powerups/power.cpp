/*
 * Implements the powers' countdown, their effects on the ship and the recycling of their memory.
 * Deleted powers go onto a free list that operator new uses before the heap; the list has no lock,
 * so powers belong on one thread. Remove undoes Apply by passing the negated value, so that value
 * must not change between the two.
 */
#include "powerups/power.h"

#include "platform/time.h"
#include "ship/ship_controller.h"

namespace {
constexpr std::size_t kBlockSize = 64;
static_assert(sizeof(Damage) <= kBlockSize && sizeof(FireRate) <= kBlockSize &&
                  sizeof(MultiShot) <= kBlockSize,
              "Every power fits a recycled block");
// The link lies in the unused block itself, so the list needs no memory of its own.
struct FreeBlock {
    FreeBlock* next;
};
FreeBlock* freeBlocks = nullptr;
int blocksMade = 0;
}  // namespace

void* Power::operator new(std::size_t size) {
    if (size > kBlockSize) return ::operator new(size);
    if (FreeBlock* block = freeBlocks) {
        freeBlocks = block->next;
        return block;
    }
    ++blocksMade;
    // Always the full block size, so a block left by one kind of power fits any other.
    return ::operator new(kBlockSize);
}

void Power::Reserve(int total) {
    // Counts blocks ever made, not free ones: with 3 made, Reserve(16) adds 13, and repeating it
    // adds none.
    while (blocksMade < total) {
        ++blocksMade;
        auto* block = static_cast<FreeBlock*>(::operator new(kBlockSize));
        block->next = freeBlocks;
        freeBlocks = block;
    }
}

void Power::operator delete(void* block, std::size_t size) noexcept {
    if (!block) return;
    // Must mirror the size test in operator new, or an oversized block would join the list.
    if (size > kBlockSize) {
        ::operator delete(block);
        return;
    }
    auto* free = static_cast<FreeBlock*>(block);
    free->next = freeBlocks;
    freeBlocks = free;
}

void Power::Update() {
    duration -= platform::Time::DeltaTime();
    if (duration <= 0) SetExpired(true);
}

void Damage::Apply(ShipController& ship) { ship.ChangeDamage(damage); }
void Damage::Remove(ShipController& ship) { ship.ChangeDamage(-damage); }
const std::string& Damage::Text() const {
    static const std::string text = "Damage";
    return text;
}

void FireRate::Apply(ShipController& ship) { ship.ChangeFireRate(fireRateIncreaseValue); }
void FireRate::Remove(ShipController& ship) { ship.ChangeFireRate(-fireRateIncreaseValue); }
const std::string& FireRate::Text() const {
    static const std::string text = "Firerate";
    return text;
}

void MultiShot::Apply(ShipController& ship) { ship.EnableExtraGuns(); }
void MultiShot::Remove(ShipController& ship) { ship.DisableExtraGuns(); }
const std::string& MultiShot::Text() const {
    static const std::string text = "MultiShot";
    return text;
}
