/*
 * Shows the outcome of a version check: the user's version and build next to the latest ones, web
 * and mail links, a status line and an HTML description. When the constructor gets info and a
 * result other than vcNoInformation, it shows them at once under the title Update Information and
 * hides Check Now. Otherwise it opens empty as Check for Update, and Check Now fetches the
 * information and fills the dialog through ShowResult. Qt never opens a link on its own: every
 * click goes through OpenLink. The Checking flag is shared by CheckNow and reject, so that closing
 * during a fetch aborts the HTTP request.
 */
#include "app/fVersionCheck.h"

#include "app/cGlobal.h"
#include "app/cInternetConnection.h"
#include "app/fFormPlacement.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// The description comes from the network: it is shown as it is, without fetching anything it refers
// to, neither from the web nor from this machine's files.
class TSealedDocument : public QTextDocument {
public:
    // Both ways a QTextDocument can fetch a resource give back an empty value, so images or style
    // sheets named in the description are never loaded.
    explicit TSealedDocument(QObject* parent) : QTextDocument(parent)
    {
        setResourceProvider([](const QUrl&) { return QVariant(); });
    }

protected:
    QVariant loadResource(int, const QUrl&) override { return QVariant(); }
};

void OpenLink(const QString& link, TVersionInfoLink kind)
{
    // Only a link that VersionInfoLink accepts for this kind gives a non-empty URL. Any other link
    // is ignored when clicked.
    const QUrl url = VersionInfoLink(link, kind);
    if (!url.isEmpty())
        QDesktopServices::openUrl(url);
}

QLabel* ValueLabel(const char* name)
{
    auto* label = new QLabel;
    label->setObjectName(QLatin1String(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QLabel* LinkLabel(const char* name, TVersionInfoLink kind)
{
    auto* label = new QLabel;
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::RichText);
    // With external links off, a click only emits linkActivated, which goes through OpenLink.
    label->setOpenExternalLinks(false);
    label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    QObject::connect(label, &QLabel::linkActivated, label,
                     [kind](const QString& link) { OpenLink(link, kind); });
    return label;
}

// Shows `value`; as a link only when it is an address the label may open.
void SetLink(QLabel* label, const QString& value, TVersionInfoLink kind)
{
    // The value is HTML-escaped both in the href and in the visible text, so a value containing <
    // or " cannot break out of the anchor. A value that is not accepted as a link is shown as
    // plain escaped text.
    const QUrl url = VersionInfoLink(value, kind);
    if (url.isEmpty())
        label->setText(value.toHtmlEscaped());
    else
        label->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                           .arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped(), value.toHtmlEscaped()));
}

QString VersionAndBuild(const QString& version, const QString& build)
{
    // For example, "2.1" and "37" give "2.1 build 37".
    return QStringLiteral("%1 build %2").arg(version, build);
}

}  // namespace

TfmVersionCheck::TfmVersionCheck(QWidget* owner, const QStringList* info, int result) : QDialog(owner)
{
    setObjectName(QStringLiteral("fmVersionCheck"));
    setModal(true);

    lbYourVersion = ValueLabel("lbYourVersion");
    lbLatestVersion = ValueLabel("lbLatestVersion");
    lbDownload = LinkLabel("lbDownload", TVersionInfoLink::Web);
    lbInfo = LinkLabel("lbInfo", TVersionInfoLink::Web);
    lbWhatsNew = LinkLabel("lbWhatsNew", TVersionInfoLink::Web);
    lbSupportEmail = LinkLabel("lbSupportEmail", TVersionInfoLink::Mail);
    lbStatus = ValueLabel("lbStatus");
    lbStatus->setWordWrap(true);

    htDescription = new QTextBrowser;
    htDescription->setObjectName(QStringLiteral("htDescription"));
    // The browser is the document's parent, so it owns it and frees it.
    htDescription->setDocument(new TSealedDocument(htDescription));
    // The browser neither follows nor opens links itself; anchorClicked hands each one to OpenLink
    // as text, so it passes the same check as the label links.
    htDescription->setOpenLinks(false);
    htDescription->setOpenExternalLinks(false);
    connect(htDescription, &QTextBrowser::anchorClicked, this,
            [](const QUrl& url) { OpenLink(url.toString(QUrl::FullyEncoded), TVersionInfoLink::Web); });

    auto* values = new QGridLayout;
    const QList<QPair<QString, QLabel*>> rows{{QStringLiteral("Your version:"), lbYourVersion},
                                              {QStringLiteral("Latest version:"), lbLatestVersion},
                                              {QStringLiteral("Download link:"), lbDownload},
                                              {QStringLiteral("More information:"), lbInfo},
                                              {QStringLiteral("Detailed What's New:"), lbWhatsNew},
                                              {QStringLiteral("Support Email:"), lbSupportEmail}};
    for (int row = 0; row < rows.size(); ++row) {
        values->addWidget(new QLabel(rows[row].first), row, 0);
        values->addWidget(rows[row].second, row, 1);
    }
    values->setColumnStretch(1, 1);

    btCheckNow = new QPushButton(QStringLiteral("&Check Now"));
    btCheckNow->setObjectName(QStringLiteral("btCheckNow"));
    btClose = new QPushButton(QStringLiteral("Close"));
    btClose->setObjectName(QStringLiteral("btClose"));
    btClose->setDefault(true);
    connect(btCheckNow, &QPushButton::clicked, this, &TfmVersionCheck::CheckNow);
    connect(btClose, &QPushButton::clicked, this, &TfmVersionCheck::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btCheckNow);
    buttons->addStretch();
    buttons->addWidget(btClose);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(values);
    layout->addWidget(lbStatus);
    layout->addWidget(new QLabel(QStringLiteral("Update description:")));
    layout->addWidget(htDescription, 1);
    layout->addLayout(buttons);
    resize(520, 400);

    // A null info or vcNoInformation means nothing is known yet, so the dialog opens in check mode
    // with Check Now shown.
    if (info && result != vcNoInformation) {
        setWindowTitle(QStringLiteral("Update Information"));
        btCheckNow->hide();
        ShowResult(*info, result);
    } else {
        setWindowTitle(QStringLiteral("Check for Update"));
    }
}

