#include "ship/bullet_controller.h"

#include "platform/time.h"

void BulletController::Setup(float startSpeed, float startLifetime, platform::Vec3 dir) {
    speed = startSpeed;
    lifetime = startLifetime;
    direction = dir;
    IsAlive = true;
    cachedTransform = &transform();
}

void BulletController::Simulate() {
    if (!IsAlive) return;
    float dt = platform::Time::DeltaTime();
    // Move first, so a bullet makes its last step in the frame in which it dies.
    cachedTransform->SetPosition(cachedTransform->Position() + direction * speed * dt);
    lifetime -= dt;
    if (lifetime <= 0) IsAlive = false;
}

void BulletController::OnEnable() { InstanceId = gameObject().InstanceId(); }

void BulletController::OnDisable() { IsAlive = false; }

void BulletController::OnContactBegin(platform::GameObject&) { IsAlive = false; }
