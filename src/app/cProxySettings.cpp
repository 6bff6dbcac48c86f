/*
 * Keeps the proxy the user entered. Load and Save move its four strings to and from the settings
 * store's "Proxy" section, and ApplyTo copies them onto a QNetworkProxy. TestProxyConnection
 * checks that the server accepts a connection. EffectivePort turns the typed port text into the
 * number that both ApplyTo and the test use.
 */
#include "app/cProxySettings.h"

#include "platform/SettingsStore.h"

#include <QNetworkProxy>
#include <QTcpSocket>

namespace {

const QString Section = QStringLiteral("Proxy");
const QString DefaultPort = QStringLiteral("8080");

}  // namespace

void TProxySettings::Load(const TSettingsStore& settings)
{
    Server = settings.ReadString(Section, QStringLiteral("Server"), QString());
    // Without a server the stored port means nothing; the dialog offers the default.
    Port = DefaultPort;
    if (Server.isEmpty())
        return;
    // The port is read only here, behind a stored server.
    Port = settings.ReadString(Section, QStringLiteral("Port"), DefaultPort);
    UserID = settings.ReadString(Section, QStringLiteral("UserID"), QString());
    Password = settings.ReadString(Section, QStringLiteral("Password"), QString());
}

void TProxySettings::Save(TSettingsStore& settings) const
{
    settings.WriteString(Section, QStringLiteral("Server"), Server);
    settings.WriteString(Section, QStringLiteral("Port"), Port);
    settings.WriteString(Section, QStringLiteral("UserID"), UserID);
    settings.WriteString(Section, QStringLiteral("Password"), Password);
}

void TProxySettings::ApplyTo(QNetworkProxy& proxy) const
{
    if (Server.isEmpty())
        return;
    // A proxy without a type would be ignored; a SOCKS5 proxy chosen by the caller stays one.
    if (proxy.type() == QNetworkProxy::DefaultProxy || proxy.type() == QNetworkProxy::NoProxy)
        proxy.setType(QNetworkProxy::HttpProxy);
    proxy.setHostName(Server);
    proxy.setPort(EffectivePort());
    proxy.setUser(UserID);
    proxy.setPassword(Password);
}

quint16 TProxySettings::EffectivePort() const
{
    bool ok = false;
    // " 3128 " gives 3128, while "abc", "0" or "70000" (which does not fit 16 bits) give 8080.
    const quint16 port = Port.trimmed().toUShort(&ok);
    return ok && port != 0 ? port : DefaultPort.toUShort();
}

QString TestProxyConnection(const TProxySettings& proxy, int timeLimit)
{
    if (proxy.Server.trimmed().isEmpty())
        return QStringLiteral("No proxy server is set: requests go out directly.");
    const QString where = QStringLiteral("%1:%2").arg(proxy.Server.trimmed()).arg(proxy.EffectivePort());
    QTcpSocket socket;
    // The test connects straight to the proxy server, not through any application-wide proxy.
    socket.setProxy(QNetworkProxy::NoProxy);
    socket.connectToHost(proxy.Server.trimmed(), proxy.EffectivePort());
    // Blocks the calling thread for up to timeLimit milliseconds.
    if (socket.waitForConnected(timeLimit))
        return QStringLiteral("The proxy server %1 answers.").arg(where);
    return QStringLiteral("The proxy server %1 cannot be reached: %2").arg(where, socket.errorString());
}
