#include <gtest/gtest.h>

#include "platform/renderer.h"

using platform::Image;

TEST(ImageTest, APaintedImageIsPaintedOnceWhenItsPixelsAreFirstAskedFor) {
    int paints = 0;
    auto image = Image::MakePainted(2, 3, [&paints](std::vector<uint32_t>& pixels, int width, int height) {
        ++paints;
        ASSERT_EQ(pixels.size(), size_t(width * height));
        pixels[0] = 0xFF0000FFu;
    });
    EXPECT_EQ(paints, 0);
    EXPECT_FALSE(image->Painted());
    EXPECT_EQ(image->pixels.capacity(), 0u) << "a picture not drawn yet holds memory for its pixels";
    EXPECT_EQ(image->Pixels().size(), 6u);
    EXPECT_EQ(image->Pixels()[0], 0xFF0000FFu);
    EXPECT_EQ(paints, 1);
    EXPECT_TRUE(image->Painted());
    EXPECT_NE(Image::Make(1, 1)->id, image->id);
}
