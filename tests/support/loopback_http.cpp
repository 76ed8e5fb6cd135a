/*
 * Serves canned answers and faults over real sockets on the loopback address. The constructor
 * registers the routes, binds a port and only then starts the thread that listens, so the port is
 * known before any request. The destructor stops the server and joins that thread. Two
 * plain-socket helpers cover the ports where no HTTP answer comes: one listens without accepting,
 * the other is closed again.
 */
#include "support/loopback_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include <httplib.h>

namespace tvk::testing {

namespace {

// The kernel picks the port at bind, so it is read back from the socket and turned from network to
// host byte order.
int boundPort(int fd) {
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    return ntohs(addr.sin_port);
}

int loopbackSocket() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    // A failed socket() ends here too, since bind refuses a descriptor of -1.
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

LoopbackHttp::LoopbackHttp() : server_(std::make_unique<httplib::Server>()) {
    httplib::Server& s = *server_;
    // Runs on the server's side while the test reads the count from its own thread, hence the
    // atomic.
    s.set_logger([this](const httplib::Request&, const httplib::Response&) { ++hits_; });
    s.Get("/appmod/appmodvalue.php", [](const httplib::Request& req, httplib::Response& res) {
        std::string id = req.get_param_value("bundleid");
        if (id == "on") {
            res.set_content("1", "text/plain");
        } else if (id == "off") {
            res.set_content("0", "text/plain");
        } else if (id == "true") {
            res.set_content("true", "text/plain");
        } else if (id == "empty") {
            res.set_content("", "text/plain");
        } else {
            // Taken from the undecoded target, so percent escapes stay as sent. Without a '?',
            // npos + 1 wraps to 0 and the whole target comes back.
            std::string raw = req.target.substr(req.target.find('?') + 1);
            res.set_content(raw, "text/plain");
        }
    });
    s.Get(R"(/body/(.*))", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.matches[1].str(), "text/plain");
    });
    s.Get("/big", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(10 * 1024 * 1024, 'x'), "text/plain");
    });
    s.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
            // `offset` is the number of bytes already sent, so a full body takes 400 x 50 ms = 20
            // s. Returning false for a client that has gone ends the transfer early.
            if (offset >= 400 || !sink.is_writable()) {
                sink.done();
                return offset < 400 ? false : true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return sink.write("x", 1);
        });
    });
    s.Get("/cut", [](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(1000, "text/plain",
                                 [](size_t offset, size_t, httplib::DataSink& sink) {
                                     // The second call comes with offset 10 and fails, leaving 990
                                     // of the announced bytes unsent.
                                     if (offset > 0) return false;
                                     return sink.write("0123456789", 10);
                                 });
    });
    s.Get(R"(/hop/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        // /hop/2 leads to /hop/1, then /hop/0, which answers "1": two redirects.
        int n = std::stoi(req.matches[1].str());
        if (n <= 0) {
            res.set_content("1", "text/plain");
        } else {
            res.set_redirect("/hop/" + std::to_string(n - 1));
        }
    });
    s.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("file:///etc/hostname");
    });
    s.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        res.status = std::stoi(req.matches[1].str());
        res.set_content("status body", "text/plain");
    });
    // A POST's or PATCH's method, type, bearer and body, one per line, as the server received
    // them.
    auto echo = [](const httplib::Request& req, httplib::Response& res) {
        res.status = 201;
        res.set_content(req.method + "\n" + req.get_header_value("Content-Type") + "\n" +
                            req.get_header_value("Authorization") + "\n" + req.body,
                        "text/plain");
    };
    s.Post("/echo", echo);
    s.Patch("/echo", echo);
    s.Post(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        res.status = std::stoi(req.matches[1].str());
        res.set_content("status body", "text/plain");
    });
    s.Post("/big", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(10 * 1024 * 1024, 'x'), "text/plain");
    });
    port_ = s.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // Waits at most about a second (500 x 2 ms) for the server to run.
    for (int i = 0; i < 500 && !server_->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

LoopbackHttp::~LoopbackHttp() {
    server_->stop();
    // The thread uses `server_`, so it must end before the members are destroyed.
    if (thread_.joinable()) thread_.join();
}

SilentPort::SilentPort() {
    fd_ = loopbackSocket();
    // With no accept call, the kernel still completes connections into the backlog, so a client
    // connects and then waits. The port stays 0 if any step fails.
    if (fd_ >= 0 && listen(fd_, 16) == 0) port_ = boundPort(fd_);
}

SilentPort::~SilentPort() {
    if (fd_ >= 0) close(fd_);
}

int closedPort() {
    int fd = loopbackSocket();
    // Falls back to port 1 when no socket could be bound.
    if (fd < 0) return 1;
    int port = boundPort(fd);
    close(fd);
    return port;
}

}  // namespace tvk::testing
