#include "engine/network/WebSocketStream.h"

namespace engine::ws {

std::shared_ptr<Connection> makePlainConnection(boost::asio::io_context& context, ConnectionSettings settings,
                                                std::shared_ptr<Mailbox> mailbox) {
    return std::make_shared<ConnectionOf<false>>(context, std::move(settings), std::move(mailbox));
}

}  // namespace engine::ws
