// A python HTTPS server on 127.0.0.1 for one test (tools/fixtures/httpsServer.py), with a
// throw-away certificate made by openssl; the test gives that certificate to the transfer as the one
// to trust. Started by the constructor, ended by stop() or the destructor.
#pragma once
#include "support/scratchFolder.h"

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

class HttpsTestServer {
public:
    HttpsTestServer();
    ~HttpsTestServer();
    HttpsTestServer(const HttpsTestServer&) = delete;
    HttpsTestServer& operator=(const HttpsTestServer&) = delete;

    // Whether it printed its port (false: the test cannot run, the reason is in serverLog()).
    bool running() const { return port > 0; }
    // https://127.0.0.1:<port>/<path> (the routes are the script's).
    std::string url(const std::string& path) const;
    const std::string& caFile() const { return certificate; }
    // Makes a file that the server serves under its name.
    void serve(const std::string& name, const std::vector<uint8_t>& bytes) const;
    // Ends the server; its address then refuses connections.
    void stop();
    // What the server and openssl wrote on their error output.
    std::string serverLog() const;

private:
    ScratchFolder scratch;
    std::string certificate;
    pid_t pid = -1;
    int port = 0;
};
