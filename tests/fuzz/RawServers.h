// Servers on 127.0.0.1 that answer with whatever bytes the test gives them,
// for the mutation runs over what servers send: an HTTP server whose every
// answer is one block of bytes, and an FTP server that logs anyone in and
// sends one block of bytes as every listing. Each runs on a thread of its
// own, one connection at a time, until the object goes.
#pragma once
#include <QByteArray>
#include <atomic>
#include <mutex>
#include <thread>

class RawServer {
public:
    RawServer();
    virtual ~RawServer();
    RawServer(const RawServer&) = delete;
    RawServer& operator=(const RawServer&) = delete;

    bool Start();
    int Port() const { return port_; }
    // What the next connections are given.
    void SetBytes(const QByteArray& bytes);

protected:
    QByteArray bytes();
    // One connection from its accept to its end.
    virtual void Serve(int fd) = 0;
    bool Stopping() const { return stop_; }

private:
    void run();
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    QByteArray bytes_;
    std::thread thread_;
};

// Reads the request's head and sends the bytes as the whole answer.
class RawHttpServer : public RawServer {
protected:
    void Serve(int fd) override;
};

// Answers the commands libcurl sends; NLST and LIST get the bytes over a
// passive data connection.
class RawFtpServer : public RawServer {
protected:
    void Serve(int fd) override;
};
