#include "platform/time.h"

namespace platform::Time {
namespace {
float deltaTime = 0;
double gameTime = 0;  // summed in double so long runs keep frame-exact steps
long frameCount = 0;
}  // namespace

float DeltaTime() { return deltaTime; }
float GameTime() { return static_cast<float>(gameTime); }
long FrameCount() { return frameCount; }
double GameTimeExact() { return gameTime; }

void BeginFrame(float dt) {
    deltaTime = dt;
    gameTime += dt;
    ++frameCount;
}

void Reset() {
    deltaTime = 0;
    gameTime = 0;
    frameCount = 0;
}

}  // namespace platform::Time
