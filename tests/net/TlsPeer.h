// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>

#include <unistd.h>

/// Key and self-signed certificate of "Test peer" at 127.0.0.1, valid until 2120.
constexpr char peerIdentity[] = R"(-----BEGIN EC PRIVATE KEY-----
MHcCAQEEIBpgEv3n1xsY8kmAT5CwsAzwM22kzbq79+ni2ck8Zw0DoAoGCCqGSM49
AwEHoUQDQgAEawBRo+EGD8UVITDqTLFEzsi0NFcUeCw918zCUbdgmC5uXlSC6XrV
u3+GcFmVXsYj2gS+yy6fVSaSRhQN+3CW+A==
-----END EC PRIVATE KEY-----
-----BEGIN CERTIFICATE-----
MIIBUDCB9qADAgECAhQk1TtfJvEqmZ1PIIKfXGIkcTdCSjAKBggqhkjOPQQDAjAU
MRIwEAYDVQQDDAlUZXN0IHBlZXIwIBcNMjAwMTAxMDAwMDAwWhgPMjEyMDAxMDEw
MDAwMDBaMBQxEjAQBgNVBAMMCVRlc3QgcGVlcjBZMBMGByqGSM49AgEGCCqGSM49
AwEHA0IABGsAUaPhBg/FFSEw6kyxRM7ItDRXFHgsPdfMwlG3YJgubl5Ugul61bt/
hnBZlV7GI9oEvssun1UmkkYUDftwlvijJDAiMA8GA1UdEwEB/wQFMAMBAf8wDwYD
VR0RBAgwBocEfwAAATAKBggqhkjOPQQDAgNJADBGAiEAsVnZExQf5peX0jJ3sJB0
KNrAtbmeREU8AHk1j1lop/ICIQC8T1M9ZroaJKSRObAqBlNJNLtf2En7UdeHwx5j
LLoSkA==
-----END CERTIFICATE-----
)";

/// Answers a request without a body over TLS, with a certificate that is not trusted before trustTlsPeers().
/// Runs in the thread that makes it.
class TlsPeer : public QTcpServer
{
public:
    enum class End
    {
        Cut, ///< the connection ends without close_notify
        Announced ///< close_notify, and the connection stays open
    };

    explicit TlsPeer(const QByteArray& reply = QByteArray(), End end = End::Cut)
        : answer(reply)
        , ending(end)
    {
        listen(QHostAddress::LocalHost);
    }
    ~TlsPeer() override { ::close(kept); }

    QString address() const { return QStringLiteral("https://127.0.0.1:%1").arg(serverPort()); }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        if (ending == End::Announced)
            kept = ::dup(int(descriptor));
        auto* socket = new QSslSocket(this);
        // Whoever offers it gets what no HTTP/2 begins with.
        QSslConfiguration configuration = socket->sslConfiguration();
        configuration.setAllowedNextProtocols({QByteArrayLiteral("h2")});
        socket->setSslConfiguration(configuration);
        socket->setSocketDescriptor(descriptor);
        socket->setPrivateKey(QSslKey(peerIdentity, QSsl::Ec));
        socket->setLocalCertificate(QSslCertificate(peerIdentity));
        connect(socket, &QSslSocket::readyRead, this, [this, socket] {
            if (!socket->peek(socket->bytesAvailable()).endsWith("\r\n\r\n"))
                return;
            socket->readAll();
            socket->write(answer);
            socket->flush();
            ending == End::Cut ? socket->abort() : socket->disconnectFromHost();
        });
        socket->startServerEncryption();
    }

private:
    QByteArray answer;
    End ending;
    int kept = -1;
};

inline void trustTlsPeers()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setCaCertificates({QSslCertificate(peerIdentity)});
    QSslConfiguration::setDefaultConfiguration(configuration);
}
