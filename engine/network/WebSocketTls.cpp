/*
 * Builds the opening steps over TLS together with their certificate and host helpers. One PEM
 * reader serves two uses: start() fills the context's trust store with it before creating the
 * stream, and countCertificates runs it without a store.
 */
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "engine/network/WebSocketStreamOpening.h"

namespace engine::ws {
namespace {

// Adds every certificate of the PEM text to the store (or only counts them without a store).
int addCertificates(X509_STORE* store, const std::string& pem) {
    // The BIO reads the string's own memory without copying it, so the text must outlive it.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())),
                                                  &BIO_free);
    if (!bio) return 0;
    int found = 0;
    // Each call takes the next certificate, so a text with two gives 2 and one with none gives 0.
    // The first that cannot be parsed ends the loop.
    while (X509* certificate = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
        if (!store || X509_STORE_add_cert(store, certificate) == 1) ++found;
        // The store holds its own reference, so this one is released whether or not the
        // certificate was added.
        X509_free(certificate);
    }
    // OpenSSL's error queue belongs to the thread, and a leftover entry could be taken for the
    // failure of a later TLS call.
    ERR_clear_error();  // the loop ends on a "no start line" error
    return found;
}

}  // namespace

bool isIpLiteral(const std::string& host) {
    error_code ec;
    asio::ip::make_address(host, ec);
    return !ec;
}

void loadTrustedCertificates(asio::ssl::context& tls, const std::string& pem) {
    addCertificates(SSL_CTX_get_cert_store(tls.native_handle()), pem);
}

int countCertificates(const std::string& pem) {
    return addCertificates(nullptr, pem);
}

template void ConnectionOf<true>::start();
template void ConnectionOf<true>::onResolved(const error_code&, const Resolver::results_type&);
template void ConnectionOf<true>::onConnected(const error_code&);
template void ConnectionOf<true>::onTlsHandshake(const error_code&);
template void ConnectionOf<true>::upgrade();
template void ConnectionOf<true>::onUpgraded(const error_code&);

std::shared_ptr<Connection> makeTlsConnection(boost::asio::io_context& context, ConnectionSettings settings,
                                              std::shared_ptr<Mailbox> mailbox) {
    return std::make_shared<ConnectionOf<true>>(context, std::move(settings), std::move(mailbox));
}

}  // namespace engine::ws
