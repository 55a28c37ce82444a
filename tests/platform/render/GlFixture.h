#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/app/SdlBackend.h"
#include "platform/core/GameObject.h"
#include "platform/data/CpuImage.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderTexture.h"

namespace zarvel::test {
using namespace ::zarvel::platform;

// One hidden window and GL context per test process, a fresh engine and GL renderer per
// test. Skips only when no GL context can be made at all.
class GlFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A camera at pos looking along +z, drawing into a size x size texture.
    Camera* MakeCamera(Vec3 pos, int size, Color background = {0, 0, 0, 1});
    GameObject* MakeCube(Vec3 pos, float size, Color color, bool unlit = true, int layer = 0);
    // Draws one frame and reads the camera's texture.
    CpuImage Draw();

    RenderTexturePtr target;
    static inline std::unique_ptr<SdlBackend> backend;
    static inline std::string failure;
};

// Pixel (x, y) of a picture, x from the left and y from the top, as 0..255 channels.
struct Rgb {
    int r, g, b;
};
Rgb At(const CpuImage& img, int x, int y);
// Whether a pixel is within tol of the expected colour on every channel.
::testing::AssertionResult Near(const CpuImage& img, int x, int y, Rgb want, int tol = 12);

}  // namespace zarvel::test
