/*
 * Checks two camera shakes frame by frame: a horizontal one that follows a sine of game time, and
 * a jolting one that draws random steps and fades as its time runs out. Both run as scene routines
 * whose first move happens while they are being started, so the tests look at the camera before
 * stepping. Each test that runs a shake also checks that the camera is put back and no routine is
 * left over.
 */
#include "presentation/camera_shake.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/random.h"
#include "platform/time.h"
#include "support/scene_fixture.h"

using namespace platform;

namespace {
// A camera-like object whose rest position is off the origin, so a shake's x (the sine term alone)
// never equals it.
class CameraShakeTest : public SceneTest {
  protected:
    void SetUp() override {
        scene.Load([&](Scene& s) {
            GameObject& cam = s.CreateObject("Main Camera");
            // Placed before the component is added and the first frame runs, because the
            // horizontal shake later returns the camera here.
            cam.transform.localPosition = kRest;
            shake = &cam.AddComponent<CameraShake>();
        });
        cam = &shake->transform();
        Step();  // the frame time is 1/60 from here on
    }
    static constexpr Vec3 kRest{0.3f, 0.5f, -10};
    CameraShake* shake = nullptr;
    Transform* cam = nullptr;
};
}  // namespace

TEST_F(CameraShakeTest, HorizontalShakeMovesForWholeFramesThenReturnsToTheRestPosition) {
    struct Case {
        float duration;
        int movingFrames;
    };
    // 0.4 s at 1/60 s in float steps: the 24th step reaches t >= 1. A duration shorter than a frame
    // still moves once.
    for (Case c : {Case{0.4f, 24}, Case{0.005f, 1}, Case{0.05f, 3}}) {
        SCOPED_TRACE(c.duration);
        cam->localPosition = {1, 2, -10};  // where the camera is when the shake starts does not matter
        shake->Shake(0.2f, 60, c.duration);
        // Shake has already moved the camera once, so each pass checks first and then steps. For
        // 0.05 s that is three checks, and the third step ends the shake.
        for (int frame = 1; frame <= c.movingFrames; ++frame) {
            SCOPED_TRACE(frame);
            EXPECT_FLOAT_EQ(cam->localPosition.x, std::sin(Time::GameTime() * 60.0f) * 0.2f);
            EXPECT_EQ(cam->localPosition.y, kRest.y);
            EXPECT_EQ(cam->localPosition.z, kRest.z);
            Step();
        }
        EXPECT_EQ(cam->localPosition, kRest);
        EXPECT_EQ(scene.RoutineCount(), 0u);
    }
}

TEST_F(CameraShakeTest, JoltingShakeWithNoTimeLeftRestoresAtOnceAndDrawsNothing) {
    for (float time : {0.0f, -1.0f}) {
        cam->localPosition = {0.7f, -0.2f, -10};
        cam->localRotation = 5;
        Random::Seed(42);
        // With no time left the routine finishes inside this call, so no frame is needed before
        // the checks.
        shake->StartRoutine(shake->Internal2DShare(2, time, 20));
        EXPECT_EQ(scene.RoutineCount(), 0u);
        EXPECT_EQ(cam->localPosition, (Vec3{0.7f, -0.2f, -10}));
        EXPECT_EQ(cam->localRotation, 5);
        // If the routine had drawn anything, this would no longer be the first value of seed 42.
        float next = Random::Value();
        Random::Seed(42);
        EXPECT_EQ(next, Random::Value()) << "no random draws were taken";
    }
}

TEST_F(CameraShakeTest, JoltingShakeOnlyGoesTowardsNegativeAxesAndTurnsOneWay) {
    cam->localPosition = {0, 0, -10};
    shake->Test();
    int negativeX = 0, negativeY = 0, turned = 0;
    // The shake lasts 2 s, or 120 frames. Stopping at 119 keeps every check inside it, and the
    // three steps afterwards leave room for rounding in the countdown.
    for (int frame = 0; frame < 119; ++frame) {
        Vec3 p = cam->localPosition;
        EXPECT_LE(p.x, 0);
        EXPECT_LE(p.y, 0);
        EXPECT_EQ(p.z, -10);
        EXPECT_LE(cam->localRotation, 0);
        negativeX += p.x < 0;
        negativeY += p.y < 0;
        turned += cam->localRotation < 0;
        Step();
    }
    // Whole-number draws from -1 up to but not including 1 give -1 or 0, so about half of the 119
    // frames move on each axis. The bound is loose because no seed is set here.
    EXPECT_GT(negativeX, 20);
    EXPECT_GT(negativeY, 20);
    EXPECT_GT(turned, 20);
    Step(3);  // 2 s of time have run out
    EXPECT_EQ(cam->localPosition, (Vec3{0, 0, -10}));
    EXPECT_EQ(cam->localRotation, 0);
    EXPECT_EQ(scene.RoutineCount(), 0u);
}

TEST_F(CameraShakeTest, JoltingShakeDrawsTheTurnThenXThenYAndShrinksWithTheTimeLeft) {
    const float dt = 1.0f / 60, start = 0.05f;
    struct Jolt {
        int a, b, c;
    };
    // The draws the routine will take, frame by frame, from the same seed.
    Random::Seed(12);
    std::vector<Jolt> draws;
    // Counts down with the same float subtraction as the routine, so rounding gives both the same
    // number of frames. The braces evaluate left to right, which fixes the order as turn, x, y.
    for (float time = start; time > 0; time -= dt)
        draws.push_back({Random::Range(-1, 1), Random::Range(-1, 1), Random::Range(-1, 1)});
    // Makes sure the seed can tell the draws apart: if they were equal in every frame, a swapped
    // order would pass unnoticed.
    ASSERT_TRUE(std::any_of(draws.begin(), draws.end(), [](Jolt j) { return j.b != j.c; }));
    ASSERT_TRUE(std::any_of(draws.begin(), draws.end(), [](Jolt j) { return j.a != j.b; }));

    cam->localPosition = {0.7f, -0.2f, -10};
    cam->localRotation = 5;
    Random::Seed(12);
    shake->StartRoutine(shake->Internal2DShare(2, start, 20));
    float time = start;
    for (const Jolt& j : draws) {
        // The first frame gives 0.05 / 60 · 2, about 0.00167, so a turn draw of -1 takes the
        // rotation from 5 to about 4.967. The turn is added to the starting rotation, but x and y
        // are measured from zero, not from where the camera stood.
        const float d = time * dt * 2;
        EXPECT_FLOAT_EQ(cam->localRotation, 5 + 20 * d * static_cast<float>(j.a));
        EXPECT_FLOAT_EQ(cam->localPosition.x, static_cast<float>(j.b) * d);
        EXPECT_FLOAT_EQ(cam->localPosition.y, static_cast<float>(j.c) * d);
        EXPECT_EQ(cam->localPosition.z, -10);
        time -= dt;
        Step();
    }
    EXPECT_EQ(cam->localPosition, (Vec3{0.7f, -0.2f, -10}));
    EXPECT_EQ(cam->localRotation, 5);
    EXPECT_EQ(scene.RoutineCount(), 0u);
}
