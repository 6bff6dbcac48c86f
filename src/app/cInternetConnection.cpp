/*
 * Runs the automatic update check at start. UpdateCheckDue weighs the schedule and the address,
 * TInternetConnection asks the system's network information whether the machine is online,
 * FetchVersionInfo downloads the name=value version file through the shared HTTP client under
 * tighter limits, and CompareVersionInfo turns it into a result. RunStartUpdateCheck ties these
 * steps together, asks the user through Messenger and passes the lines to the caller's show
 * function. The fetch records the day of the check in the preferences. VersionInfoLink decides
 * which link texts from that file may become addresses that open.
 */
#include "app/cInternetConnection.h"

#include "app/cGatherixPrefs.h"
#include "app/cGlobal.h"
#include "model/cData.h"
#include "platform/Messenger.h"
#include "platform/SettingsStore.h"

#include <QNetworkInformation>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <utility>

THttpClient& HttpClient()
{
    // Built on the first call; every caller shares this one client, with its limits and proxy.
    static THttpClient client;
    return client;
}

// ---------------------------------------------------------------------------------------------------
// TInternetConnection

bool TInternetConnection::Open()
{
    Opened = true;
    // Loads the platform's network information backend. Open reports success whether or not one
    // loaded, and Connected copes with having none.
    QNetworkInformation::loadDefaultBackend();
    return true;
}

bool TInternetConnection::Connected() const
{
    const QNetworkInformation* info = QNetworkInformation::instance();
    // When not opened, the answer is false. When opened but without information or reachability
    // support, the machine counts as online.
    if (!Opened || !info || !info->supports(QNetworkInformation::Feature::Reachability))
        return Opened;
    const auto reach = info->reachability();
    // Unknown also counts as online; the request's own time limit covers a wrong guess.
    return reach == QNetworkInformation::Reachability::Online
           || reach == QNetworkInformation::Reachability::Unknown;
}

void TInternetConnection::Close() { Opened = false; }

// ---------------------------------------------------------------------------------------------------
// Update check

namespace {

const QString UpdateSection = QStringLiteral("Update");
const QString LatestVersionName = QStringLiteral("LatestVersion");
// The version file is small; a captive portal's page or a stalled server must not hold the start.
constexpr int VersionInfoTimeLimit = 15000;
constexpr qint64 VersionInfoSizeLimit = 64 * 1024;

bool HasValue(const QStringList& info, const QString& name)
{
    // Kept apart from VersionInfoValue because there a line with an empty value and a line that is
    // absent both read as empty. The '=' keeps "LatestVersionX=" from matching.
    const QString prefix = name + QLatin1Char('=');
    return std::any_of(info.begin(), info.end(),
                       [&](const QString& line) { return line.startsWith(prefix); });
}

}  // namespace

QStringList ParseVersionInfo(const QByteArray& answer)
{
    // Compiled once. "\r\n" is listed first so it splits as a single break, and empty parts are
    // dropped, so blank lines vanish.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    return QString::fromUtf8(answer).split(lineBreak, Qt::SkipEmptyParts);
}

QString VersionInfoValue(const QStringList& info, const QString& name)
{
    const QString prefix = name + QLatin1Char('=');
    for (const QString& line : info)
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    return QString();
}

QString VersionInfoURL()
{
    // The setting overrides the default page under the maker's web address.
    return Prefs().Settings().ReadString(UpdateSection, QStringLiteral("VersionInfoURL"),
                                         MakerWebPage(QStringLiteral("book/versioninfo.txt")));
}

int CompareVersionInfo(const QStringList& info, const QString& version, const QString& build)
{
    if (!HasValue(info, LatestVersionName))
        return vcNoInformation;
    // A plain text comparison: "3.2" against "3.2.0" counts as a new version, and so does an older
    // one. The build is compared only when the version texts match.
    if (VersionInfoValue(info, LatestVersionName) != version)
        return vcNewVersion;
    if (VersionInfoValue(info, QStringLiteral("LatestBuild")) != build)
        return vcNewBuild;
    return vcSameVersion;
}

