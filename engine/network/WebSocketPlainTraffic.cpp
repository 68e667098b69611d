/*
 * Compiles reading, writing, closing and the final report for the bare TCP socket. Traffic begins
 * when onUpgraded calls readNext and writeNext; finish ends it, whichever step fails first.
 */
#include "engine/network/WebSocketStreamTraffic.h"

namespace engine::ws {

template void ConnectionOf<false>::readNext();
template void ConnectionOf<false>::onRead(const error_code&, size_t);
template void ConnectionOf<false>::send(std::string);
template void ConnectionOf<false>::writeNext();
template void ConnectionOf<false>::onWritten(const error_code&);
template void ConnectionOf<false>::close();
template void ConnectionOf<false>::onClosed(const error_code&);
template void ConnectionOf<false>::finish(std::optional<WebSocket::ErrorCode>, int);

}  // namespace engine::ws
