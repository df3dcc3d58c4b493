// The launcher program's entry point.
#include "launcher/launcher.h"

int main(int argc, char** argv) { return launcherMain(argc, argv); }
