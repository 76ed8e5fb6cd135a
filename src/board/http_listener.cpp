/*
 * Accepts TCP connections and lets one watcher thread, the one running serve(), hold each of them
 * until a whole request header has arrived. The watcher only peeks at the bytes, then passes the
 * connection through queue_ to a pool of worker threads, where httplib parses and answers the
 * request. A worker keeps a connection whose next header is already there and otherwise hands it
 * back through returned_, waking the watcher by an eventfd. mutex_ guards queue_, returned_ and
 * perAddress_; the map of watched connections belongs to the watcher alone. A connection counts
 * against its address from accept until release(), wherever it is held.
 */
#include "board/http_listener.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

namespace tvk::board {

namespace {

using Clock = std::chrono::steady_clock;

// Gives the numeric text of an address, which is also the key of perAddress_. A null `port` is
// skipped; for a family other than IPv4 or IPv6 the text is empty and `port` stays as it was.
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

// Returns poll's result: above 0 when ready, 0 on timeout, below 0 on failure. A signal only
// restarts the wait.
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

    // Must be called before reading: deadline_ starts out as the time of construction, which
    // leaves no time to wait for bytes.
    void startRequest() { deadline_ = Clock::now() + std::chrono::seconds(limits_.requestSeconds); }

    bool is_readable() const override { return waitFor(fd_, POLLIN, remainingMs()) > 0; }
    bool is_writable() const override {
        return waitFor(fd_, POLLOUT, limits_.writeSeconds * 1000) > 0;
    }

    // Each read waits only for what is left of the request's time. With 10 seconds allowed and 7
    // used, the next read waits at most 3, so many small reads share one budget.
    ssize_t read(char* ptr, size_t size) override {
        if (!is_readable()) return -1;
        for (;;) {
            const ssize_t n = ::recv(fd_, ptr, size, 0);
            if (n < 0 && errno == EINTR) continue;
            return n;
        }
    }

    // Unlike reads, every write gets the full writeSeconds again, so a long answer may take longer
    // in total as long as the client keeps taking parts of it.
    ssize_t write(const char* ptr, size_t size) override {
        if (!is_writable()) return -1;
        for (;;) {
            // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a
            // SIGPIPE, which by default ends the process.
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
    // Clamped at 0 because poll takes a negative timeout as "wait forever". At 0 it still reports
    // bytes that have already arrived.
    int remainingMs() const {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
        return left > 0 ? static_cast<int>(left) : 0;
    }

    int fd_;
    // A reference, so the stream must not outlive the listener's limits_; serveOne() keeps it on
    // its own stack.
    const ListenerLimits& limits_;
    Clock::time_point deadline_ = Clock::now();
};

// True when a whole request header waits on `fd` within a moment.
bool headerWaiting(int fd) {
    if (waitFor(fd, POLLIN, 20) <= 0) return false;
    thread_local std::vector<char> peek(CPPHTTPLIB_HEADER_MAX_LENGTH * 2);
    // Peeked, so the bytes stay in the socket for httplib or for the watcher's own look.
    const ssize_t got = ::recv(fd, peek.data(), peek.size(), MSG_PEEK | MSG_DONTWAIT);
    if (got <= 0) return false;
    const std::string_view seen(peek.data(), static_cast<size_t>(got));
    return seen.find("\r\n\r\n") != std::string_view::npos ||
           seen.find("\n\n") != std::string_view::npos;
}

}  // namespace

HttpListener::HttpListener(ListenerLimits limits) : limits_(std::move(limits)) {}

// stopServing() only raises the flag and does not wait, so serve() must have returned before the
// listener is destroyed.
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
    // Tries the resolved addresses in order and keeps the first that both binds and listens.
    // `error` may hold the text of an earlier attempt even on success, so it has meaning only when
    // false is returned.
    for (addrinfo* a = found; a; a = a->ai_next) {
        // Non-blocking, so that the watcher takes every waiting connection and goes on; the
        // connections it accepts block as httplib expects.
        const int fd =
            ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) continue;
        const int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, 1024) == 0) {
            listenFd_ = fd;
            break;
        }
        // The message is built before the socket is closed, since close may change errno.
        error =
            std::string("cannot listen on ") + host + ":" + service + ": " + std::strerror(errno);
        ::close(fd);
    }
    ::freeaddrinfo(found);
    if (listenFd_ < 0) return false;
    // Asks the socket for its port, because with port 0 the system has only now picked one.
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    addressOf(addr, &port_);
    return true;
}

