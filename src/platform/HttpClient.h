#pragma once
// A synchronous HTTP GET that keeps the event loop running, so that a Stop button can abort it; bounded
// in time and size, through an optional proxy.

#include <QByteArray>
#include <QList>
#include <QNetworkProxy>
#include <QPair>
#include <QString>
#include <stdexcept>

class QNetworkReply;

// A request that failed: no connection, a time-out, a stop, or an answer with a bad status.
class EHttp : public std::runtime_error {
public:
    EHttp(const QString& message, int status = 0, int retryAfter = -1);
    int Status;  // the HTTP status of the answer; 0 when there was none
    // The seconds a busy server asked to wait before asking again (Retry-After); -1 when it named none.
    int RetryAfter;
};

using THttpHeaders = QList<QPair<QByteArray, QByteArray>>;

class THttpClient {
public:
    QByteArray UserAgent = "Mozilla/3.0 (compatible)";
    QByteArray Accept = "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*";
    // A server that accepts the connection and never answers must not hold the program for good.
    int TimeLimit = 60000;                // milliseconds for the whole transfer
    qint64 SizeLimit = 20 * 1024 * 1024;  // bytes; larger answers fail
    // What Qt may hold of an answer that has not been taken yet.
    static constexpr qint64 ReadBufferSize = 1024 * 1024;

    // The proxy every request goes through; NoProxy: direct.
    void SetProxy(const QNetworkProxy& proxy) { Proxy = proxy; }
    const QNetworkProxy& GetProxy() const { return Proxy; }
    // GET with redirects followed; the event loop keeps running so that Abort can end it. Throws EHttp.
    QByteArray Get(const QString& url, const THttpHeaders& headers = {});
    // Waits `ms` with the event loop running; false when Abort ended the wait.
    bool Wait(int ms);
    // Ends the request or the wait in progress; its Get throws.
    void Abort();

private:
    class QEventLoop* Waiting = nullptr;
    QNetworkProxy Proxy{QNetworkProxy::NoProxy};
    QNetworkReply* Current = nullptr;
    bool Aborted = false;
};
