/*
 * Checks the conversions between screen pixels, viewport fractions and world units for an
 * orthographic camera placed at z = -10. Each test builds its camera through the fixture, then
 * compares converted points with extents worked out by hand.
 */
#include "platform/camera.h"

#include "support/scene_fixture.h"

using namespace platform;

namespace {
class CameraTest : public SceneTest {
  protected:
    Camera& MakeCamera(float halfHeight) {
        scene.Load([&](Scene& s) {
            GameObject& o = s.CreateObject("camera");
            o.transform.localPosition = {0, 0, -10};
            o.AddComponent<Camera>().orthographicSize = halfHeight;
        });
        return *scene.MainCamera();
    }
};
}  // namespace

TEST_F(CameraTest, ExtentsOfAPortraitScreen) {
    struct Case {
        // The half width follows from the half height and the screen's aspect: the expected values
        // fit 1080 by 1920 pixels, so 4 * 1080 / 1920 = 2.25 and 3 * 1080 / 1920 = 1.6875.
        float halfHeight, left, bottom, right, top;
    } cases[] = {{4, -2.25f, -4, 2.25f, 4}, {3, -1.6875f, -3, 1.6875f, 3}};
    for (const Case& c : cases) {
        Camera& cam = MakeCamera(c.halfHeight);
        Vec3 bl = cam.ScreenToWorldPoint({0, 0, 0});
        Vec3 tr = cam.ViewportToWorldPoint({1, 1, 0});
        EXPECT_FLOAT_EQ(bl.x, c.left);
        EXPECT_FLOAT_EQ(bl.y, c.bottom);
        EXPECT_FLOAT_EQ(bl.z, -10);  // the camera's own depth
        EXPECT_FLOAT_EQ(tr.x, c.right);
        EXPECT_FLOAT_EQ(tr.y, c.top);
        EXPECT_FLOAT_EQ(tr.x - bl.x, c.right * 2);
    }
}

TEST_F(CameraTest, ConversionsRoundTrip) {
    Camera& cam = MakeCamera(4);
    // Pixel y 1440 is three quarters of the way up 1920, so the world y is -4 + 0.75 * 8 = 2.
    Vec3 w = cam.ScreenToWorldPoint({540, 1440, 0});
    EXPECT_FLOAT_EQ(w.x, 0);
    EXPECT_FLOAT_EQ(w.y, 2);
    Vec3 v = cam.WorldToViewportPoint({2.25f, -4, 0});
    EXPECT_FLOAT_EQ(v.x, 1);
    EXPECT_FLOAT_EQ(v.y, 0);
    Vec3 s = cam.WorldToScreenPoint({-1.125f, 0, 0});
    EXPECT_FLOAT_EQ(s.x, 270);
    EXPECT_FLOAT_EQ(s.y, 960);
}
