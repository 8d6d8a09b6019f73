#include <gtest/gtest.h>

#include "platform/log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Tests capture what they check; everything else stays quiet.
    platform::Log::SetSink({});
    return RUN_ALL_TESTS();
}
