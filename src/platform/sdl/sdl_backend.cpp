// The SDL backend: window, renderer, text, audio and input.
