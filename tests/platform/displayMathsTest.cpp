/*
 * Checks the arithmetic that places and sizes the game's picture and window, by comparing results
 * with numbers worked out beforehand. Most tests walk a table of cases and name the failing row
 * through a trace or a message. The viewport computed for a window is handed on to the render size
 * calculation, so the two are tested as a chain. The point conversion reads the global options and
 * viewport, which its test sets before the calls. The last tests turn window widths and DPI into
 * an interface scale, then bound it by the display's size and look at what was logged.
 */
#include "platform/displayLayer.h"
#include "platform/platform.h"
#include "support/logCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One row of the viewport table; the rows are filled by position, so the order of these fields and
// of those in DisplaySettings matters.
struct ViewportCase {
    const char* what;
    DisplaySettings settings;
    int windowWidth, windowHeight;
    // Where the picture lies in the window, in window pixels; the render size below may differ
    // from it, as with resolution 320, where 320 x 200 is shown in 1440 x 1080.
    DisplayRect viewport;
    DisplaySize renderSize;
};

// aspect, integerScale, integerResolution, resolution, fullscreen
TEST(DisplayMaths, ViewportAndRenderSizeForTheWindow) {
    // The automatic integer scale counts width in steps of 320 and height in steps of 200,
    // separately: 1920 x 1080 in 4:3 gives 4 x 320 = 1280 by 5 x 200 = 1000, centred at (1920 -
    // 1280) / 2 = 320 and (1080 - 1000) / 2 = 40. A zoomed aspect renders the full 4:3 height
    // behind a lower viewport: 1920 x 3 / 4 = 1440 rows for 1080 shown. In the 1187 x 890 window
    // the picture takes the odd column too, while the render width is 890 x 4 / 3 cut down to
    // 1186.
    const ViewportCase cases[] = {
        {"1080p, 4:3, automatic integer scale", {0, -1, 0, 0, true}, 1920, 1080, {320, 40, 1280, 1000}, {1280, 1000}},
        {"1080p, 16:10, automatic integer scale", {1, -1, 0, 0, true}, 1920, 1080, {160, 40, 1600, 1000}, {1600, 1000}},
        {"1080p, stretched, automatic integer scale", {2, -1, 0, 0, true}, 1920, 1080, {0, 40, 1920, 1000}, {1920, 1000}},
        {"1080p, 4:3, integer scale 3", {0, 3, 0, 0, true}, 1920, 1080, {480, 240, 960, 600}, {960, 600}},
        {"720p, 4:3, automatic: the rounded fallback", {0, -1, 0, 0, true}, 1280, 720, {160, 60, 960, 600}, {960, 600}},
        {"1440p, 4:3, automatic, integer resolution 2", {0, -1, 2, 0, true}, 2560, 1440, {320, 20, 1920, 1400}, {320, 200}},
        {"1080p, 4:3, no integer scale", {0, 0, 0, 0, true}, 1920, 1080, {240, 0, 1440, 1080}, {1440, 1080}},
        {"1080p, 16:9 zoomed", {3, 0, 0, 0, true}, 1920, 1080, {0, 0, 1920, 1080}, {1920, 1440}},
        {"1080p, 16:10 zoomed", {4, 0, 0, 0, true}, 1920, 1080, {96, 0, 1728, 1080}, {1728, 1296}},
        {"zoomed never scales by integers", {3, -1, 0, 0, true}, 1920, 1080, {0, 0, 1920, 1080}, {1920, 1440}},
        {"resolution 1280 in 4:3", {0, 0, 0, 1280, true}, 1920, 1080, {240, 0, 1440, 1080}, {1280, 960}},
        {"resolution 320 in 4:3", {0, 0, 0, 320, true}, 1920, 1080, {240, 0, 1440, 1080}, {320, 200}},
        {"a 4:3 window is filled", {0, 0, 0, 0, false}, 1187, 890, {0, 0, 1187, 890}, {1186, 890}},
        {"too low for a multiple of 200: letterboxed", {0, -1, 0, 0, true}, 400, 150, {100, 0, 200, 150}, {200, 150}},
        {"a tall zoomed window keeps 4:3", {3, 0, 0, 0, false}, 800, 1000, {0, 200, 800, 600}, {800, 600}},
        {"a minimised window", {0, 0, 0, 0, true}, 0, 0, {0, 0, 0, 0}, {0, 0}},
    };
    for (const ViewportCase& c : cases) {
        SCOPED_TRACE(c.what);
        DisplayRect v = computeViewportFor(c.settings, c.windowWidth, c.windowHeight);
        EXPECT_EQ(v, c.viewport) << v.x << "," << v.y << " " << v.width << "x" << v.height;
        // The render size is derived from the computed viewport, not the expected one, so a wrong
        // viewport can make this check fail as well.
        DisplaySize r = computeGameRenderSizeFor(c.settings, v);
        EXPECT_EQ(r, c.renderSize) << r.width << "x" << r.height;
    }
}