int FetchVersionInfo(QStringList& info, THttpClient& client)
{
    TBusyCursor busy;
    info.clear();
    // std::exchange keeps the caller's limits and sets the smaller of each limit and the version
    // file's own. Both are put back below after a success or an EHttp error. Example: a client at
    // 30000 and 1 MB runs this request at 15000 and 64 KB, while one already at 5000 keeps 5000.
    const int timeLimit = std::exchange(client.TimeLimit, std::min(client.TimeLimit, VersionInfoTimeLimit));
    const qint64 sizeLimit =
        std::exchange(client.SizeLimit, std::min(client.SizeLimit, VersionInfoSizeLimit));
    int result = vcNoInformation;
    try {
        info = ParseVersionInfo(client.Get(VersionInfoURL()));
        // An empty answer still records the check. Only a non-empty answer without LatestVersion
        // leaves the date unchanged, so the next start tries again.
        result = CompareVersionInfo(info, VersionText(), BuildText());
        // Some other page (a portal's login page, an error page sent with a good status) did not come
        // from the version file: the check is tried again at the next start.
        if (!info.isEmpty() && result == vcNoInformation)
            info.clear();
        else
            Prefs().LastUpdateCheck = DateToDayNumber(Now().date());
    } catch (const EHttp&) {
        // A failed download also leaves LastUpdateCheck unchanged and returns vcNoInformation.
        info.clear();
    }
    client.TimeLimit = timeLimit;
    client.SizeLimit = sizeLimit;
    return result;
}

bool UpdateCheckDue(double today)
{
    const qint32 days = Prefs().NrDaysBetweenUpdateChecks;
    // Example: with a 7-day interval and the last check on day 45000, day 45006 gives 6 and is not
    // due, while day 45007 is due. An interval of 0 makes the check due at every start, and -1
    // turns it off.
    return days != -1 && !IsExampleAddress(QUrl(VersionInfoURL())) && today - Prefs().LastUpdateCheck >= days;
}

QUrl VersionInfoLink(const QString& value, TVersionInfoLink kind)
{
    const QString text = value.trimmed();
    if (kind == TVersionInfoLink::Mail) {
        static const QRegularExpression plainAddress(
            QStringLiteral("^(?:mailto:)?([A-Za-z0-9._+-]+@[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?"
                           "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)+)$"),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch match = plainAddress.match(text);
        // The URL is rebuilt from the captured address alone, so a typed "mailto:" prefix is
        // replaced. Any "?" part makes the whole match fail, and the result is an empty URL.
        return match.hasMatch() ? QUrl(QStringLiteral("mailto:") + match.captured(1)) : QUrl();
    }
    // StrictMode rejects malformed text instead of repairing it. The host test also rules out
    // forms such as "http:page".
    const QUrl url(text, QUrl::StrictMode);
    const bool web = url.scheme() == u"http" || url.scheme() == u"https";
    return url.isValid() && web && !url.host().isEmpty() ? url : QUrl();
}

QString NewVersionQuestion()
{
    return QStringLiteral("A newer version of %1 is available, would you like more info about this?")
        .arg(QStringLiteral("Tomekeep"));
}

int RunStartUpdateCheck(TInternetConnection& connection, const TShowVersionInfo& show, THttpClient& client)
{
    if (!UpdateCheckDue(DateToDayNumber(Now().date())))
        return vcNoInformation;
    // Its destructor closes the connection on every return from here on, including when Open or
    // Connected fails. When the check is not due, the connection is never opened.
    struct TCloser {
        TInternetConnection& Connection;
        ~TCloser() { Connection.Close(); }
    } closer{connection};
    if (!connection.Open() || !connection.Connected())
        return vcNoInformation;
    QStringList info;
    const int result = FetchVersionInfo(info, client);
    // Only a newer version or build makes the program ask the user. show runs only on Yes, and the
    // result is returned either way.
    if ((result == vcNewVersion || result == vcNewBuild)
        && Messenger().AskYesNo(NewVersionQuestion()) == TMessageAnswer::Yes)
        show(info, result);
    return result;
}
