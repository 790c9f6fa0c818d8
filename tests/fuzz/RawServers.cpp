#include "RawServers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {

// A listening socket on 127.0.0.1 and a free port; -1 when none.
int Listen(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // The port stays 0, so bind picks a free one, which getsockname then reads back.
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // If bind, listen or getsockname fails, the socket is closed and port is left untouched.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 8) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(a.sin_port);
    return fd;
}

// Waits up to ms for fd to be readable.
bool Readable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    // A timeout returns 0 and an error returns -1, and both count as not readable.
    return ::poll(&p, 1, ms) > 0;
}

bool SendAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL makes a send to a closed peer fail instead of raising SIGPIPE and ending
        // the test process. The loop covers partial sends.
        const ssize_t n = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

// One line of the client (without its CR LF); false when the connection
// ends or stays silent.
bool ReadLine(int fd, QByteArray& pending, QByteArray& line) {
    for (;;) {
        // Lines already buffered are returned before any new read. For example, pending "USER
        // a\r\nPASS" yields "USER a" and keeps "PASS".
        const qsizetype end = pending.indexOf("\r\n");
        if (end >= 0) {
            line = pending.left(end);
            pending.remove(0, end + 2);
            return true;
        }
        if (!Readable(fd, 2000)) return false;
        char buffer[1024];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        pending.append(buffer, n);
    }
}

}  // namespace

RawServer::RawServer() = default;

RawServer::~RawServer() {
    stop_ = true;
    // Joining before the close keeps run from polling a closed descriptor.
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
}

bool RawServer::Start() {
    listener_ = Listen(port_);
    if (listener_ < 0) return false;
    // The thread starts only after listener_ and port_ are set, so run and Port see final values.
    thread_ = std::thread([this] { run(); });
    return true;
}

void RawServer::SetBytes(const QByteArray& bytes) {
    std::lock_guard<std::mutex> guard(lock_);
    bytes_ = bytes;
}

QByteArray RawServer::bytes() {
    std::lock_guard<std::mutex> guard(lock_);
    return bytes_;
}

void RawServer::run() {
    while (!stop_) {
        // The short poll lets the loop notice stop_ soon after the destructor sets it.
        if (!Readable(listener_, 50)) continue;
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        Serve(fd);
        ::close(fd);
    }
}

void RawHttpServer::Serve(int fd) {
    QByteArray head;
    // The head is collected up to the blank line or 64 KiB but never parsed. Silence or a close
    // before then sends nothing.
    while (!head.contains("\r\n\r\n") && head.size() < 65536) {
        if (!Readable(fd, 2000)) return;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        head.append(buffer, n);
    }
    // shutdown marks the end of the answer for the client while the socket stays open for reading.
    SendAll(fd, bytes());
    ::shutdown(fd, SHUT_WR);
    // Until the client has read all and closes its side.
    while (Readable(fd, 2000)) {
        char buffer[4096];
        if (::recv(fd, buffer, sizeof buffer, 0) <= 0) break;
    }
}

void RawFtpServer::Serve(int fd) {
    if (!SendAll(fd, "220 Raw FTP ready\r\n")) return;
    QByteArray pending, line;
    int data = -1;
    // At most one data listener is open at a time. Resetting data to -1 makes repeated calls
    // harmless.
    const auto closeData = [&] {
        if (data >= 0) ::close(data);
        data = -1;
    };
    while (!Stopping() && ReadLine(fd, pending, line)) {
        const qsizetype blank = line.indexOf(' ');
        // A line without a blank is taken whole as the verb.
        const QByteArray verb = (blank < 0 ? line : line.left(blank)).toUpper();
        QByteArray reply;
        if (verb == "USER") {
            reply = "331 Password please\r\n";
        } else if (verb == "PASS") {
            reply = "230 Logged in\r\n";
        } else if (verb == "PWD") {
            reply = "257 \"/\" is the current folder\r\n";
        } else if (verb == "CWD" || verb == "TYPE") {
            reply = "250 OK\r\n";
        } else if (verb == "EPSV") {
            // Each EPSV drops any earlier data listener and announces the new port in the |||port|
            // form.
            closeData();
            int port = 0;
            data = Listen(port);
            reply = data < 0 ? QByteArray("425 No data port\r\n")
                             : "229 Entering Extended Passive Mode (|||" + QByteArray::number(port) + "|)\r\n";
        } else if (verb == "NLST" || verb == "LIST") {
            if (data < 0) {
                reply = "425 Use EPSV first\r\n";
            } else {
                if (!SendAll(fd, "150 Here comes the listing\r\n")) break;
                // If the client does not connect within 2 s, nothing is sent, but 226 still
                // follows.
                if (Readable(data, 2000)) {
                    const int conn = ::accept4(data, nullptr, nullptr, SOCK_CLOEXEC);
                    if (conn >= 0) {
                        SendAll(conn, bytes());
                        ::close(conn);
                    }
                }
                // The data listener serves one listing only, so each listing needs its own EPSV.
                closeData();
                reply = "226 Listing sent\r\n";
            }
        } else if (verb == "QUIT") {
            SendAll(fd, "221 Bye\r\n");
            break;
        } else {
            reply = "502 Not implemented\r\n";
        }
        if (!SendAll(fd, reply)) break;
    }
    // This closes a data listener still open when the session ends by silence, a close, a failed
    // send or stopping.
    closeData();
}
