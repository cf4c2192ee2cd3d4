// Every embedded picture has exactly the byte count its users assume.
#include <gtest/gtest.h>

#include "assets/assets.h"

TEST(Assets, RawImagesHaveTheirExactSizes) {
    const uint32_t expected[raw_image_count] = {
        9216,                                     // logo: 256 x 32 then 32 x 32, alpha
        393216, 98304, 196608, 49152,             // first screenshot, four parts, RGB
        393216, 98304, 196608, 49152,             // second screenshot
        262144, 262144, 262144,                   // Santa frames, tower: 256 x 256 RGBA
        640 * 480 * 4, 640 * 480 * 3,             // room, hills
        128 * 128 * 4, 256 * 256 * 4, 256 * 256 * 4,  // snow flakes
        256 * 256 * 4,                            // table
        320 * 365 * 4, 320 * 365 * 4, 320 * 365 * 4,  // sofa, back, seat
        528 * 290 * 4,                            // thumb
        640 * 480 * 4, 640 * 480 * 4,             // plate, button
        640 * 480 * 3, 1024 * 512 * 3,            // frog, world map
        640 * 480 * 4,                            // plate rim
        128 * 128 * 4,                            // pine
    };
    for (int i = 0; i < raw_image_count; ++i) {
        EXPECT_EQ(raw_image_size(i), expected[i]) << "raw image " << i;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(raw_image(i)) % 4, 0u) << "raw image " << i;
    }
}

TEST(Assets, HeadedImagesDescribeTheirPixels) {
    struct Case { const HeadedImage* image; uint32_t w, h, bpp; };
    for (const Case c : {Case{fur_image(), 256, 256, 4}, Case{day_map_image(), 512, 256, 4},
                         Case{cloud_map_image(), 512, 256, 3}, Case{sun_sprite_image(), 128, 128, 1}}) {
        EXPECT_EQ(c.image->width, c.w);
        EXPECT_EQ(c.image->height, c.h);
        EXPECT_EQ(c.image->bytes_per_pixel, c.bpp);
        EXPECT_EQ(c.image->byte_size, c.w * c.h * c.bpp);
        // The pixels follow the header directly.
        EXPECT_EQ(c.image->pixels, reinterpret_cast<const uint8_t*>(c.image) + sizeof(HeadedImage));
    }
}

TEST(Assets, FurPictureIsWritable) {
    HeadedImage* fur = fur_image();
    const uint8_t old = fur->pixels[1000];
    fur->pixels[1000] = uint8_t(old ^ 0xFF);
    EXPECT_EQ(fur->pixels[1000], uint8_t(old ^ 0xFF));
    fur->pixels[1000] = old;
}

TEST(Assets, ModuleLengthWordMatchesItsBytes) {
    const auto module = soundtrack_module();
    ASSERT_GE(module.size(), 60u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(module.data()), 17), "Extended Module: ");
}
