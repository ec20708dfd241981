/*
 * Runs a small HTTPS server for tests. An accept thread takes TCP connections on the loopback
 * address and gives each one a worker thread, which does the TLS handshake and hands the stream to
 * HttpConnection. That class calls back through ConnectionHost for answers and for waits that a
 * stop can interrupt. Routes, the request log and the worker list are shared with the public
 * methods under one mutex. Stopping ends the accept thread first, then shuts down the open sockets
 * and joins the workers.
 */
#include "kit/HttpsServer.h"

#include "kit/HttpConnection.h"
#include "kit/OpenSsl.h"
#include "kit/TemporaryDirectory.h"
#include "kit/TestCertificates.h"
#include "kit/TlsStream.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <list>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace hn::testkit {

namespace {

std::runtime_error systemError(const std::string& what) {
    return std::runtime_error("HttpsServer: " + what + ": " + std::strerror(errno));
}

// Offers only HTTP/1.1: a client that would prefer HTTP/2 must fall back to it, as the clients
// under test talk HTTP/1.1 to the real service.
int selectAlpn(SSL*, const unsigned char** out, unsigned char* outLength, const unsigned char* in,
               unsigned int inLength, void*) {
    // ALPN lists are length-prefixed: the 8 counts the bytes of "http/1.1". The array is static
    // because the pointer handed back through out must stay valid after the callback returns.
    static const unsigned char http11[] = {8, 'h', 't', 't', 'p', '/', '1', '.', '1'};
    unsigned char* selected = nullptr;
    if (SSL_select_next_proto(&selected, outLength, http11, sizeof http11, in, inLength) !=
        OPENSSL_NPN_NEGOTIATED) {
        return SSL_TLSEXT_ERR_NOACK;
    }
    *out = selected;
    return SSL_TLSEXT_ERR_OK;
}

openssl::Context makeContext(const TestCertificates& certificates) {
    openssl::Context context(SSL_CTX_new(TLS_server_method()));
    openssl::check(context != nullptr, "SSL_CTX_new");
    openssl::check(SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION) == 1,
                   "SSL_CTX_set_min_proto_version");
    const openssl::Certificate certificate =
        openssl::certificateFromPem(certificates.serverCertificatePem);
    const openssl::Key key = openssl::privateKeyFromPem(certificates.serverPrivateKeyPem);
    openssl::check(SSL_CTX_use_certificate(context.get(), certificate.get()) == 1,
                   "SSL_CTX_use_certificate");
    openssl::check(SSL_CTX_use_PrivateKey(context.get(), key.get()) == 1, "SSL_CTX_use_PrivateKey");
    SSL_CTX_set_alpn_select_cb(context.get(), selectAlpn, nullptr);
    return context;
}

int listenOn(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        throw systemError("socket");
    }
    // Lets a fixed port be taken again while the previous test's connections sit in TIME_WAIT;
    // a port that another socket listens on still fails with EADDRINUSE.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // close() may overwrite errno, so the bind error is kept across it for the message below.
        const int error = errno;
        ::close(fd);
        errno = error;
        if (error == EADDRINUSE) {
            throw std::runtime_error("HttpsServer: port " + std::to_string(port) +
                                     " on 127.0.0.1 is already in use; stop whatever holds it or "
                                     "choose another port (0 picks a free one)");
        }
        throw systemError("bind to 127.0.0.1:" + std::to_string(port));
    }
    if (::listen(fd, 128) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        throw systemError("listen");
    }
    return fd;
}

// Asks the socket itself, because with a requested port of 0 the real number exists only after
// bind().
std::uint16_t boundPort(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw systemError("getsockname");
    }
    return ntohs(address.sin_port);
}

} // namespace

// Members are initialised in declaration order, so folder has to come before caPath and listenFd
// before port. The threads hold this object's address, so stop() must join them before it goes
// away.
class HttpsServer::State : public ConnectionHost {
public:
    explicit State(std::uint16_t requestedPort)
        : caPath(folder.writeFile("ca.pem", TestCertificates::shared().caCertificatePem).string()),
          context(makeContext(TestCertificates::shared())), listenFd(listenOn(requestedPort)),
          port(boundPort(listenFd)) {
        if (::pipe2(wakePipe, O_CLOEXEC) != 0) {
            ::close(listenFd);
            throw systemError("pipe2");
        }
        // Started last, in the constructor body, because acceptLoop() uses the mutex, the worker
        // list and the pipe, which must all exist by then.
        acceptThread = std::thread([this] { acceptLoop(); });
    }

