// The second game's fixed interface colours: palette entries 1 to 15, 8-bit red, green, blue.
#include "render/screenTables.h"
#include "render/render.h"

const uint8_t secondGameFixedColours[15][3] = {
    {255, 255, 255}, {51, 51, 59},   {195, 191, 255}, {143, 179, 143}, {171, 119, 171},
    {171, 135, 99},  {255, 23, 171}, {75, 83, 99},    {199, 87, 95},   {87, 151, 87},
    {87, 191, 255},  {255, 139, 87}, {175, 87, 255},  {255, 255, 135}, {255, 255, 255},
};
