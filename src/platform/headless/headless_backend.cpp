// The headless backend: no window, no audio device; the frame time is whatever the runner gives Tick.
