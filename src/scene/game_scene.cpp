#include "scene/game_scene.h"

#include "platform/camera.h"
#include "platform/renderer.h"

void BuildGameScene(platform::Scene& scene) {
    platform::GameObject& cameraObject = scene.CreateObject("Main Camera");
    cameraObject.transform.localPosition = {0, 0, -10};
    cameraObject.AddComponent<platform::Camera>().orthographicSize = 3;
}
