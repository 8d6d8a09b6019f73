// The authored game scene: every object, link and tuning value of a game, built in code.
#pragma once

#include "platform/scene.h"

// Builds the game scene into scene (the builder given to Scene::Load; reloading calls it again).
void BuildGameScene(platform::Scene& scene);
