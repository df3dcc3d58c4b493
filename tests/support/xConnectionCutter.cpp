#include "support/xConnectionCutter.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The abstract name Xlib tries first for a display: "\0/tmp/.X11-unix/X<number>".
socklen_t abstractAddress(int number, sockaddr_un* address) {
    *address = {};
    address->sun_family = AF_UNIX;
    const std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
    std::memcpy(address->sun_path + 1, name.data(), name.size());
    return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

bool sendAll(int fd, const char* data, ssize_t size) {
    while (size > 0) {
        const ssize_t n = send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

bool XConnectionCutter::start(const std::string& serverDisplay) {
    serverSocket = "/tmp/.X11-unix/X" + serverDisplay.substr(1);
    listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0)
        return false;
    for (int number = 700 + getpid() % 2000, tries = 0; tries < 500; ++number, ++tries) {
        // A display whose socket file exists belongs to a server, whatever its abstract name does.
        if (access(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), F_OK) == 0)
            continue;
        sockaddr_un address;
        const socklen_t length = abstractAddress(number, &address);
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), length) == 0 && listen(listener, 8) == 0) {
            display = ":" + std::to_string(number);
            worker = std::thread([this] { run(); });
            return true;
        }
    }
    close(listener);
    listener = -1;
    return false;
}

void XConnectionCutter::run() {
    bool first = true;
    while (!stopping.load()) {
        pollfd waiting{listener, POLLIN, 0};
        if (poll(&waiting, 1, 50) <= 0)
            continue;
        const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        if (!first) {
            close(client);
            continue;
        }
        first = false;
        const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, serverSocket.c_str(), sizeof address.sun_path - 1);
        if (server < 0 || connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            if (server >= 0)
                close(server);
            close(client);
            continue;
        }
        // The client's set-up goes to the server and its answer back; the client's next bytes, its
        // first request, end the connection.
        bool answered = false;
        char buffer[65536];
        while (!stopping.load()) {
            pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (poll(ends, 2, 50) <= 0)
                continue;
            if (ends[0].revents) {
                const ssize_t n = recv(client, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                if (answered) {
                    cutDone.store(true);
                    break;
                }
                if (!sendAll(server, buffer, n))
                    break;
            }
            if (ends[1].revents) {
                const ssize_t n = recv(server, buffer, sizeof buffer, 0);
                if (n <= 0 || !sendAll(client, buffer, n))
                    break;
                answered = true;
            }
        }
        close(server);
        close(client);
    }
}

void XConnectionCutter::stop() {
    stopping.store(true);
    if (worker.joinable())
        worker.join();
    if (listener >= 0)
        close(listener);
    listener = -1;
}
