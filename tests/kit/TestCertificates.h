#pragma once

#include <string>

namespace hn::testkit {

// A certificate authority made in process for this test run, and a server certificate it signed
// for "127.0.0.1" and "localhost" (subjectAltName IP:127.0.0.1, DNS:localhost). Clients verify
// the server against the authority with verification on, as in production.
//
// One set is made per process and shared by every HttpsServer, so a client that trusts one
// server's CA file also trusts the failover server and a redirect target on another port.
struct TestCertificates {
    std::string caCertificatePem;
    std::string serverCertificatePem;
    std::string serverPrivateKeyPem;

    static const TestCertificates& shared();
    // A new authority and server certificate, for tests that need one nobody else trusts.
    static TestCertificates make();
};

} // namespace hn::testkit
