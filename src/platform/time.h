// The game clock and the frame time, advanced once per frame by the scene's Tick.
#pragma once

namespace platform::Time {

// Seconds the current frame covers (the dt given to Scene::Tick).
float DeltaTime();
// Game clock in seconds: the sum of all frame times so far, including the current frame.
float GameTime();
// The game clock as summed in double precision (what routine waits compare against).
double GameTimeExact();
// Index of the current frame, counted from 1 at the first Tick.
long FrameCount();

// Called by Scene::Tick at the start of a frame.
void BeginFrame(float dt);
// Puts the clock back to zero (tests, new runs).
void Reset();

}  // namespace platform::Time
