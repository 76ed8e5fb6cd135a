#include "board/http_listener.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace tvk::board {

namespace {

using Clock = std::chrono::steady_clock;

std::string addressOf(const sockaddr_storage& addr, int* port) {
    char text[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET) {
        const auto* a = reinterpret_cast<const sockaddr_in*>(&addr);
        inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
        if (port) *port = ntohs(a->sin_port);
    } else if (addr.ss_family == AF_INET6) {
        const auto* a = reinterpret_cast<const sockaddr_in6*>(&addr);
        inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
        if (port) *port = ntohs(a->sin6_port);
    }
    return text;
}

int waitFor(int fd, short events, int milliseconds) {
    pollfd p{fd, events, 0};
    for (;;) {
        const int n = ::poll(&p, 1, milliseconds);
        if (n < 0 && errno == EINTR) continue;
        return n;
    }
}

// A connection's socket, read under one deadline for the whole request.
class DeadlineStream : public httplib::Stream {
  public:
    DeadlineStream(int fd, const ListenerLimits& limits) : fd_(fd), limits_(limits) {}

    void startRequest() { deadline_ = Clock::now() + std::chrono::seconds(limits_.requestSeconds); }

    bool is_readable() const override { return waitFor(fd_, POLLIN, remainingMs()) > 0; }
    bool is_writable() const override {
        return waitFor(fd_, POLLOUT, limits_.writeSeconds * 1000) > 0;
    }

    ssize_t read(char* ptr, size_t size) override {
        if (!is_readable()) return -1;
        for (;;) {
            const ssize_t n = ::recv(fd_, ptr, size, 0);
            if (n < 0 && errno == EINTR) continue;
            return n;
        }
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (!is_writable()) return -1;
        for (;;) {
            const ssize_t n = ::send(fd_, ptr, size, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            return n;
        }
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        if (::getpeername(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            ip = addressOf(addr, &port);
    }

    void get_local_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            ip = addressOf(addr, &port);
    }

    socket_t socket() const override { return fd_; }

  private:
    int remainingMs() const {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
        return left > 0 ? static_cast<int>(left) : 0;
    }

    int fd_;
    const ListenerLimits& limits_;
    Clock::time_point deadline_ = Clock::now();
};

}  // namespace

HttpListener::HttpListener(ListenerLimits limits) : limits_(limits) {}

HttpListener::~HttpListener() {
    stopServing();
    if (listenFd_ >= 0) ::close(listenFd_);
}

bool HttpListener::bindTo(const std::string& host, int port, std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0) {
        error = std::string("cannot resolve ") + host + ": " + gai_strerror(rc);
        return false;
    }
    for (addrinfo* a = found; a; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        const int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, 1024) == 0) {
            listenFd_ = fd;
            break;
        }
        error =
            std::string("cannot listen on ") + host + ":" + service + ": " + std::strerror(errno);
        ::close(fd);
    }
    ::freeaddrinfo(found);
    if (listenFd_ < 0) return false;
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    addressOf(addr, &port_);
    return true;
}

void HttpListener::refuse(int fd, const char* status, const char* retryAfter) {
    // Answered before any byte is read, so the answer is a fixed one.
    std::string answer = std::string("HTTP/1.1 ") + status +
                         "\r\nContent-Type: application/json\r\nRetry-After: " + retryAfter +
                         "\r\nConnection: close\r\n";
    const std::string body =
        std::string("{\"error\":\"") +
        (status[0] == '4' ? "too many connections from your address" : "the service is busy") +
        "\"}";
    answer += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    (void)::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::close(fd);
}

void HttpListener::serve() {
    stopping_ = false;
    for (int i = 0; i < limits_.threads; ++i) {
        threads_.emplace_back([this] {
            for (;;) {
                Connection c;
                {
                    std::unique_lock lock(mutex_);
                    ready_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
                    if (queue_.empty()) return;
                    c = std::move(queue_.front());
                    queue_.pop_front();
                }
                serveConnection(c);
                ::close(c.fd);
                release(c.address);
            }
        });
    }
    while (!stopping_) {
        if (waitFor(listenFd_, POLLIN, 100) <= 0) continue;
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        const int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_CLOEXEC);
        if (fd < 0) continue;
        const int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        Connection c{fd, addressOf(addr, nullptr)};
        std::unique_lock lock(mutex_);
        int& open = perAddress_[c.address];
        if (limits_.connectionsPerAddress > 0 && open >= limits_.connectionsPerAddress) {
            lock.unlock();
            refuse(fd, "429 Too Many Requests", "1");
            continue;
        }
        if (queue_.size() >= limits_.queued) {
            lock.unlock();
            refuse(fd, "503 Service Unavailable", "1");
            continue;
        }
        ++open;
        queue_.push_back(std::move(c));
        ready_.notify_one();
    }
    {
        std::lock_guard lock(mutex_);
        ready_.notify_all();
    }
    for (std::thread& t : threads_)
        t.join();
    threads_.clear();
    for (const Connection& c : queue_)
        ::close(c.fd);
    queue_.clear();
}

void HttpListener::stopServing() {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    ready_.notify_all();
}

void HttpListener::release(const std::string& address) {
    std::lock_guard lock(mutex_);
    auto it = perAddress_.find(address);
    if (it != perAddress_.end() && --it->second <= 0) perAddress_.erase(it);
}

void HttpListener::serveConnection(const Connection& c) {
    DeadlineStream stream(c.fd, limits_);
    for (int served = 0; served < limits_.requestsPerConnection && !stopping_; ++served) {
        // A connection kept open waits this long for its next request, then goes.
        if (waitFor(c.fd, POLLIN, limits_.idleSeconds * 1000) <= 0) return;
        stream.startRequest();
        bool closed = false;
        const bool last = served + 1 == limits_.requestsPerConnection || stopping_;
        if (!process_request(stream, last, closed, nullptr) || closed) return;
    }
}

}  // namespace tvk::board
