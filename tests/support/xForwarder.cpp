/*
 * Stands in front of an X server's socket and lets a connection through only when its opening
 * carries the cookie made in start(). start() writes that cookie to the authority file, binds an
 * abstract socket and starts one thread; run(), on that thread, polls the listener and both sides
 * of each passage and moves bytes between them. A passage has no server socket until its opening
 * is whole and accepted. The passages belong to that thread alone; the stop flag and the count of
 * rejections are shared with other threads and are atomic.
 */
#include "support/xForwarder.h"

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

const std::string cookieName = "MIT-MAGIC-COOKIE-1";

// Loops because send() may take only part of the block. MSG_NOSIGNAL turns a peer that went away
// into an error return; without it SIGPIPE would end the test program.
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

// Rounds up to the protocol's four-byte units: 18 gives 20, 16 stays 16, 0 stays 0.
size_t padded(size_t size) { return (size + 3) & ~size_t(3); }

// A connection passed on: the client's side, the server's, and the client's opening while it is
// not whole.
struct Passage {
    // `server` stays -1 until the opening is accepted, and run() tells the two phases apart by
    // that; `client` at -1 marks a closed passage, ready to be erased.
    int client = -1, server = -1;
    std::string opening;
};

// An authority file entry as Xau writes it: family, address, display number, name, data, each of
// the last four with its big-endian length first. Family "wild" with no number: any display.
std::string authorityEntry(const std::string& data) {
    // With the 16-byte cookie the entry has 44 bytes: 2 for the family, 2 for each of the two
    // empty fields, 2 + 18 for the name and 2 + 16 for the data.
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
    // A reason of 30 characters is padded to 32, so 8 words follow the 8-byte head and the answer
    // has 40 bytes. The unpadded length goes into a single byte, so a reason must stay below 256
    // characters.
    const size_t words = padded(reason.size()) / 4;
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

bool XForwarder::start(const std::string& serverDisplay, const std::string& authorityFile, bool refusing) {
    refuseAll = refusing;
    serverSocket = "/tmp/.X11-unix/X" + serverDisplay.substr(1);
    std::random_device random;
    for (int i = 0; i < 16; ++i)
        cookie += char(random() & 0xff);
    std::string written = cookie;
    if (refusing) // the program brings a cookie, but not the server's
        written.back() = char(written.back() ^ 0x5a);
    std::ofstream(authorityFile, std::ios::binary) << authorityEntry(written);
    listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0)
        return false;
    // Starting from the process id keeps test programs that run side by side mostly apart; where
    // they do meet, bind() fails and the next number is tried. The socket file is looked for first
    // because an abstract bind() would not notice a server that holds the number by its file.
    for (int number = 2700 + getpid() % 2000, tries = 0; tries < 500; ++number, ++tries) {
        if (access(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), F_OK) == 0)
            continue;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
        // The zero byte left at sun_path[0] makes the name abstract. Such a name is as long as the
        // address length says, so `length` counts that byte and the name exactly; with more, the
        // name would end in zero bytes and clients would not find it.
        std::memcpy(address.sun_path + 1, name.data(), name.size());
        const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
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

void XForwarder::run() {
    std::vector<Passage> passages;
    const auto closePassage = [](Passage& passage) {
        close(passage.client);
        if (passage.server >= 0)
            close(passage.server);
        passage.client = passage.server = -1;
    };
    char buffer[65536];
    while (!stopping.load()) {
        // Entry 0 is the listener; passage i has entries 1 + 2i (client) and 2 + 2i (server).
        // poll() ignores a descriptor of -1 and leaves its revents at 0, so a passage without a
        // server still keeps both places.
        std::vector<pollfd> waiting{{listener, POLLIN, 0}};
        for (const Passage& passage : passages) {
            waiting.push_back({passage.client, POLLIN, 0});
            waiting.push_back({passage.server, short(passage.server >= 0 ? POLLIN : 0), 0});
        }
        // The limit of 50 ms lets the thread notice `stopping` while nothing arrives.
        if (poll(waiting.data(), waiting.size(), 50) <= 0)
            continue;
        // Counted before the accept: a passage added now has no entries in `waiting` and is served
        // from the next round on.
        const size_t polled = passages.size();
        if (waiting[0].revents) {
            const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0)
                passages.push_back({client, -1, {}});
        }
        for (size_t i = 0; i < polled; ++i) {
            Passage& passage = passages[i];
            const pollfd& client = waiting[1 + i * 2];
            const pollfd& server = waiting[2 + i * 2];
            bool open = true;
            if (client.revents) {
                const ssize_t n = recv(passage.client, buffer, sizeof buffer, 0);
                open = n > 0;
                if (open && passage.server >= 0) {
                    open = sendAll(passage.server, buffer, size_t(n));
                } else if (open) {
                    passage.opening.append(buffer, size_t(n));
                    const std::string& o = passage.opening;
                    // An opening may come in pieces, and its two lengths are known only once 12
                    // bytes are there. For the right cookie `whole` is 12 + 20 + 16 = 48.
                    if (o.size() < 12)
                        continue;
                    const bool little = o[0] == 'l';
                    const auto get16 = [&](size_t at) {
                        const unsigned a = uint8_t(o[at]), b = uint8_t(o[at + 1]);
                        return size_t(little ? a | b << 8 : a << 8 | b);
                    };
                    const size_t nameSize = get16(6), dataSize = get16(8);
                    const size_t whole = 12 + padded(nameSize) + padded(dataSize);
                    if (o.size() < whole)
                        continue;
                    const bool authorized = !refuseAll && o.compare(12, nameSize, cookieName) == 0 && nameSize == cookieName.size() &&
                                            dataSize == cookie.size() && o.compare(12 + padded(nameSize), dataSize, cookie) == 0;
                    if (!authorized) {
                        // Counted before the client can see its connection end, so a caller that
                        // reads rejected() after its program failed finds this one included.
                        ++rejectedCount;
                        if (refuseAll) {
                            const std::string answer = refusal(little, "Invalid MIT-MAGIC-COOKIE-1 key");
                            sendAll(passage.client, answer.data(), answer.size());
                        }
                        closePassage(passage);
                        continue;
                    }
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
            // A server connected in this very round was polled as -1, so its revents are 0 and
            // recv() is not called before there is something to read.
            if (open && passage.server >= 0 && server.revents) {
                const ssize_t n = recv(passage.server, buffer, sizeof buffer, 0);
                open = n > 0 && sendAll(passage.client, buffer, size_t(n));
            }
            if (!open)
                closePassage(passage);
        }
        // Erasing inside the loop would shift the passages away from their entries in `waiting`.
        std::erase_if(passages, [](const Passage& passage) { return passage.client < 0; });
    }
    for (Passage& passage : passages)
        closePassage(passage);
}

void XForwarder::stop() {
    // The thread polls `listener` until it is joined, so the descriptor is closed only afterwards;
    // closed earlier, its number could already belong to another file. A second call, such as the
    // destructor's, finds nothing left to join or close.
    stopping.store(true);
    if (worker.joinable())
        worker.join();
    if (listener >= 0)
        close(listener);
    listener = -1;
}
