/*
 * Builds the resolve, connect and upgrade steps for a bare TCP socket and makes such connections
 * as shared Connection pointers. A connection stays idle until its start() is called.
 */
#include "engine/network/WebSocketStreamOpening.h"

namespace engine::ws {

template void ConnectionOf<false>::start();
template void ConnectionOf<false>::onResolved(const error_code&, const Resolver::results_type&);
template void ConnectionOf<false>::onConnected(const error_code&);
template void ConnectionOf<false>::onTlsHandshake(const error_code&);
template void ConnectionOf<false>::upgrade();
template void ConnectionOf<false>::onUpgraded(const error_code&);

// The context is kept by reference, so it must outlive the connection.
std::shared_ptr<Connection> makePlainConnection(boost::asio::io_context& context, ConnectionSettings settings,
                                                std::shared_ptr<Mailbox> mailbox) {
    return std::make_shared<ConnectionOf<false>>(context, std::move(settings), std::move(mailbox));
}

}  // namespace engine::ws
