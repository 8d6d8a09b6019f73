#include "platform/frame_services.h"

#include <algorithm>
#include <vector>

namespace platform {
namespace {
std::vector<FrameService*>& Services() {
    static std::vector<FrameService*> services;
    return services;
}
}  // namespace

FrameService::FrameService() { Services().push_back(this); }

FrameService::~FrameService() {
    auto& services = Services();
    // Nulled rather than erased, so a step under way keeps its place; StepAll compacts.
    std::replace(services.begin(), services.end(), static_cast<FrameService*>(this),
                 static_cast<FrameService*>(nullptr));
}

void FrameService::StepAll(float dt) {
    auto& services = Services();
    const size_t count = services.size();
    for (size_t i = 0; i < count; ++i)
        if (FrameService* service = services[i]) service->StepFrame(dt);
    std::erase(services, nullptr);
}

}  // namespace platform
