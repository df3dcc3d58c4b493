// What the launcher's tests share: a scratch folder that holds the launcher's files for one test,
// and the text of its log.
#pragma once
#include "launcher/launcherFiles.h"
#include "support/scratchFolder.h"

#include <string>

// The launcher's files (log, launcher.cfg, UserData) go to a scratch folder while this lives.
class LauncherFilesHere {
public:
    LauncherFilesHere() { setLauncherFilesFolderForTests(scratch.path().string()); }
    ~LauncherFilesHere() { setLauncherFilesFolderForTests(""); }
    std::string log() const { return scratch.readText("launcher.log"); }
    ScratchFolder scratch;
};