    ~State() override {
        stop();
        ::close(wakePipe[0]);
        ::close(wakePipe[1]);
    }

    void stop() {
        {
            std::lock_guard lock(mutex);
            if (stopping) {
                return;
            }
            stopping = true;
        }
        // Ends the waits in sleep(). The flag was set under the mutex, so a thread cannot miss the
        // wake-up between its check and its wait.
        wake.notify_all();
        const char byte = 'x';
        while (::write(wakePipe[1], &byte, 1) < 0 && errno == EINTR) {
        }
        // After this join no new worker can appear and nothing polls listenFd any more, so it can
        // be closed and the worker list below is complete.
        acceptThread.join();
        // A stopped server refuses new connections at once, as a host that is down
        // does, instead of leaving them in the listen queue until the client gives up.
        ::close(listenFd);
        std::list<Worker> running;
        {
            std::lock_guard lock(mutex);
            // Shutting the sockets down ends every blocking read and write of the workers,
            // also of one that stalls on purpose or waits for the client's next request.
            for (Worker& worker : workers) {
                // An fd of -1 belongs to a worker that has closed its socket; the old number may
                // by now name another file.
                if (worker.fd >= 0) {
                    ::shutdown(worker.fd, SHUT_RDWR);
                }
            }
            // Splicing moves the list nodes without copying them, so the Worker references held by
            // the threads stay valid. The joins happen without the mutex because each worker needs
            // it to finish in serve().
            running.splice(running.end(), workers);
        }
        for (Worker& worker : running) {
            worker.thread.join();
        }
    }

    // The request is logged before the route is looked up, so unrouted requests are recorded too.
    // The route is copied, so the table may change while this answer is being sent.
    Response answer(const RecordedRequest& request) override {
        Response chosen;
        {
            std::lock_guard lock(mutex);
            log.push_back(request);
            const auto route = routes.find(request.path);
            chosen = route != routes.end()
                         ? route->second
                         : Response::text("No route for " + request.path + "\n", 404);
        }
        if (chosen.dynamic) {
            // The function runs without the mutex, so it may take long or call the server's own
            // methods, such as requests(), without a deadlock. Calls for different connections can
            // overlap.
            const auto compute = std::move(chosen.dynamic);
            chosen = compute(request);
            chosen.dynamic = nullptr;
        }
        return chosen;
    }

    bool sleep(std::chrono::milliseconds duration) override {
        std::unique_lock lock(mutex);
        // wait_for returns the predicate's value: true means stopping, so the result is negated.
        // If the server is already stopping, it returns false without waiting.
        return !wake.wait_for(lock, duration, [this] { return stopping; });
    }

    struct Worker {
        std::thread thread;
        int fd = -1;
        bool done = false;
    };

