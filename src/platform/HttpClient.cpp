#include "platform/HttpClient.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <utility>

EHttp::EHttp(const QString& message, int status, int retryAfter)
    : std::runtime_error(message.toStdString()), Status(status), RetryAfter(retryAfter)
{}

namespace {

constexpr int MaxRedirects = 10;

QNetworkRequest MakeRequest(const QUrl& url, const THttpClient& client, const THttpHeaders& headers)
{
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", client.UserAgent);
    request.setRawHeader("Accept", client.Accept);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(MaxRedirects);
    return request;
}

// "404 Not Found" for an answer with a bad status; empty for a good one.
QString StatusError(QNetworkReply& reply)
{
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 400)
        return QString();
    const QString reason = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    return QStringLiteral("%1 %2").arg(status).arg(reason).trimmed();
}

// Qt gives no reason when it cannot decompress an answer: its data is damaged, or it unpacks to far more
// than was sent (Qt's own guard against answers made to fill the memory).
QString NetworkError(const QNetworkReply& reply)
{
    const QString error = reply.errorString().trimmed();
    if (error.startsWith(QLatin1String("Decompression failed")) && error.endsWith(QLatin1Char(':')))
        return error
               + QStringLiteral(" the compressed answer is damaged or unpacks to far more than was sent");
    return error;
}

}  // namespace

QByteArray THttpClient::Get(const QString& url, const THttpHeaders& headers)
{
    const QUrl address = QUrl::fromEncoded(url.toUtf8(), QUrl::StrictMode);
    if (!address.isValid() || (address.scheme() != u"http" && address.scheme() != u"https"))
        throw EHttp(QStringLiteral("Invalid address: %1").arg(url));
    QNetworkAccessManager manager;
    manager.setProxy(Proxy);
    QNetworkReply* reply = manager.get(MakeRequest(address, *this, headers));
    // Without a bound Qt reads ahead of what is taken from the reply, past any size check made here.
    reply->setReadBufferSize(ReadBufferSize);
    Current = reply;
    Aborted = false;
    QByteArray body;
    QString failure;
    // Takes what has arrived, never more than one byte past the limit; the request ends there.
    const auto take = [&] {
        if (reply->isOpen() && failure.isEmpty())
            body += reply->read(SizeLimit + 1 - body.size());
        if (body.size() > SizeLimit && failure.isEmpty()) {
            failure = QStringLiteral("The answer is too large");
            reply->abort();
        }
    };
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, reply, [&] {
        failure = QStringLiteral("The server did not answer in time");
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, take);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(TimeLimit);
    if (!reply->isFinished())
        loop.exec();
    take();
    Current = nullptr;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString statusError = StatusError(*reply);
    const bool failed = reply->error() != QNetworkReply::NoError;
    const QString networkError = NetworkError(*reply);
    bool delayGiven = false;
    const int delay = reply->rawHeader("Retry-After").trimmed().toInt(&delayGiven);
    delete reply;
    if (Aborted)
        throw EHttp(QStringLiteral("Stopped"));
    if (!failure.isEmpty())
        throw EHttp(failure);
    if (!statusError.isEmpty())
        throw EHttp(statusError, status, delayGiven && delay >= 0 ? delay : -1);
    if (failed)
        throw EHttp(networkError);
    return body;
}

bool THttpClient::Wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    Aborted = false;
    Waiting = &loop;
    loop.exec();
    Waiting = nullptr;
    return !std::exchange(Aborted, false);
}

void THttpClient::Abort()
{
    if (Waiting) {
        Aborted = true;
        Waiting->quit();
        return;
    }
    if (!Current)
        return;
    Aborted = true;
    Current->abort();
}
