#include "platform/back_key.h"

#include <algorithm>
#include <vector>

namespace platform {
namespace {

// The targets shown, in the order they were shown (the last shown last), across every scene.
std::vector<BackTarget*>& Shown() {
    static std::vector<BackTarget*> shown;
    return shown;
}

void Forget(BackTarget* target) { std::erase(Shown(), target); }

BackTarget* Top(const Scene& scene) {
    const std::vector<BackTarget*>& shown = Shown();
    auto top = std::find_if(shown.rbegin(), shown.rend(), [&scene](const BackTarget* t) {
        return &t->scene() == &scene && t->IsActiveAndEnabled();
    });
    return top == shown.rend() ? nullptr : *top;
}

}  // namespace

BackTarget::~BackTarget() { Forget(this); }  // a cleared scene destroys without deactivating

void BackTarget::OnEnable() {
    Forget(this);
    Shown().push_back(this);
}

void BackTarget::OnDisable() { Forget(this); }

const BackTarget* detail::TopBackTarget(const Scene& scene) { return Top(scene); }

bool detail::DispatchBack(const Scene& scene) {
    BackTarget* target = Top(scene);
    if (!target) return false;
    if (target->onBack.HasListeners())
        target->onBack.Invoke();
    else
        target->gameObject().SetActive(false);
    return true;
}

}  // namespace platform
