/*
 * Stands between X clients and a real server: each class listens as a display of its own and
 * passes the bytes both ways. start() fills in what the worker thread reads before listenFrom
 * binds a free display number and starts that thread. run() is a single poll loop that takes
 * connections, copies bytes and drops ended pairs until stop() ends it. XConnectionCutter follows
 * the first client's requests through Talk and closes every connection at a chosen one, while
 * XForwarder checks the cookie in a client's opening before it connects to the server.
 */
#include "support/xConnectionCutter.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

// The abstract name Xlib tries first for a display: "\0/tmp/.X11-unix/X<number>".
socklen_t abstractAddress(int number, sockaddr_un* address) {
    *address = {};
    // The address was zeroed, so sun_path[0] stays 0, which marks a Linux socket name as abstract;
    // the name goes in behind it.
    address->sun_family = AF_UNIX;
    const std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
    std::memcpy(address->sun_path + 1, name.data(), name.size());
    // An abstract name is as long as this length says, so counting trailing zeros would make it
    // another name. Number 700 gives 2 + 1 + 19 = 22.
    return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

// send may take only part of the data, so this loops until all is gone; size 0 succeeds at once.
// MSG_NOSIGNAL turns a closed peer into a failure here instead of a SIGPIPE, which would end the
// whole program.
bool sendAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// The caller owns the returned socket; -1 when it could not be made or connected.
int connectToServer(const std::string& socketPath) {
    const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    if (server >= 0 && connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(server);
        return -1;
    }
    return server;
}

// Passes on what the server sent to the client; false once either side has ended.
bool passServerBytes(int server, int client, char* buffer, size_t size) {
    const ssize_t n = recv(server, buffer, size, 0);
    return n > 0 && sendAll(client, buffer, size_t(n));
}

constexpr uint8_t queryExtensionOpcode = 98;

// The first client's requests, read as they pass: where each ends, and whether it is the cut's.
struct Talk {
    std::string extension;
    int count = 1;
    std::string fromClient; // the bytes of a request not yet whole
    bool setUpSent = false, littleEndian = true;
    int seen = 0;

    // Reads in the client's own byte order: the bytes 1, 0 are 1 from a little-endian client and
    // 256 from a big-endian one. The caller makes sure that fromClient holds them.
    uint32_t number(size_t at, int size) const {
        uint32_t value = 0;
        for (int i = 0; i < size; ++i) {
            const uint32_t byte = uint8_t(fromClient[at + size_t(i)]);
            value |= littleEndian ? byte << (8 * i) : byte << (8 * (size - 1 - i));
        }
        return value;
    }
    // X pads parts of variable length to 4 bytes: 18 becomes 20, 16 stays 16.
    static size_t padded(size_t size) { return (size + 3) & ~size_t(3); }

    // Takes the client's bytes; the whole units that go on to the server, up to the cut's request.
    std::string fromTheClient(const char* data, size_t size, bool* cutHere) {
        fromClient.append(data, size);
        std::string passed;
        for (;;) {
            size_t unit = 0;
            if (!setUpSent) {
                // The first unit is the connection set-up: 12 fixed bytes, then the padded
                // authorization name and data, whose lengths stand at 6 and 8. Its first byte
                // gives the byte order for all later numbers.
                if (fromClient.size() < 12)
                    break;
                littleEndian = fromClient[0] == 'l';
                unit = 12 + padded(number(6, 2)) + padded(number(8, 2));
            } else {
                if (fromClient.size() < 4)
                    break;
                uint32_t words = number(2, 2);
                if (words == 0) { // a big request: its length follows
                    if (fromClient.size() < 8)
                        break;
                    words = number(4, 4);
                }
                // At least 4 bytes, so a length of 0 can't keep the loop turning without taking
                // anything.
                unit = std::max<size_t>(4, size_t(words) * 4);
            }
            if (fromClient.size() < unit)
                break;
            // The set-up is no request and isn't counted. The cut's request stays behind unsent,
            // while whole units before it in the same read are still returned.
            if (setUpSent && isTheCut()) {
                *cutHere = true;
                return passed;
            }
            passed += fromClient.substr(0, unit);
            fromClient.erase(0, unit);
            setUpSent = true;
        }
        return passed;
    }

    // Whether the whole request at the front of fromClient is the cut's.
    bool isTheCut() {
        // Without an extension name every request counts, so a count of 3 cuts at the third.
        if (extension.empty())
            return ++seen == count;
        // The request holds the name's length at 4 and the name from 8; the size check keeps
        // compare from throwing. Only matching requests raise seen, so with a count of 2 the first
        // query passes and the second is the cut.
        const bool asks = uint8_t(fromClient[0]) == queryExtensionOpcode && fromClient.size() >= 8 &&
                          fromClient.compare(8, number(4, 2), extension) == 0;
        return asks && ++seen == count;
    }
};

// Holds both sockets of a connection; a client of -1 marks it closed until it is erased. first is
// set for the one connection whose requests are read.
struct Passage {
    int client = -1, server = -1;
    bool first = false;
};

const std::string cookieName = "MIT-MAGIC-COOKIE-1";

// A forwarded connection: the client's side, the server's (once the client's opening was taken),
// and the client's opening while it is not whole.
struct Forwarded {
    int client = -1, server = -1;
    std::string opening;
    bool overTheLimit = false; // came when the server took no more clients
};

// An authority file entry as Xau writes it: family, address, display number, name, data, each of
// the last four with its big-endian length first. Family "wild" with no number: any display.
std::string authorityEntry(const std::string& data) {
    std::string entry;
    const auto field = [&entry](const std::string& text) {
        entry += char(text.size() >> 8);
        entry += char(text.size() & 0xff);
        entry += text;
    };
    entry += char(0xff);
    entry += char(0xff);
    field("");
    field("");
    field(cookieName);
    field(data);
    return entry;
}

// The server's refusal of an opening, in the client's byte order.
std::string refusal(bool littleEndian, const std::string& reason) {
    // The reason's length has a single byte, so it must stay under 256. The length at 6 counts
    // only the padded text, in 4-byte words: a reason of 33 characters gives 9 words and an answer
    // of 44 bytes.
    const size_t words = Talk::padded(reason.size()) / 4;
    std::string answer(8, '\0');
    answer[0] = 0; // failed
    answer[1] = char(reason.size());
    const auto put16 = [&](size_t at, unsigned value) {
        answer[at] = char(littleEndian ? value & 0xff : value >> 8);
        answer[at + 1] = char(littleEndian ? value >> 8 : value & 0xff);
    };
    put16(2, 11);
    put16(4, 0);
    put16(6, unsigned(words));
    answer += reason;
    answer.resize(8 + words * 4, '\0');
    return answer;
}

} // namespace

