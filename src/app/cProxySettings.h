#pragma once
// The proxy every web request goes through, as the user entered it (section "Proxy").

#include <QString>

class QNetworkProxy;
class TSettingsStore;

class TProxySettings {
public:
    QString Server;
    QString Port = QStringLiteral("8080");
    QString UserID;
    QString Password;  // kept in clear text, as typed

    // Reads the port and the credentials only when a server is set.
    void Load(const TSettingsStore& settings);
    void Save(TSettingsStore& settings) const;
    // Points `proxy` at the server when one is set; otherwise leaves it alone.
    void ApplyTo(QNetworkProxy& proxy) const;
    // The port requests use: the one entered, or 8080 when that is no port number.
    quint16 EffectivePort() const;
};

// Tries to reach the proxy server of `proxy` within `timeLimit` milliseconds and says, in the user's
// words, what came of it; without a server, that requests go out directly.
QString TestProxyConnection(const TProxySettings& proxy, int timeLimit = 5000);
