#include "support/virtualDisplay.h"

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

VirtualDisplay startVirtualDisplay(int width, int height) {
    VirtualDisplay display;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return display;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const pid_t server = fork();
    if (server == 0) {
        close(pipeEnds[0]);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 2);
        const std::string fd = std::to_string(pipeEnds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", nullptr);
        _exit(127);
    }
    close(pipeEnds[1]);
    if (server < 0) {
        close(pipeEnds[0]);
        return display;
    }
    display.server = server;
    std::string number; // the server writes it once it accepts clients
    char c = 0;
    while (read(pipeEnds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(pipeEnds[0]);
    if (number.empty())
        stopVirtualDisplay(display);
    else
        display.name = ":" + number;
    return display;
}

void stopVirtualDisplay(VirtualDisplay& display) {
    if (display.server > 0) {
        kill(display.server, SIGTERM);
        waitpid(display.server, nullptr, 0);
    }
    display = VirtualDisplay{};
}