// No integer size is found with scale 0, with the zoomed aspects 3 and 4, or in a window one pixel
// short of 320 x 200. A scale too large for the window is lowered to what fits: 21 in 1920 x 1080
// at 16:10 becomes 5, so 1600 x 1000.
TEST(DisplayMaths, IntegerScaleSearch) {
    struct Case {
        int scale, aspect, w, h;
        bool found;
        int width, height;
    } cases[] = {
        {0, 0, 1920, 1080, false, 0, 0},    {-1, 3, 1920, 1080, false, 0, 0},      {-1, 4, 1920, 1080, false, 0, 0},
        {-1, 0, 1920, 199, false, 0, 0},    {-1, 0, 319, 1080, false, 0, 0},       {21, 1, 1920, 1080, true, 1600, 1000},
        {1, 0, 1920, 1080, true, 320, 200}, {-1, 0, 2560, 1440, true, 1920, 1400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << " " << c.aspect << " " << c.w << "x" << c.h);
        int w = 0, h = 0;
        EXPECT_EQ(findIntegerScale(c.scale, c.aspect, c.w, c.h, &w, &h), c.found);
        // The sizes are compared only where one is expected; the zeros in the other rows are
        // fillers.
        if (c.found) {
            EXPECT_EQ(w, c.width);
            EXPECT_EQ(h, c.height);
        }
    }
}

// The inner part keeps the full height and is centred across: 1080 x 4 / 3 = 1440 wide, starting
// at (1920 - 1440) / 2 = 240. A rectangle already narrower than 4:3 comes back unchanged, its
// offset included.
TEST(DisplayMaths, InnerFourThreePart) {
    EXPECT_EQ(getInnerFourThreeRect({0, 0, 1920, 1080}), (DisplayRect{240, 0, 1440, 1080}));
    EXPECT_EQ(getInnerFourThreeRect({10, 5, 1000, 1080}), (DisplayRect{10, 5, 1000, 1080})); // narrower than 4:3
    EXPECT_EQ(getInnerFourThreeRect({0, 0, 1000, 3}), (DisplayRect{498, 0, 4, 3}));          // 4 exactly
}

TEST(DisplayMaths, WindowPointsInGameUnits) {
    // The conversion reads global state, so the options are copied here and put back at the end.
    DisplayOptions saved = displayOptions;
    // A reference into the global options: assigning to it changes the aspect that the conversion
    // sees.
    int32_t& aspect = displayOptions.aspect;
    aspect = 0;
    viewport = {240, 0, 1440, 1080};
    // Starting at -1 keeps an output that was never written from passing as the expected 0.
    float x = -1, y = -1;
    ASSERT_TRUE(windowToGamePoint(240, 0, &x, &y));
    EXPECT_FLOAT_EQ(x, 0);
    EXPECT_FLOAT_EQ(y, 0);
    ASSERT_TRUE(windowToGamePoint(1680, 1080, &x, &y));
    EXPECT_FLOAT_EQ(x, 320);
    EXPECT_FLOAT_EQ(y, 200);
    // Vertically 1620 x 200 / 1080 = 300, below the 200 units of the picture; horizontally the
    // point is 240 pixels left of the viewport, about -53.3 units.
    ASSERT_TRUE(windowToGamePoint(0, 1620, &x, &y)); // outside the picture: not clamped
    EXPECT_FLOAT_EQ(x, -240.0f * 320 / 1440);
    EXPECT_FLOAT_EQ(y, 300);

    viewport = {0, 0, 1920, 1080}; // zoomed: the 4:3 part maps to 0..320
    // With a zoomed aspect, x is measured from the inner 4:3 part, so window x 240 is still unit 0
    // although the viewport now starts at 0.
    aspect = 3;
    ASSERT_TRUE(windowToGamePoint(240, 0, &x, &y));
    EXPECT_FLOAT_EQ(x, 0);
    ASSERT_TRUE(windowToGamePoint(1680, 1080, &x, &y));
    EXPECT_FLOAT_EQ(x, 320);
    EXPECT_FLOAT_EQ(y, 200);

    // A viewport without width leaves nothing to divide by, so the conversion must report failure.
    viewport = {0, 0, 0, 1080};
    EXPECT_FALSE(windowToGamePoint(1, 1, &x, &y));
    viewport = {0, 0, 1, 1};
    displayOptions = saved;
}

