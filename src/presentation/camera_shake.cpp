#include "presentation/camera_shake.h"

platform::Routine CameraShake::InternalShake(float, float, float) { co_return; }
