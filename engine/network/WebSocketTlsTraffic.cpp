/*
 * Compiles the open socket's reading, writing and closing over TLS. The logic is the plain
 * socket's; only the layer beneath ReadAhead differs, and onUpgraded starts it the same way.
 */
#include "engine/network/WebSocketStreamTraffic.h"

namespace engine::ws {

template void ConnectionOf<true>::readNext();
template void ConnectionOf<true>::onRead(const error_code&, size_t);
template void ConnectionOf<true>::send(std::string);
template void ConnectionOf<true>::writeNext();
template void ConnectionOf<true>::onWritten(const error_code&);
template void ConnectionOf<true>::close();
template void ConnectionOf<true>::onClosed(const error_code&);
template void ConnectionOf<true>::finish(std::optional<WebSocket::ErrorCode>, int);

}  // namespace engine::ws
