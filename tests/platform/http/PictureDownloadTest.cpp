/*
 * Checks fetching a picture over HTTP, decoding it and shaping it to a target size. Test images
 * encode each pixel's source position in its colour, so a crop or a scale can be verified by
 * reading single pixels. The shape test calls the image step alone; the others serve good and
 * damaged files from a loopback server and run frames until the download is done, awaiting it in a
 * task, listening through a callback or reading the handle.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/assets/ImageCodec.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/http/LoopbackServer.h"
#include "platform/http/PictureDownload.h"

namespace zarvel::platform {
namespace {

using test::FramesUntil;

// Every pixel tells where it came from: red = x, green = y, blue = 7.
CpuImage Gradient(int w, int h) {
    CpuImage img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = img.Pixel(x, y);
            // Eight bits hold coordinates up to 255 and wrap beyond that, so positions are unique
            // only in images of at most 256 pixels a side.
            p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = 7, p[3] = 255;
        }
    return img;
}

std::string Png(const CpuImage& img) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(ImageCodec::EncodePng(img, &bytes, &error)) << error;
    return std::string(bytes.begin(), bytes.end());
}

TEST(PictureShapeTest, CropsFromTheLowerLeftOrScalesASquare) {
    CpuImage wide = Gradient(200, 150);
    // The crop keeps columns 0 to 127 and rows 150 - 128 = 22 to 149; row 0 is the top.
    CpuImage corner = PictureDownload::Shape(wide, PictureFit::LowerLeftCrop, 128);
    ASSERT_EQ(corner.width, 128);
    ASSERT_EQ(corner.height, 128);
    EXPECT_EQ(corner.Pixel(0, 0)[1], 22) << "the top row of the crop is 128 rows above the bottom";
    EXPECT_EQ(corner.Pixel(127, 127)[0], 127);
    EXPECT_EQ(corner.Pixel(127, 127)[1], 149);

    CpuImage small = Gradient(40, 90);
    CpuImage kept = PictureDownload::Shape(small, PictureFit::LowerLeftCrop, 128);
    EXPECT_EQ(kept.width, 40) << "a small picture is cropped, never enlarged";
    EXPECT_EQ(kept.height, 90);

    CpuImage square = PictureDownload::Shape(wide, PictureFit::Square, 75);
    ASSERT_EQ(square.width, 75);
    ASSERT_EQ(square.height, 75);
    // The centred 150x150 square starts at x = 25; each target pixel averages 2x2 sources.
    EXPECT_EQ(square.Pixel(0, 0)[0], 26);
    // Rows 0 and 1 average 0.5, which rounds up to 1, just as columns 25 and 26 gave 26.
    EXPECT_EQ(square.Pixel(0, 0)[1], 1);
    EXPECT_EQ(square.Pixel(74, 74)[0], 174);
    EXPECT_EQ(square.Pixel(74, 74)[2], 7);

    // Square also enlarges, unlike the crop; the far corner still shows the last source column, 2.
    CpuImage grown = PictureDownload::Shape(Gradient(3, 3), PictureFit::Square, 6);
    EXPECT_EQ(grown.width, 6);
    EXPECT_EQ(grown.Pixel(5, 5)[0], 2);
}

class PictureDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        pictures["/avatar.png"] = Png(Gradient(200, 150));
        std::string png = pictures["/avatar.png"];
        // Half a file keeps its PNG signature, so the type can be recognised and the failure comes
        // from decoding.
        pictures["/cut.png"] = png.substr(0, png.size() / 2);
        pictures["/garbage.png"] = "<html>not a picture</html>";
        pictures["/empty.png"] = "";
        // 3000x8 is 24000 pixels, fewer than the avatar's 30000, so the refusal hangs on a side
        // and not on the pixel count.
        pictures["/huge.png"] = Png(Gradient(3000, 8));
        // Routes must exist before the first request. Each handler copies its bytes, so the
        // server's thread does not read the map.
        for (const auto& [path, bytes] : pictures)
            loop.server.Get(path, [bytes](const httplib::Request&, httplib::Response& res) {
                res.set_content(bytes, "image/png");
            });
    }
    void TearDown() override { Engine::Shutdown(); }

    std::map<std::string, std::string> pictures;
    test::LoopbackServer loop;
};

struct Avatar : Behaviour {
    PictureResult picture;
    bool done = false;
    Task Load(std::string url) {
        PictureOptions o;
        o.fit = PictureFit::LowerLeftCrop;
        picture = co_await PictureDownload::Start(url, o);
        // Set last, so a test that sees it true can read the picture.
        done = true;
    }
};

TEST_F(PictureDownloadTest, AnAvatarIsDecodedAndCroppedInATask) {
    auto* a = GameObject::Create("Row")->AddComponent<Avatar>();
    a->StartTask(a->Load(loop.Url("/avatar.png")));
    ASSERT_TRUE(FramesUntil([&] { return a->done; }));
    ASSERT_TRUE(a->picture.ok()) << a->picture.error;
    EXPECT_EQ(a->picture.status, 200);
    EXPECT_EQ(a->picture.image->width, 128);
    EXPECT_EQ(a->picture.image->height, 128);
    EXPECT_EQ(a->picture.image->Pixel(0, 0)[1], 22);
}

TEST_F(PictureDownloadTest, DamagedOrOversizedPicturesFailCleanly) {
    // No route exists for /none.png, so the server itself answers 404. The garbage is served as
    // image/png too, so its format has to be judged from the bytes.
    struct Case {
        std::string path;
        std::string error;  // a part of the message
    } cases[] = {
        {"/cut.png", "PNG"},          {"/garbage.png", "unknown picture format"},
        {"/empty.png", "no picture"}, {"/huge.png", "too large"},
        {"/none.png", "HTTP 404"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::vector<PictureResult> heard;
        PictureDownload d = PictureDownload::Start(loop.Url(c.path));
        d.OnComplete([&](const PictureResult& r) { heard.push_back(r); });
        ASSERT_TRUE(FramesUntil([&] { return d.isDone(); }));
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_FALSE(heard[0].ok());
        EXPECT_EQ(heard[0].image, nullptr);
        EXPECT_NE(heard[0].error.find(c.error), std::string::npos) << heard[0].error;
        EXPECT_EQ(d.result().error, heard[0].error);
    }
}

TEST_F(PictureDownloadTest, TheByteCapAbortsALargeDownload) {
    PictureOptions o;
    o.maxBytes = 100;
    PictureDownload d = PictureDownload::Start(loop.Url("/avatar.png"), o);
    ASSERT_TRUE(FramesUntil([&] { return d.isDone(); }));
    EXPECT_FALSE(d.result().ok());
    // The HTTP client's own message reaches the picture result unchanged.
    EXPECT_EQ(d.result().error, "reply larger than 100 bytes");
}

}  // namespace
}  // namespace zarvel::platform
