#include "VellumcastServer.h"

namespace Vellumcast {

namespace {
Factory& installed() {
    static Factory f;
    return f;
}
}  // namespace

std::unique_ptr<IVellumcastServer> CreateServer(QString& error) {
    if (installed()) return installed()(error);
    // The server registers itself only on systems that run its program.
    error = QStringLiteral("The Vellumcast server is not present on this system.");
    return nullptr;
}

void SetFactory(Factory factory) { installed() = std::move(factory); }

}  // namespace Vellumcast