// Tries up to 500 numbers upwards from the first. A bind to a taken name fails and leaves the
// socket unbound, so the same one serves the next number. display is set before the thread starts.
bool XDisplayInFront::listenFrom(int first) {
    listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0)
        return false;
    for (int number = first, tries = 0; tries < 500; ++number, ++tries) {
        // A display whose socket file exists belongs to a server, whatever its abstract name does.
        if (access(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), F_OK) == 0)
            continue;
        sockaddr_un address;
        const socklen_t length = abstractAddress(number, &address);
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), length) == 0 && listen(listener, 16) == 0) {
            display = ":" + std::to_string(number);
            worker = std::thread([this] { run(); });
            return true;
        }
    }
    close(listener);
    listener = -1;
    return false;
}

// An idle worker sees the flag within about 50 ms, the poll's timeout. The listener is closed only
// after the join, as the worker polls it until then. A second call finds nothing left to do.
void XDisplayInFront::stop() {
    stopping.store(true);
    if (worker.joinable())
        worker.join();
    if (listener >= 0)
        close(listener);
    listener = -1;
}

bool XConnectionCutter::start(const std::string& serverDisplay, const std::string& extension, int count) {
    // The display has to be a colon and a number without a screen: ":99" gives the socket file
    // X99.
    serverSocket = "/tmp/.X11-unix/X" + serverDisplay.substr(1);
    cutExtension = extension;
    cutCount = count;
    // Starting from the process id makes programs that run side by side try different numbers
    // first: 4321 gives 700 + 321 = 1021.
    return listenFrom(700 + getpid() % 2000);
}

