// A scene on the headless backend with a fixed 1080 × 1920 portrait screen and a seeded random source.
#pragma once

#include <gtest/gtest.h>

#include "platform/input.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/time.h"

class SceneTest : public ::testing::Test {
  protected:
    SceneTest() {
        platform::Time::Reset();
        platform::Random::Seed(1);
        platform::Screen::SetSize(1080, 1920);
        platform::Input::SetPrimary(false, {});
        platform::Input::EndFrame();
    }
    // Runs n frames of dt seconds.
    void Step(int n = 1, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) scene.Tick(dt);
    }
    platform::Scene scene;
};
