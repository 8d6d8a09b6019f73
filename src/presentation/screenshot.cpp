/*
 * Captures the view on a secondary press, under a number found by probing the data folder from
 * counter upwards.
 */
#include "presentation/screenshot.h"

#include <limits>

#include "platform/input.h"
#include "platform/log.h"
#include "platform/screen_capture.h"
#include "platform/storage.h"

void Screenshot::Update() {
    if (!platform::Input::SecondaryPressedThisFrame()) return;
    counter = NextFreeNumber();
    platform::CaptureScreenshot(FileName(counter));
    // Stops at the largest value, since overflowing a signed integer is undefined.
    if (counter < std::numeric_limits<int32_t>::max()) ++counter;
}

int32_t Screenshot::NextFreeNumber() const {
    const platform::Storage::Folder folder = platform::Storage::DataDir();
    if (folder.path.empty()) return counter;  // the capture says why nothing can be saved
    int32_t n = counter;
    try {
        // With files 0 and 1 present and counter at 0 this ends at 2. If a lookup throws, n keeps
        // the number reached and the capture is still attempted.
        while (n < std::numeric_limits<int32_t>::max() &&
               platform::Storage::Exists(folder.path + "/" + FileName(n)))
            ++n;
    } catch (const platform::Storage::Failure& failure) {
        platform::Log::Warning("Could not look for a free screenshot number: " + failure.Describe());
    }
    return n;
}
