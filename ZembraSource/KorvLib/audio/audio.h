// Audio: what the audio subsystem offers the others.
#pragma once