void TfmVersionCheck::ShowResult(const QStringList& info, int result)
{
    // The four texts are picked by indexing directly with result, so they must stay in the order
    // of the codes from vcNoInformation to vcNewBuild. A code outside that range is shown as no
    // information.
    static const QStringList statusTexts{
        QStringLiteral("The version information could not be retrieved."),
        QStringLiteral("You have the most recent version and build"),
        QStringLiteral("A newer version is available"),
        QStringLiteral("You have the most recent version, but a newer build is available.")};
    if (result < vcNoInformation || result > vcNewBuild)
        result = vcNoInformation;
    lbStatus->setText(statusTexts[result]);
    // On no information only the status changes, and the other fields keep whatever they showed
    // before.
    if (result == vcNoInformation)
        return;
    lbYourVersion->setText(VersionAndBuild(VersionText(), BuildText()));
    lbLatestVersion->setText(VersionAndBuild(VersionInfoValue(info, QStringLiteral("LatestVersion")),
                                             VersionInfoValue(info, QStringLiteral("LatestBuild"))));
    SetLink(lbDownload, VersionInfoValue(info, QStringLiteral("DownloadURL")), TVersionInfoLink::Web);
    SetLink(lbInfo, VersionInfoValue(info, QStringLiteral("InfoURL")), TVersionInfoLink::Web);
    SetLink(lbWhatsNew, VersionInfoValue(info, QStringLiteral("WhatsNewURL")), TVersionInfoLink::Web);
    SetLink(lbSupportEmail, VersionInfoValue(info, QStringLiteral("SupportEmail")), TVersionInfoLink::Mail);
    // A new version shows the upgrade description. The other results reaching here (latest
    // version, newer build) show the build description.
    htDescription->setHtml(VersionInfoValue(info, result == vcNewVersion
                                                      ? QStringLiteral("UpgradeDescription")
                                                      : QStringLiteral("BuildDescription")));
}

void TfmVersionCheck::CheckNow()
{
    // Checking tells reject that a fetch is running. The button is disabled so that no second
    // check can start while the first one is still waiting.
    Checking = true;
    btCheckNow->setEnabled(false);
    QStringList info;
    const int result = FetchVersionInfo(info);
    // Turned back on before ShowResult, so a failed check can be retried.
    btCheckNow->setEnabled(true);
    Checking = false;
    ShowResult(info, result);
}

void TfmVersionCheck::reject()
{
    // Closing while the check waits for the server ends the request rather than the wait.
    if (Checking)
        HttpClient().Abort();
    // The Close button and Escape both come here.
    QDialog::reject();
}

void ShowVersionCheck(QWidget* owner, const QStringList* info, int result)
{
    TfmVersionCheck form(owner, info, result);
    CenterOver(&form, owner);
    ExecModal(form);
}

void CheckForUpdateOnStart(QWidget* owner)
{
    // The connection only exists for this call, and the dialog appears only if RunStartUpdateCheck
    // calls the callback with a result.
    TInternetConnection connection;
    RunStartUpdateCheck(
        connection, [owner](const QStringList& info, int result) { ShowVersionCheck(owner, &info, result); });
}
