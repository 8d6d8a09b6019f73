// Services that progress with the frames (the house ads load and play over time). A FrameService is
// stepped once per frame by Scene::Tick for as long as it exists, right after the clock advances and
// before the first-frame hooks, so whatever it reports reaches the game on the frame thread at one
// fixed point of the frame.
#pragma once

namespace platform {

class FrameService {
  public:
    FrameService();  // registers: stepped from the next Tick on
    virtual ~FrameService();
    FrameService(const FrameService&) = delete;
    FrameService& operator=(const FrameService&) = delete;

    // One frame of dt seconds of the game clock.
    virtual void StepFrame(float dt) = 0;

    // Steps every live service in the order they were made (Scene::Tick calls it). A service made
    // while they step starts on the next call; one destroyed meanwhile is skipped.
    static void StepAll(float dt);
};

}  // namespace platform
