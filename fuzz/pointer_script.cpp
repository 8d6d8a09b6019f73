// Pointer scripts given to the headless runner and the desktop game's scripted runs: any text gives
// steps or a reason; the steps it gives can be played.
#include "pointer_script.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto steps = scripted::ParsePointerScript(text, error);
    if (!steps) {
        FUZZ_CHECK(!error.empty(), "a refused script says why");
        return 0;
    }
    double last = 0;
    for (const scripted::PointerStep& s : *steps) {
        FUZZ_CHECK(std::isfinite(s.time) && s.time >= last, "times are real seconds that never go back");
        FUZZ_CHECK(std::isfinite(s.x) && std::isfinite(s.y), "a held pointer is at a real point");
        last = s.time;
    }
    return 0;
}
