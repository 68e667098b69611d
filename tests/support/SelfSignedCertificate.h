// A throw-away TLS identity for loopback servers in tests (ours and the Node.js peers).
#pragma once

#include <string>

namespace testsupport {

struct SelfSignedCertificate {
    std::string certificatePem;
    std::string keyPem;
};

// A P-256 key and a certificate for `host` that signs itself, valid from an hour ago for a day.
// Throws std::runtime_error when OpenSSL cannot make one.
SelfSignedCertificate makeSelfSignedCertificate(const std::string& host);

}  // namespace testsupport