// Sends the refusal and closes the socket, but leaves perAddress_ alone: a caller that has already
// counted the connection must also call release(). MSG_DONTWAIT keeps a slow client from holding
// up the watcher.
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

// This method hides the system call of the same name inside the class, hence the `::`. It takes
// mutex_ through release(), so the caller must not hold it.
void HttpListener::close(const Connection& c) {
    ::close(c.fd);
    release(c.address);
}

// Called by workers. The connection is stored before the eventfd is written, so the watcher finds
// it once woken.
void HttpListener::watch(Connection c) {
    std::lock_guard lock(mutex_);
    returned_.push_back(std::move(c));
    const uint64_t one = 1;
    (void)::write(wakeFd_, &one, sizeof one);
}

void HttpListener::serve() {
    stopping_ = false;
    epollFd_ = ::epoll_create1(EPOLL_CLOEXEC);
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    for (int i = 0; i < limits_.threads; ++i) {
        threads_.emplace_back([this] {
            for (;;) {
                Connection c;
                {
                    std::unique_lock lock(mutex_);
                    ready_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
                    // Leaves only when the queue is empty, so connections queued before a stop
                    // still get one answer each; serveOne() then treats that request as the last.
                    if (queue_.empty()) return;
                    c = std::move(queue_.front());
                    queue_.pop_front();
                }
                // A client that sends its next request at once keeps its thread; one that
                // waits or trickles goes back to the watcher.
                for (;;) {
                    if (!serveOne(c)) {
                        close(c);
                        break;
                    }
                    // A client that has hung up also ends here: the watcher's peek then gets 0
                    // bytes and closes the connection.
                    if (!headerWaiting(c.fd)) {
                        watch(std::move(c));
                        break;
                    }
                }
            }
        });
    }

    // Connections still sending a header, or idle between requests, by socket.
    std::map<int, Connection> watched;
    auto add = [&](Connection c) {
        epoll_event ev{};
        // Peeking leaves a partial header in the socket, so level triggering would report it again
        // on every round. Edge triggering reports only new arrivals.
        ev.events = EPOLLIN | EPOLLRDHUP | EPOLLET;
        ev.data.fd = c.fd;
        const int fd = c.fd;
        watched[fd] = std::move(c);
        // Edge-triggered, yet what is already waiting is reported once as it is added.
        ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &ev);
    };
    // Ends the watch on a connection, either closing it or queueing it for a worker. It erases
    // `it`, so loops must take the next iterator first. The socket leaves epoll before a worker
    // can own it, so the two never read it at once.
    auto drop = [&](std::map<int, Connection>::iterator it, bool toThread) {
        ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, it->first, nullptr);
        Connection c = std::move(it->second);
        watched.erase(it);
        if (!toThread) {
            close(c);
            return;
        }
        std::unique_lock lock(mutex_);
        if (queue_.size() >= limits_.queued) {
            // release() locks mutex_ itself, and the mutex is not recursive.
            lock.unlock();
            refuse(c.fd, "503 Service Unavailable", "1");
            release(c.address);
            return;
        }
        queue_.push_back(std::move(c));
        ready_.notify_one();
    };
    {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = listenFd_;
        ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, listenFd_, &ev);
        ev.data.fd = wakeFd_;
        ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, wakeFd_, &ev);
    }
    std::vector<char> peek(CPPHTTPLIB_HEADER_MAX_LENGTH * 2);
    std::vector<epoll_event> events(256);
    // The 100 ms timeout lets the loop notice stopping_ and expired deadlines even when no socket
    // has events.
    while (!stopping_) {
        const int n = ::epoll_wait(epollFd_, events.data(), static_cast<int>(events.size()), 100);
        const auto now = Clock::now();
        for (int e = 0; e < n; ++e) {
            const int fd = events[static_cast<size_t>(e)].data.fd;
            if (fd == listenFd_) {
                for (;;) {
                    sockaddr_storage addr{};
                    socklen_t len = sizeof addr;
                    const int conn = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len,
                                               SOCK_CLOEXEC);
                    if (conn < 0) {
                        // Out of descriptors: the waiting connection stays in the backlog, and
                        // the watcher pauses rather than being woken for it again at once.
                        if (errno == EMFILE || errno == ENFILE)
                            std::this_thread::sleep_for(std::chrono::milliseconds(10));
                        break;
                    }
                    const int yes = 1;
                    ::setsockopt(conn, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
                    Connection c;
                    c.fd = conn;
                    c.address = addressOf(addr, nullptr);
                    c.deadline = now + std::chrono::seconds(limits_.requestSeconds);
                    // The request's time already runs from accept, so marking it started keeps the
                    // first bytes from setting a new deadline.
                    c.started = true;
                    {
                        std::lock_guard lock(mutex_);
                        int& open = perAddress_[c.address];
                        if (limits_.connectionsPerAddress > 0 &&
                            open >= limits_.connectionsPerAddress &&
                            c.address != limits_.unlimitedAddress) {
                            // Not yet counted, so no release() here. refuse() takes no lock, which
                            // allows calling it while mutex_ is held.
                            refuse(conn, "429 Too Many Requests", "1");
                            continue;
                        }
                        ++open;
                    }
                    add(std::move(c));
                }
                continue;
            }
            if (fd == wakeFd_) {
                // One read resets the eventfd's counter, so a single wake may stand for several
                // returned connections; the swap below takes all of them.
                uint64_t count = 0;
                (void)::read(wakeFd_, &count, sizeof count);
                std::vector<Connection> back;
                {
                    std::lock_guard lock(mutex_);
                    back.swap(returned_);
                }
                for (Connection& c : back) {
                    // A returned connection gets the shorter idle limit until the first bytes of
                    // its next request come.
                    c.started = false;
                    c.deadline = now + std::chrono::seconds(limits_.idleSeconds);
                    add(std::move(c));
                }
                continue;
            }
            auto it = watched.find(fd);
            if (it == watched.end()) continue;
            // Looked at, not taken: httplib reads the request itself once a thread has it.
            const ssize_t got = ::recv(fd, peek.data(), peek.size(), MSG_PEEK | MSG_DONTWAIT);
            if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (got <= 0) {
                drop(it, false);
                continue;
            }
            const std::string_view seen(peek.data(), static_cast<size_t>(got));
            const bool hungUp = (events[static_cast<size_t>(e)].events & EPOLLRDHUP) != 0;
            // Tested before the hang-up, so a client that sends a full header and then shuts down
            // its sending side is still served.
            if (seen.find("\r\n\r\n") != std::string_view::npos ||
                seen.find("\n\n") != std::string_view::npos) {
                drop(it, true);
            } else if (static_cast<size_t>(got) >= peek.size() || hungUp) {
                drop(it, false);  // a header longer than httplib takes, or one that never ends
            } else if (!it->second.started) {
                it->second.started = true;
                // Set once per request: with the default limits, a byte at second 4 of the idle
                // time gives 10 more seconds, and later bytes add nothing.
                it->second.deadline = now + std::chrono::seconds(limits_.requestSeconds);
            }
        }
        for (auto it = watched.begin(); it != watched.end();) {
            auto next = std::next(it);
            if (it->second.deadline <= now) drop(it, false);
            it = next;
        }
    }
    // Connections still being watched at a stop are closed without an answer.
    for (auto it = watched.begin(); it != watched.end();) {
        auto next = std::next(it);
        drop(it, false);
        it = next;
    }
    {
        std::lock_guard lock(mutex_);
        ready_.notify_all();
    }
    // Workers may still call watch(), which writes to wakeFd_, so they are joined before the
    // descriptors are closed.
    for (std::thread& t : threads_)
        t.join();
    threads_.clear();
    for (const Connection& c : queue_)
        close(c);
    queue_.clear();
    // Connections that workers handed back after the watcher's last round.
    for (const Connection& c : returned_)
        close(c);
    returned_.clear();
    ::close(epollFd_);
    ::close(wakeFd_);
    epollFd_ = wakeFd_ = -1;
}

// The flag is set under mutex_ so that a worker cannot check it, miss the change and then sleep
// through the notification. The watcher sees it at its next round.
void HttpListener::stopServing() {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    ready_.notify_all();
}

void HttpListener::release(const std::string& address) {
    std::lock_guard lock(mutex_);
    auto it = perAddress_.find(address);
    // Entries are erased at zero, so the map holds only addresses with open connections.
    if (it != perAddress_.end() && --it->second <= 0) perAddress_.erase(it);
}

bool HttpListener::serveOne(Connection& c) {
    DeadlineStream stream(c.fd, limits_);
    stream.startRequest();  // the body, if any, within the same time as a header
    bool closed = false;
    ++c.served;
    // With a limit of 100, the hundredth request makes served 100 and is the last; httplib is told
    // so through the second argument of process_request.
    const bool last = c.served >= limits_.requestsPerConnection || stopping_;
    return process_request(stream, last, closed, nullptr) && !closed && !last;
}

}  // namespace tvk::board
