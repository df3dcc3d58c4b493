// The smoke effect's switch: the screens that show smoke ask for it while they run; the requests
// are counted.
#include "render/render.h"

static int smokeRequests = 0;

void enableSmokeEffect(bool on) { smokeRequests = on ? smokeRequests + 1 : (smokeRequests > 0 ? smokeRequests - 1 : 0); }