void XConnectionCutter::run() {
    std::vector<Passage> passages;
    Talk talk;
    talk.extension = cutExtension;
    talk.count = cutCount;
    bool anyClient = false;
    const auto closePassage = [](Passage& passage) {
        close(passage.client);
        close(passage.server);
        passage.client = passage.server = -1;
    };
    char buffer[65536];
    while (!stopping.load()) {
        std::vector<pollfd> waiting{{listener, POLLIN, 0}};
        for (const Passage& passage : passages) {
            waiting.push_back({passage.client, POLLIN, 0});
            waiting.push_back({passage.server, POLLIN, 0});
        }
        if (poll(waiting.data(), waiting.size(), 50) <= 0)
            continue;
        // A client taken below has no entry in waiting yet, so the pass over the passages stops at
        // the old count.
        const size_t polled = passages.size();
        if (waiting[0].revents) {
            const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            const int server = client >= 0 && !cutDone.load() ? connectToServer(serverSocket) : -1;
            if (server >= 0) {
                passages.push_back({client, server, !anyClient});
                anyClient = true;
            } else if (client >= 0) {
                close(client); // the "server" has gone
            }
        }
        for (size_t i = 0; i < polled; ++i) {
            Passage& passage = passages[i];
            const pollfd& client = waiting[1 + i * 2];
            const pollfd& server = waiting[2 + i * 2];
            if (passage.client < 0)
                continue;
            bool open = true;
            if (client.revents) {
                const ssize_t n = recv(passage.client, buffer, sizeof buffer, 0);
                bool cutHere = false;
                const std::string passed = passage.first && n > 0 ? talk.fromTheClient(buffer, size_t(n), &cutHere)
                                                                  : std::string(buffer, size_t(std::max<ssize_t>(n, 0)));
                // An empty passed is normal while a request is not yet whole, and sends nothing.
                // What came before the cut goes out here, before the connections are closed.
                open = n > 0 && sendAll(passage.server, passed.data(), passed.size());
                if (cutHere) {
                    cutDone.store(true);
                    for (Passage& other : passages)
                        if (other.client >= 0)
                            closePassage(other);
                    break;
                }
            }
            if (open && server.revents)
                open = passServerBytes(passage.server, passage.client, buffer, sizeof buffer);
            if (!open)
                closePassage(passage);
        }
        // Erased only after the pass, since the indexes have to match those in waiting.
        std::erase_if(passages, [](const Passage& passage) { return passage.client < 0; });
    }
    for (Passage& passage : passages)
        closePassage(passage);
}

bool XForwarder::start(const std::string& serverDisplay, const std::string& authorityFile, bool refusing) {
    refuseAll = refusing;
    serverSocket = "/tmp/.X11-unix/X" + serverDisplay.substr(1);
    std::random_device random;
    for (int i = 0; i < 16; ++i)
        cookie += char(random() & 0xff);
    std::string written = cookie;
    // Flipping bits with a non-zero value always changes the byte, so the written cookie can't
    // equal the one kept here.
    if (refusing) // the program brings a cookie, but not the server's
        written.back() = char(written.back() ^ 0x5a);
    // The unnamed stream closes at the end of the statement, so writing is over before the display
    // takes clients.
    std::ofstream(authorityFile, std::ios::binary) << authorityEntry(written);
    return listenFrom(2700 + getpid() % 2000);
}

