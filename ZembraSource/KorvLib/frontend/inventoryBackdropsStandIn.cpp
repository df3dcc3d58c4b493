// Stand-in for the inventory backdrops of the second and third games until they are built
// (replaced by the front end's inventory pictures, sprites and dimmed screen): no picture, no
// sprite, no dimmed copy; the object's box and projection as the pictures set them.
#include "frontend/frontend.h"
#include "render/render.h"

int32_t inventoryObjectBox[4] = {27, 100, 159, 174};

static void useInventoryObjectBox() {
    inventoryObjectBox[0] = 27;
    inventoryObjectBox[1] = 100;
    inventoryObjectBox[2] = 159;
    inventoryObjectBox[3] = 174;
    setProjectionParameters(93, 137, 128, 400, 390);
}

void loadInventoryPictureVeld2() { useInventoryObjectBox(); }
void loadInventoryPictureVeld3() { useInventoryObjectBox(); }
void buildDimmedScreen() {}
bool updateDimmedScreen() { return false; }
void freeDimmedScreen() {}
void restoreDimmedRect(int, int, int, int) {}
void drawInventorySpriteVeld2() {}
void drawInventorySpritesVeld3() {}
