// The launcher's palette: UI colours (alpha in the top byte, then blue, green, red).
#pragma once
#include <cstdint>

constexpr uint32_t colBackground = 0xff100a0e;      // window background
constexpr uint32_t colPanel = 0xff20141a;           // cover card and option card fill
constexpr uint32_t colBar = 0xe620141a;             // the bottom bar's fill
constexpr uint32_t colDefaultsIdle = 0x7820141a;    // the default-settings button at rest
constexpr uint32_t colButton = 0xff2c1b22;          // button fill at rest, disabled fill
constexpr uint32_t colButtonHover = 0xff3c2630;     // button and card fill when hovered or focused
constexpr uint32_t colBorder = 0xff402e3e;          // borders at rest, disabled borders
constexpr uint32_t colAccent = 0xff2860e2;          // headings, button borders, PLAY fill
constexpr uint32_t colAccentLight = 0xff70a0f6;     // popup titles, hover borders, focus ring
constexpr uint32_t colAccentHover = 0xff4680f4;     // PLAY and accent button when hovered
constexpr uint32_t colAccentTop = 0xff3068e8;       // top of the accent button's gradient
constexpr uint32_t colAccentDeep = 0xff1a38b0;      // bottom of the gradient, PLAY border
constexpr uint32_t colAccentDeepHover = 0xff2046c6; // the same when hovered
constexpr uint32_t colAccentEdge = 0xff6496f8;      // accent button border
constexpr uint32_t colAccentGlow = 0x5a70a0f6;      // ring around a hovered accent button
constexpr uint32_t colCardStrip = 0xff162476;       // left strip of an enabled option card
constexpr uint32_t colText = 0xffdee2ea;            // ordinary text
constexpr uint32_t colTextOnAccent = 0xffeef6ff;    // text on accent fills
constexpr uint32_t colTextDim = 0xff928e9c;         // secondary text
constexpr uint32_t colTextDisabled = 0xff5e5862;    // disabled text
constexpr uint32_t colError = 0xff5a6ef0;           // errors, invalid folder
constexpr uint32_t colOk = 0xff74c460;              // valid-folder dot
