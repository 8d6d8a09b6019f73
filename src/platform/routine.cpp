#include "platform/routine.h"

#include <algorithm>
#include <new>
#include <string>

#include "platform/log.h"

namespace platform {
namespace {
// Frames are kept in free lists by size class (multiples of 64 bytes up to 4 KiB); larger ones go
// straight to the heap. Everything runs on the frame thread, so the lists need no lock.
constexpr std::size_t kClassBytes = 64;
constexpr std::size_t kClasses = 64;
struct FreeFrame {
    FreeFrame* next;
};
FreeFrame* freeFrames[kClasses] = {};
int framesMade[kClasses] = {};

std::size_t ClassOf(std::size_t size) { return (size + kClassBytes - 1) / kClassBytes; }
}  // namespace

void Routine::promise_type::unhandled_exception() noexcept {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("A routine failed: ") + e.what());
    } catch (...) {
        Log::Error("A routine failed: unknown exception");
    }
}

void* Routine::promise_type::operator new(std::size_t size) {
    std::size_t c = ClassOf(size);
    if (c >= kClasses) return ::operator new(size);
    if (FreeFrame* frame = freeFrames[c]) {
        freeFrames[c] = frame->next;
        return frame;
    }
    ++framesMade[c];
    return ::operator new(c* kClassBytes);
}

void Routine::ReserveFrames(std::size_t largestFrame, int each) {
    const std::size_t last = std::min(ClassOf(largestFrame), kClasses - 1);
    for (std::size_t c = 1; c <= last; ++c) {
        for (; framesMade[c] < each; ++framesMade[c]) {
            auto* f = static_cast<FreeFrame*>(::operator new(c* kClassBytes));
            f->next = freeFrames[c];
            freeFrames[c] = f;
        }
    }
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    if (!frame) return;
    std::size_t c = ClassOf(size);
    if (c >= kClasses) {
        ::operator delete(frame);
        return;
    }
    auto* f = static_cast<FreeFrame*>(frame);
    f->next = freeFrames[c];
    freeFrames[c] = f;
}

}  // namespace platform