    void acceptLoop() {
        // A client that hangs up while we write must not kill the test process with SIGPIPE.
        // Blocking it here covers the workers too (they inherit the mask) without touching the
        // disposition that child processes of the test would inherit.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);

        for (;;) {
            // Built anew on each pass, so revents is zero when a signal interrupts poll() and the
            // loop simply goes round again. No time-out is needed, as a byte in the pipe ends the
            // wait.
            pollfd watched[2] = {{listenFd, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
            if (::poll(watched, 2, -1) < 0 && errno != EINTR) {
                return;
            }
            if (watched[1].revents != 0) {
                return;
            }
            if ((watched[0].revents & POLLIN) == 0) {
                continue;
            }
            const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                continue;
            }
            const int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            const std::size_t number = ++connections;

            std::lock_guard lock(mutex);
            if (stopping) {
                ::close(fd);
                return;
            }
            reapFinishedWorkers();
            // A list keeps the element's address fixed while others come and go, so the thread can
            // hold a reference to it. The new thread waits at its first lock until this scope
            // ends, by which time worker.thread is assigned.
            Worker& worker = workers.emplace_back();
            worker.fd = fd;
            worker.thread = std::thread([this, &worker, number] { serve(worker, number); });
        }
    }

    // Called with the mutex held.
    void reapFinishedWorkers() {
        for (auto it = workers.begin(); it != workers.end();) {
            if (it->done) {
                // done was set under the mutex held here, so the worker has already released it
                // and the join cannot deadlock.
                it->thread.join();
                it = workers.erase(it);
            } else {
                ++it;
            }
        }
    }

    void serve(Worker& worker, std::size_t number) {
        int fd;
        {
            std::lock_guard lock(mutex);
            fd = worker.fd;
        }
        try {
            TlsStream stream(context.get(), fd);
            if (stream.accept()) {
                HttpConnection(stream, number, *this).run();
            }
        } catch (const std::exception&) {
            // A connection that fails to set up ends; the client sees the closed socket.
        }
        // Closing the socket and clearing fd under one lock keeps stop() from shutting down a
        // number the system has given to another file.
        std::lock_guard lock(mutex);
        ::close(fd);
        worker.fd = -1;
        worker.done = true;
    }

    TemporaryDirectory folder{"hn-https"};
    std::string caPath;
    openssl::Context context;
    int listenFd;
    std::uint16_t port;
    // stop() writes one byte to [1] while acceptLoop() polls [0]. The byte is never read, so the
    // pipe stays readable.
    int wakePipe[2] = {-1, -1};
    std::thread acceptThread;
    // Atomic because the accept thread counts before it takes the mutex, and connectionCount()
    // reads without it.
    std::atomic<std::size_t> connections{0};

    // Guards stopping, routes, log, workers and the fd and done of each worker.
    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::map<std::string, Response> routes;
    std::vector<RecordedRequest> log;
    std::list<Worker> workers;
};

HttpsServer::HttpsServer(std::uint16_t port) : m_state(std::make_unique<State>(port)) {}

// Defined here because destroying the unique_ptr needs the complete State type.
HttpsServer::~HttpsServer() = default;

std::uint16_t HttpsServer::port() const {
    return m_state->port;
}

std::string HttpsServer::baseUrl() const {
    return "https://127.0.0.1:" + std::to_string(port());
}

std::string HttpsServer::url(const std::string& path) const {
    return baseUrl() + path;
}

std::string HttpsServer::caCertificatePath() const {
    return m_state->caPath;
}

std::string HttpsServer::caCertificatePem() const {
    return TestCertificates::shared().caCertificatePem;
}

void HttpsServer::serve(const std::string& path, Response response) {
    std::lock_guard lock(m_state->mutex);
    m_state->routes[path] = std::move(response);
}

void HttpsServer::serveFile(const std::string& path, std::string body, std::string lastModified) {
    Response response;
    response.headers = {{"Content-Type", "application/octet-stream"}};
    if (!lastModified.empty()) {
        response.headers.emplace_back("Last-Modified", std::move(lastModified));
    }
    response.body = std::move(body);
    serve(path, std::move(response));
}

void HttpsServer::redirect(const std::string& path, const std::string& location, int status) {
    Response response;
    response.status = status;
    response.headers = {{"Location", location}};
    serve(path, std::move(response));
}

void HttpsServer::unserve(const std::string& path) {
    std::lock_guard lock(m_state->mutex);
    m_state->routes.erase(path);
}

std::size_t HttpsServer::connectionCount() const {
    return m_state->connections.load();
}

std::size_t HttpsServer::requestCount() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->log.size();
}

std::size_t HttpsServer::requestCount(const std::string& path) const {
    std::lock_guard lock(m_state->mutex);
    return static_cast<std::size_t>(
        std::count_if(m_state->log.begin(), m_state->log.end(),
                      [&](const RecordedRequest& request) { return request.path == path; }));
}

std::vector<RecordedRequest> HttpsServer::requests() const {
    std::lock_guard lock(m_state->mutex);
    // Returns a copy, so the caller can read it while new requests keep arriving.
    return m_state->log;
}

std::vector<RecordedRequest> HttpsServer::requests(const std::string& path) const {
    std::lock_guard lock(m_state->mutex);
    std::vector<RecordedRequest> matching;
    std::copy_if(m_state->log.begin(), m_state->log.end(), std::back_inserter(matching),
                 [&](const RecordedRequest& request) { return request.path == path; });
    return matching;
}

void HttpsServer::clearRequests() {
    std::lock_guard lock(m_state->mutex);
    m_state->log.clear();
}

void HttpsServer::stop() {
    // The state object lives on, so counts and recorded requests can still be read after stopping.
    m_state->stop();
}

} // namespace hn::testkit
