#include <gtest/gtest.h>

#include "GlFixture.h"
#include "platform/render/Camera.h"

namespace zarvel::platform::test {

using RenderSceneTest = GlFixture;

// Camera at z = -10 looking +z, 64 px square, 60 degree view: a point (x, y, z) lands at
// pixel column (x / (z + 10) / tan 30 deg * 0.5 + 0.5) * 64, worked out by hand below.
TEST_F(RenderSceneTest, PlacesObjectsWhereTheCameraSeesThem) {
    MakeCamera({0, 0, -10}, 64);
    MakeCube({2, 0, 0}, 2, {1, 0, 0, 1});  // right of centre: columns 38..50
    MakeCube({0, 2, 0}, 2, {0, 0, 1, 1});  // above centre: rows 13..25 from the top
    CpuImage img = Draw();
    ASSERT_EQ(img.width, 64);
    EXPECT_TRUE(Near(img, 32, 32, {0, 0, 0}));
    EXPECT_TRUE(Near(img, 44, 32, {255, 0, 0}));
    EXPECT_TRUE(Near(img, 20, 32, {0, 0, 0}));  // not mirrored to the left
    EXPECT_TRUE(Near(img, 32, 19, {0, 0, 255}));
    EXPECT_TRUE(Near(img, 32, 45, {0, 0, 0}));  // not flipped to the bottom
}

}  // namespace zarvel::platform::test