// The limit is in frames per second and the time spent in seconds, but the wait is in
// milliseconds: 1000 / 60 - 5 = 11.6667. A limit of 0 means no wait.
TEST(DisplayMaths, FrameLimiterWaitsForTheRestOfTheFrame) {
    EXPECT_NEAR(frameLimitWaitMs(60, 0.005), 11.6667, 0.001);
    EXPECT_LE(frameLimitWaitMs(60, 0.020), 0.0); // a slow frame is not made up for
    EXPECT_EQ(frameLimitWaitMs(0, 0.0), 0.0);
}

// A window that doesn't fit shrinks in its own shape: under 770 rows, 1410 x 890 becomes 770 x
// 1410 / 890 = 1220 wide, centred at (1280 - 1220) / 2 = 30. With the titled frame on 1280 x 800,
// 800 - 21 = 779 rows remain, giving 1234 x 779; the framed 1236 is centred at 22, and the left
// border puts the window at 23.
TEST(DisplayMaths, TheFirstWindowFitsTheDisplaysUsableBoundsCentred) {
    const WindowFrame none, titled{1, 1, 20, 1}; // openbox's frame: borders of 1, a title bar of 20
    struct Case {
        const char* what;
        DisplayRect usable;
        WindowFrame frame;
        DisplayRect window;
    } cases[] = {
        {"fits: its own size, centred", {0, 40, 1920, 1040}, none, {255, 115, 1410, 890}},
        {"exactly the usable size", {0, 0, 1410, 890}, none, {0, 0, 1410, 890}},
        {"1280 x 800 with a panel: smaller in the same shape", {0, 0, 1280, 770}, none, {30, 0, 1220, 770}},
        {"1366 x 768 with a panel", {0, 27, 1366, 741}, none, {96, 27, 1174, 741}},
        {"narrow and tall", {0, 0, 1000, 1400}, none, {0, 384, 1000, 631}},
        {"a second display to the right", {1920, 0, 1280, 1024}, none, {1920, 108, 1280, 808}},
        {"no usable bounds: its own size", {100, 50, 0, 0}, none, {100, 50, 1410, 890}},
        // With a frame the framed window is fitted: the window itself lies inside the frame.
        {"fits with its frame, centred", {0, 40, 1920, 1040}, titled, {255, 124, 1410, 890}},
        {"1280 x 800: the title bar's height less", {0, 0, 1280, 800}, titled, {23, 20, 1234, 779}},
        {"1366 x 768 with a panel", {0, 27, 1366, 741}, titled, {112, 47, 1141, 720}},
        {"exactly the framed size", {0, 0, 1412, 911}, titled, {1, 20, 1410, 890}},
        {"a frame larger than the bounds: its own size", {10, 10, 20, 20}, titled, {11, 30, 1410, 890}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DisplayRect got = fitWindowInBounds(1410, 890, c.usable, c.frame);
        EXPECT_EQ(got, c.window) << got.x << "," << got.y << " " << got.width << "x" << got.height;
        // The same shape, to the nearest pixel: the width that the aspect pass gives the fitted height.
        EXPECT_EQ(got.width, int(got.height * 1410.0 / 890.0 + 0.5));
        // Bounds that are empty or no larger than the frame can't hold the window, which then
        // keeps its own size, so containment is checked only in the other rows.
        if (c.usable.width > c.frame.left + c.frame.right && c.usable.height > c.frame.top + c.frame.bottom) {
            EXPECT_GE(got.x - c.frame.left, c.usable.x);
            EXPECT_GE(got.y - c.frame.top, c.usable.y);
            EXPECT_LE(got.x + got.width + c.frame.right, c.usable.x + c.usable.width);
            EXPECT_LE(got.y + got.height + c.frame.bottom, c.usable.y + c.usable.height);
        }
    }
}

// Where a shown window goes once its frame, the usable area or its shape changed: the program's
// place is the middle of the area; the player's is kept where the framed window is whole there, or
// whole but for its frame's border beyond an edge (where icewm snaps a window dragged to the edge),
// else moved in the least, side by side. The oracle is the rule itself, counted by hand: the framed
// window's edges against the area's, each side allowed `beyond` pixels past it.
TEST(DisplayMaths, AWindowGoesToTheMiddleOrStaysWhereThePlayerPutItWhileWhole) {
    const WindowFrame none, titled{1, 1, 20, 1}, icewm{5, 5, 24, 5};
    const DisplayRect laptop{0, 0, 1366, 768}, withPanel{0, 0, 1366, 728};
    struct Case {
        const char* what;
        DisplayRect area;
        WindowFrame frame;
        int width, height;
        // True passes the wished position on; false passes null, which asks for the middle of the
        // area.
        bool players;
        // The wished corner is the window's own, inside its frame: a wish of y 5 under a title bar
        // of 20 ends at y 20.
        int wishX, wishY;
        DisplayRect window;
        // Pixels the framed window may pass an edge by. With a border of 5, 29 + 739 + 5 = 773 is
        // exactly 5 below the 768 rows and is kept; one pixel lower it is moved in whole, to 768 -
        // 5 - 739 = 24.
        int beyond = 0;
    } cases[] = {
        {"the program's: in the middle of the area", laptop, titled, 931, 698, false, 0, 0, {217, 44, 931, 698}},
        {"the program's after a panel came: the new middle", withPanel, titled, 931, 698, false, 0, 0, {217, 24, 931, 698}},
        {"the program's under a manager that tells no frame", laptop, none, 1024, 768, false, 0, 0, {171, 0, 1024, 768}},
        {"the player's, whole: kept", laptop, titled, 931, 698, true, 100, 30, {100, 30, 931, 698}},
        {"the player's, whole with a new frame: kept", laptop, icewm, 931, 698, true, 100, 30, {100, 30, 931, 698}},
        {"the player's, under a new panel: up by the panel, no more", withPanel, titled, 931, 698, true, 100, 49, {100, 29, 931, 698}},
        {"the player's, its title bar above the screen", laptop, titled, 931, 698, true, 400, 5, {400, 20, 931, 698}},
        {"the player's, half off to the left and below", laptop, icewm, 931, 698, true, -400, 600, {5, 65, 931, 698}},
        {"the player's, off to the right", laptop, none, 931, 698, true, 1300, 10, {435, 10, 931, 698}},
        {"the player's, now too large: smaller, then moved in", withPanel, icewm, 1024, 768, true, 200, 100, {200, 24, 932, 699}},
        {"the player's, its bottom border below the foot: kept", laptop, icewm, 985, 739, true, 90, 29, {90, 29, 985, 739}, 5},
        {"the player's, its top border above the screen: kept", laptop, icewm, 931, 698, true, 90, 19, {90, 19, 931, 698}, 5},
        {"the player's, more than its border below: moved in whole", laptop, icewm, 985, 739, true, 90, 30, {90, 24, 985, 739}},
        {"the player's, more than its border off the left: moved in", laptop, titled, 931, 698, true, -1, 30, {1, 30, 931, 698}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int wish[2] = {c.wishX, c.wishY};
        const DisplayRect got = chooseWindowPlace(c.width, c.height, c.frame, c.area, c.players ? wish : nullptr);
        EXPECT_EQ(got, c.window) << got.x << "," << got.y << " " << got.width << "x" << got.height;
        // These four checks add the frame back on, so they test the framed window against the area
        // independently of the expected rectangle.
        EXPECT_GE(got.x - c.frame.left, c.area.x - c.beyond);
        EXPECT_GE(got.y - c.frame.top, c.area.y - c.beyond);
        EXPECT_LE(got.x + got.width + c.frame.right, c.area.x + c.area.width + c.beyond);
        EXPECT_LE(got.y + got.height + c.frame.bottom, c.area.y + c.area.height + c.beyond);
    }
}

} // namespace

// The display scale that the options window, the touch controls and the launcher share: a window
// of more pixels than units says the desktop's scale there, else the display's DPI over 96 does.
TEST(DisplayMaths, TheDisplayScaleOfAWindow) {
    // 2560 pixels over 1280 units give 2 whatever the DPI; at equal widths 144 / 96 gives 1.5.
    // Results below 1, such as 72 / 96, are raised to 1.
    const struct {
        const char* what;
        int windowWidth, pixelWidth;
        float dpi, scale;
    } cases[] = {
        {"an ordinary display", 1280, 1280, 96, 1.0f},
        {"a 150 % desktop of one pixel per unit", 1280, 1280, 144, 1.5f},
        {"a touch laptop at 150 %", 1920, 1920, 144, 1.5f},
        {"a high-density window", 1280, 2560, 96, 2.0f},
        {"a high-density window, no DPI", 1280, 2560, 0, 2.0f},
        {"a display of fewer dots than 96", 1280, 1280, 72, 1.0f},
        {"no window: the display's DPI", 0, 0, 120, 1.25f},
        {"nothing reported", 0, 0, 0, 1.0f},
        {"a drawable of nothing", 1280, 0, 0, 1.0f},
        {"a scale of nothing counts as 1", 1280, 64, 0, 1.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(displayScaleFrom(c.windowWidth, c.pixelWidth, c.dpi), c.scale) << c.what;
    EXPECT_FLOAT_EQ(getDisplayScale(nullptr), 1.0f) << "no video: nothing reported";
}

// A scale larger than the display can show (a typing slip in the desktop's settings: 1440 DPI for
// 144) is bounded to what keeps 640 x 400 units on the display, never below 1 nor above 5, and
// logged once; what the library reports goes through the same rule as the desktop's resources.
TEST(DisplayMaths, AScaleLargerThanTheDisplayCanShowIsBounded) {
    // The bound is the smaller of width / 640 and height / 400, kept between 1 and 5: 1920 x 1080
    // allows 1080 / 400 = 2.7, 800 x 600 allows 800 / 640 = 1.25, and 4K would allow 5.4 but stops
    // at 5. An unknown display size leaves only the 5. A line is logged only where the scale was
    // cut down.
    const struct {
        const char* what;
        int pixelRatio; // drawable pixels per window unit
        float dpi;
        int displayWidth, displayHeight;
        float scale;
        bool logged;
    } cases[] = {
        {"150 % on a 1080p display", 1, 144, 1920, 1080, 1.5f, false},
        {"1440 DPI on a 1080p display", 1, 1440, 1920, 1080, 2.7f, true},
        {"9600 DPI on a 1080p display", 1, 9600, 1920, 1080, 2.7f, true},
        {"1440 DPI on a 4K display", 1, 1440, 3840, 2160, 5.0f, true},
        {"500 % on a 4K display", 1, 480, 3840, 2160, 5.0f, false},
        {"9600 DPI, the display's size unknown", 1, 9600, 0, 0, 5.0f, true},
        {"200 % on an 800 x 600 display", 1, 192, 800, 600, 1.25f, true},
        {"a tiny display keeps scale 1", 1, 96, 320, 200, 1.0f, false},
        {"a high-density window of three pixels a unit on 1280 x 800", 3, 96, 1280, 800, 2.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        float scale = 0;
        const std::string log = captureLog([&] {
            // A nominal window of 1000 units turns the row's pixel ratio into the two widths that
            // the scale is computed from.
            scale = boundDisplayScale(displayScaleFrom(1000, 1000 * c.pixelRatio, c.dpi), c.displayWidth, c.displayHeight);
        });
        EXPECT_FLOAT_EQ(scale, c.scale);
        EXPECT_EQ(countOf(log, "[SDL] The desktop's scale "), c.logged ? 1 : 0) << log;
        // The same request again must log nothing, yet the next row may log anew even when it is
        // bounded to the same value, as the two 2.7 rows are.
        EXPECT_EQ(captureLog([&] { boundDisplayScale(displayScaleFrom(1000, 1000 * c.pixelRatio, c.dpi), c.displayWidth, c.displayHeight); }),
                  "")
            << "logged once";
    }
}