void XForwarder::run() {
    std::vector<Forwarded> passages;
    const auto closePassage = [](Forwarded& passage) {
        close(passage.client);
        if (passage.server >= 0)
            close(passage.server);
        passage.client = passage.server = -1;
    };
    char buffer[65536];
    while (!stopping.load()) {
        std::vector<pollfd> waiting{{listener, POLLIN, 0}};
        for (const Forwarded& passage : passages) {
            waiting.push_back({passage.client, POLLIN, 0});
            // poll skips a negative descriptor, so a passage without a server still keeps its two
            // places in waiting.
            waiting.push_back({passage.server, short(passage.server >= 0 ? POLLIN : 0), 0});
        }
        if (poll(waiting.data(), waiting.size(), 50) <= 0)
            continue;
        const size_t polled = passages.size();
        if (waiting[0].revents) {
            const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                ++clientsCame;
                // clientsCame counts ended connections too: a limit of 2 marks the third and all
                // later ones. A negative limit marks none.
                passages.push_back({client, -1, {}, clientLimit >= 0 && clientsCame > clientLimit});
            }
        }
        for (size_t i = 0; i < polled; ++i) {
            Forwarded& passage = passages[i];
            const pollfd& client = waiting[1 + i * 2];
            const pollfd& server = waiting[2 + i * 2];
            bool open = true;
            if (client.revents) {
                const ssize_t n = recv(passage.client, buffer, sizeof buffer, 0);
                open = n > 0;
                if (open && passage.server >= 0) {
                    open = sendAll(passage.server, buffer, size_t(n));
                } else if (open) {
                    // The opening may come in pieces, so it gathers until whole: with this cookie
                    // 12 + 20 + 16 = 48 bytes.
                    passage.opening.append(buffer, size_t(n));
                    const std::string& o = passage.opening;
                    if (o.size() < 12)
                        continue;
                    const bool little = o[0] == 'l';
                    const auto get16 = [&](size_t at) {
                        const unsigned a = uint8_t(o[at]), b = uint8_t(o[at + 1]);
                        return size_t(little ? a | b << 8 : a << 8 | b);
                    };
                    const size_t nameSize = get16(6), dataSize = get16(8);
                    const size_t whole = 12 + Talk::padded(nameSize) + Talk::padded(dataSize);
                    if (o.size() < whole)
                        continue;
                    const bool authorized = !refuseAll && !passage.overTheLimit && o.compare(12, nameSize, cookieName) == 0 &&
                                            nameSize == cookieName.size() && dataSize == cookie.size() &&
                                            o.compare(12 + Talk::padded(nameSize), dataSize, cookie) == 0;
                    if (!authorized) {
                        ++rejectedCount;
                        // A client that merely brings another cookie is closed without an answer.
                        if (refuseAll || passage.overTheLimit) {
                            const std::string answer = refusal(little, passage.overTheLimit ? "Maximum number of clients reached"
                                                                                            : "Invalid MIT-MAGIC-COOKIE-1 key");
                            sendAll(passage.client, answer.data(), answer.size());
                        }
                        closePassage(passage);
                        continue;
                    }
                    // The server is connected to only now. The opening goes on with both
                    // authorization lengths set to 0, so its 48 bytes become 12.
                    passage.server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                    sockaddr_un address{};
                    address.sun_family = AF_UNIX;
                    std::strncpy(address.sun_path, serverSocket.c_str(), sizeof address.sun_path - 1);
                    // The opening without the cookie, and what the client sent after it.
                    std::string passed = o.substr(0, 6) + std::string(6, '\0') + o.substr(whole);
                    open = passage.server >= 0 && connect(passage.server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                           sendAll(passage.server, passed.data(), passed.size());
                }
            }
            // A server connected in this round was polled as -1, so its revents is 0 and its first
            // bytes wait for the next round.
            if (open && passage.server >= 0 && server.revents)
                open = passServerBytes(passage.server, passage.client, buffer, sizeof buffer);
            if (!open)
                closePassage(passage);
        }
        std::erase_if(passages, [](const Forwarded& passage) { return passage.client < 0; });
    }
    for (Forwarded& passage : passages)
        closePassage(passage);
}
