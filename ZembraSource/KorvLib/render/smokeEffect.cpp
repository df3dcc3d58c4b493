// Stand-in for the smoke effect's switch until the effect is built (replaced by the post effects'
// count of smoke requests): only counts the requests.
#include "render/render.h"

static int smokeRequests = 0;

void enableSmokeEffect(bool on) { smokeRequests = on ? smokeRequests + 1 : (smokeRequests > 0 ? smokeRequests - 1 : 0); }
