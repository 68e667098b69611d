#include "RawHttp.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace rawhttp {

int Exchange::status() const {
    // "HTTP/1.x" fills indexes 0 to 7, the space index 8 and the code 9 to 11, so twelve bytes are
    // the least that can hold one: "HTTP/1.1 200" builds 2, 20, 200.
    if (answer.size() < 12 || answer.compare(0, 7, "HTTP/1.") != 0 || answer[8] != ' ') return 0;
    int value = 0;
    for (size_t i = 9; i < 12; ++i) {
        if (answer[i] < '0' || answer[i] > '9') return 0;
        value = value * 10 + (answer[i] - '0');
    }
    return value;
}

int openIdle(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

Exchange exchange(uint16_t port, std::string_view request, std::chrono::milliseconds timeout, Ending ending) {
    Exchange result;
    const int fd = openIdle(port);
    if (fd < 0) return result;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    size_t sent = 0;
    bool writing = !request.empty();
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        // POLLOUT is asked for only while bytes remain to be sent; a writable socket would
        // otherwise wake the poll at once, over and over.
        pollfd watch{fd, static_cast<short>(POLLIN | (writing ? POLLOUT : 0)), 0};
        if (::poll(&watch, 1, static_cast<int>(left.count())) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (writing && (watch.revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (n > 0) sent += static_cast<size_t>(n);
            // A server that has stopped reading may reset the rest; its answer can still be read.
            if ((n < 0 && errno != EAGAIN && errno != EINTR) || sent == request.size()) {
                writing = false;
                if (ending == Ending::HalfClose) ::shutdown(fd, SHUT_WR);
            }
        }
        if (watch.revents & (POLLIN | POLLERR | POLLHUP)) {
            char buffer[16384];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                result.answer.append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                // An orderly end and a reset both count as closed; running out of time leaves the
                // flag false.
                result.closed = true;
                break;
            }
        }
    }
    ::close(fd);
    return result;
}

}  // namespace rawhttp
