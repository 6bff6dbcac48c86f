/*
 * Builds the texts the whole program shares: version and build strings from the build's version
 * macros, the product and window title, English plurals and counts, the maker's web and mail
 * addresses, and the test whether a URL lies on a name reserved for examples. It also holds the
 * process-wide file-dialog hook. FileDialogs() returns the installed dialogs, or else a built-in
 * queue that cancels every request.
 */
#include "app/cGlobal.h"

#include "Version.h"
#include <QUrl>

namespace {

// Set once from the product title at start; SetApplicationTitle replaces it.
QString CurrentTitle = ProductTitle();

}  // namespace

TVersionTexts FormatVersion(int major, int minor, int release, int build)
{
    // Example: 3, 2, 0, 417 gives "3.2" and "417"; 3, 2, 1, 417 gives "3.2.1" and "417".
    const QString version = release != 0 ? QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(release)
                                         : QStringLiteral("%1.%2").arg(major).arg(minor);
    return {version, QString::number(build)};
}

QString VersionText()
{
    return FormatVersion(TOMEKEEP_VERSION_MAJOR, TOMEKEEP_VERSION_MINOR, TOMEKEEP_VERSION_PATCH,
                         TOMEKEEP_VERSION_BUILD)
        .Version;
}

QString BuildText()
{
    return FormatVersion(TOMEKEEP_VERSION_MAJOR, TOMEKEEP_VERSION_MINOR, TOMEKEEP_VERSION_PATCH,
                         TOMEKEEP_VERSION_BUILD)
        .Build;
}

QString VersionText(const QString& suffix) { return QStringLiteral("%1 %2").arg(VersionText(), suffix); }

QString ProductTitle() { return QStringLiteral("Quorvane Tomekeep"); }

QString ApplicationTitle() { return CurrentTitle; }

void SetApplicationTitle(const QString& title) { CurrentTitle = title; }

QString PluralOf(const QString& word)
{
    // Examples: "class" becomes "classes", "category" becomes "categories" and "book" becomes
    // "books".
    if (word.endsWith(QLatin1Char('s')) || word.endsWith(QLatin1String("ch")))
        return word + QStringLiteral("es");
    if (word.endsWith(QLatin1Char('y')))
        return word.chopped(1) + QStringLiteral("ies");
    return word + QLatin1Char('s');
}

QString CountOf(int count, const QString& word)
{
    // Only exactly 1 keeps the singular: "0 books", "1 book", "2 books".
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? word : PluralOf(word));
}

QString TQueuedFileDialogs::Next(const QString& title)
{
    // The title is recorded even when the queue is empty, so a test sees every request; the empty
    // answer means cancelled.
    Titles << title;
    return Answers.isEmpty() ? QString() : Answers.takeFirst();
}

QString TQueuedFileDialogs::OpenFile(const QString& title, const QString&, const QString&)
{
    return Next(title);
}

QString TQueuedFileDialogs::SaveFile(const QString& title, const QString&, const QString&, const QString&)
{
    return Next(title);
}

QString TQueuedFileDialogs::SelectFolder(const QString& title, const QString&) { return Next(title); }

namespace {

// With no queued answers it cancels every request, and it serves as the default.
TQueuedFileDialogs CancellingDialogs;
TFileDialogs* CurrentDialogs = &CancellingDialogs;

}  // namespace

TFileDialogs& FileDialogs() { return *CurrentDialogs; }

// nullptr puts the cancelling default back.
void SetFileDialogs(TFileDialogs* dialogs) { CurrentDialogs = dialogs ? dialogs : &CancellingDialogs; }

QString ProductWebAddress() { return QStringLiteral("https://www.quorvane.example/"); }

QString ProductMailAddress() { return QStringLiteral("support@quorvane.example"); }

QString MakerWebPage(const QString& pathAndQuery) { return ProductWebAddress() + pathAndQuery; }

bool IsExampleAddress(const QUrl& url)
{
    // Lower-cased, so case does not matter. A match is either the name itself or a subdomain of
    // it. The "." placed before the name keeps "myexample.com" from matching "example.com".
    const QString host = url.host().toLower();
    for (const char* reserved : {"example", "invalid", "test"})
        if (host == QLatin1String(reserved) || host.endsWith(QLatin1Char('.') + QLatin1String(reserved)))
            return true;
    for (const char* domain : {"example.com", "example.net", "example.org"})
        if (host == QLatin1String(domain) || host.endsWith(QLatin1Char('.') + QLatin1String(domain)))
            return true;
    return false;
}
