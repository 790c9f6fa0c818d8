// The Vellumcast server: another program's overlay server that the page
// viewer of the main program hands its page directory and single pages.
// It is a COM server on the systems that have it; here its interface stands
// behind a factory that says plainly when the server is not present, and
// tests install a server of their own.
#pragma once
#include <QString>
#include <functional>
#include <memory>

// What one call of the server gave: a COM result code (negative for a
// failure) and, for a failure, the error's message.
struct VellumcastResult {
    long code = 0;
    QString message;
    bool Failed() const { return code < 0; }
};

// The server's seven operations in the order of its interface. The page
// viewer calls the 2nd, 3rd, 4th, 6th and 7th.
class IVellumcastServer {
public:
    virtual ~IVellumcastServer() = default;
    virtual VellumcastResult Initialize() = 0;                        // 1st
    virtual VellumcastResult SetDirectory(const QString& Directory) = 0;  // 2nd
    virtual VellumcastResult AddPage(const QString& PagePath) = 0;     // 3rd
    virtual VellumcastResult BeginReplace() = 0;                      // 4th
    virtual VellumcastResult Refresh() = 0;                           // 5th
    virtual VellumcastResult Disconnect() = 0;                        // 6th
    virtual VellumcastResult EndReplace() = 0;                        // 7th
};

namespace Vellumcast {

// Creates an object of the server; empty, with the reason in error, when
// the server cannot be created.
std::unique_ptr<IVellumcastServer> CreateServer(QString& error);

// Tests install a server factory here; an empty one restores the system's.
using Factory = std::function<std::unique_ptr<IVellumcastServer>(QString& error)>;
void SetFactory(Factory factory);

}  // namespace Vellumcast
