// Timed powers: each runs for 5 seconds on the ship, one after another, in the order gained.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>

class ShipController;

class Power {
  public:
    virtual ~Power() = default;

    virtual void Apply(ShipController& ship) = 0;   // switches the effect on
    virtual void Remove(ShipController& ship) = 0;  // switches it off
    // Counts down by the frame time; marks the power expired once nothing is left.
    virtual void Update();
    // Index of the power's icon in GameManager::GetPowerUpIcons().
    virtual int IconIndex() const = 0;
    // The name shown when the power starts.
    virtual const std::string& Text() const = 0;

    // Powers are made each time a pickup shows one; a free list of recycled blocks keeps that off
    // the heap once a few have lived.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;
    // Makes free blocks up front until at least total have been made, so the first powers of a game
    // are not made on the heap either.
    static void Reserve(int total);

    // True once the countdown has run out; never false again.
    bool Expired() const { return expired; }
    // Seconds left to run (zero or below once expired).
    float Duration() const { return duration; }

    float duration = 5;  // seconds left to run

  protected:
    void SetExpired(bool value) { expired = value; }

  private:
    bool expired = false;
};

// The ship's queue of waiting powers; it owns them. The power strip only reads it.
using PowerQueue = std::deque<std::unique_ptr<Power>>;

class Damage : public Power {
  public:
    int damage = 100;  // percent of the base damage added
    void Apply(ShipController& ship) override;
    void Remove(ShipController& ship) override;
    int IconIndex() const override { return 0; }
    const std::string& Text() const override;
};

class FireRate : public Power {
  public:
    int fireRateIncreaseValue = 20;  // percent of the base fire rate added
    void Apply(ShipController& ship) override;
    void Remove(ShipController& ship) override;
    int IconIndex() const override { return 1; }
    const std::string& Text() const override;
};

class MultiShot : public Power {
  public:
    void Apply(ShipController& ship) override;
    void Remove(ShipController& ship) override;
    int IconIndex() const override { return 2; }
    const std::string& Text() const override;
};
