// The shot sound: each gun plays it at most once per maxDeltaSoundTime of game clock.
#include <memory>
#include <vector>

#include "platform/time.h"
#include "presentation/sound_controller.h"
#include "scene/sound_clips.h"
#include "ship_fixture.h"

using namespace platform;

namespace {

class GunSoundTest : public ShipTest {
  protected:
    // A ship with `guns` guns and a sound controller whose shot clip lasts long enough that every
    // play holds its source for the whole test: sources in use count the sounds played.
    void BuildWithSound(int guns) {
        Build(TestShip(guns), {}, 4, [this](Scene&) {
            sound = game.sound;
            auto clip = std::make_shared<const AudioClip>(
                "shoot", std::vector<int16_t>(size_t{AudioClip::SampleRate} * 30));
            sound->sounds = {{SoundClipName::Shoot, {clip}}};
        });
    }
    int Sounds() const { return sound->SoundCache().InUseCount(); }
    SoundController* sound = nullptr;
};

}  // namespace

TEST_F(GunSoundTest, SoundsOfOneGunLieMoreThanTheThrottleApart) {
    BuildWithSound(1);
    GunController& gun = *ship->guns[0];
    gun.SetRateOverTime(60);  // a shot every frame
    gun.Play();
    std::vector<float> times;
    for (int frame = 0; frame < 120; ++frame) {
        int before = Sounds();
        Step(1, 1.0f / 60.0f);
        if (Sounds() > before) times.push_back(Time::GameTime());
    }
    ASSERT_GE(times.size(), 10u);
    for (size_t i = 1; i < times.size(); ++i) {
        float gap = times[i] - times[i - 1];
        EXPECT_GT(gap, gun.maxDeltaSoundTime);
        EXPECT_LT(gap,
                  gun.maxDeltaSoundTime + 1.0f / 60.0f + 1e-4f);  // the first shot after the window plays
    }
}

TEST_F(GunSoundTest, ManyShotsInOneFrameMakeOneSoundAndGunsThrottleApart) {
    BuildWithSound(2);
    for (GunController* gun : ship->guns) {
        gun->SetRateOverTime(8);
        gun->Play();
    }
    Step(1, 1.0f);  // eight shots from each gun
    EXPECT_EQ(ship->guns[0]->BulletCache().SimulatedObjects(), 8);
    EXPECT_EQ(Sounds(), 2);
}
