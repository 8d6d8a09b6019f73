#include <gtest/gtest.h>

#include "platform/renderer.h"

using platform::Image;

TEST(ImageTest, APaintedImageIsPaintedOnceWhenItsPixelsAreFirstAskedFor) {
    int paints = 0;
    auto image =
        Image::MakePainted(2, 3, [&paints](std::vector<uint32_t>& pixels, int width, int height, int, int) {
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

TEST(ImageTest, PicturesPaintedAheadBandByBandInTheTimeGivenMatchOnesPaintedAtOnce) {
    Image::ListForPaintingAhead();
    Image::PaintAhead([] { return true; });  // none left over from other tests
    int bands = 0;
    auto shade = [&bands](std::vector<uint32_t>& pixels, int width, int, int rowBegin, int rowEnd) {
        ++bands;
        for (int row = rowBegin; row < rowEnd; ++row)
            for (int col = 0; col < width; ++col)
                pixels[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(col)] =
                    static_cast<uint32_t>(row * 1000 + col) | 0xFF000000u;
    };
    auto whole = Image::MakePainted(7, 20, shade);
    const std::vector<uint32_t> expected = whole->Pixels();  // painted at once when asked for
    auto ahead = Image::MakePainted(7, 20, shade);
    auto gone = Image::MakePainted(3, 3, shade);
    gone.reset();

    // No time: nothing is painted, not even memory taken.
    EXPECT_FALSE(Image::PaintAhead([] { return false; }));
    EXPECT_EQ(ahead->pixels.capacity(), 0u);
    // A band at a time, as the time allows, until none is left.
    bands = 0;
    int calls = 0;
    while (!Image::PaintAhead([n = 0]() mutable { return n++ < 1; })) {
        ASSERT_LT(++calls, 10);
        EXPECT_FALSE(ahead->Painted());
    }
    EXPECT_TRUE(ahead->Painted());
    EXPECT_GE(bands, 2);
    EXPECT_EQ(ahead->Pixels(), expected);

    // Asked for halfway through, a picture's other rows are painted then.
    auto half = Image::MakePainted(7, 20, shade);
    Image::PaintAhead([n = 0]() mutable { return n++ < 1; });
    EXPECT_FALSE(half->Painted());
    EXPECT_EQ(half->Pixels(), expected);
    EXPECT_TRUE(Image::PaintAhead([] { return true; }));
}
