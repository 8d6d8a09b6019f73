/*
 * Each frame's value is computed afresh from the game clock, with nothing carried between frames;
 * clock 0 gives 0.5.
 */
#include "presentation/tutorial_slider_controller.h"

#include <cmath>

#include "platform/time.h"
#include "platform/ui_widgets.h"

float TutorialSliderController::ValueAt(float t) { return std::sin(2 * t) * 0.5f + 0.5f; }

void TutorialSliderController::Start() { RequireLink(tutorialSlider, "tutorialSlider"); }

void TutorialSliderController::Update() { tutorialSlider->SetValue(ValueAt(platform::Time::GameTime())); }
