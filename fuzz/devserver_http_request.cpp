// Any bytes as the start of a connection to the dev server: reading them ends in a request, a
// refusal with one of the server's statuses or a wait for more, never two of these, and a request
// reads the same however the bytes are cut into reads. (Which refusal, and whether bytes that end
// before the header does are refused at once or only when the client closes, may depend on the cut:
// the parser looks at an unfinished header again only once its end has arrived.)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "devserver/HttpMessage.h"
#include "devserver/HttpServer.h"

namespace {

bool sameRequest(const devserver::HttpServer::Reading& a, const devserver::HttpServer::Reading& b) {
    if (a.request.has_value() != b.request.has_value()) return false;
    if (!a.request) return true;
    if (a.upgrade != b.upgrade) return false;
    return a.request->method == b.request->method && a.request->target == b.request->target &&
           a.request->headers == b.request->headers && a.request->body == b.request->body &&
           a.request->query == b.request->query;
}

}  // namespace

// The first byte picks the size of the reads (1 to 256 bytes); the rest is what the client sends.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t piece = 1 + data[0];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto cut = devserver::HttpServer::readRequest(bytes, piece);
    const auto whole = devserver::HttpServer::readRequest(bytes, bytes.size());
    if (!sameRequest(cut, whole)) std::abort();
    switch (cut.refusal) {
        case 0:
        case 400:
        case 413:
        case 414:
        case 431:
            break;
        default:
            std::abort();
    }
    if (cut.refusal && cut.request) std::abort();
    if (cut.request) {
        const devserver::HttpRequest& request = *cut.request;
        if (request.body.size() > devserver::HttpServer::kBodyLimit) std::abort();
        if (request.target.compare(0, request.path.size(), request.path) != 0) std::abort();
        (void)devserver::cookieValue(request.header("cookie"), "VSID");
    }
    return 0;
}
