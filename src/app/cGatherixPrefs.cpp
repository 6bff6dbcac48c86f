/*
 * Reads and writes the program-wide preferences through the settings store and puts them into
 * force. Load and Save cover the same keys: folders first, then the switch table, the update
 * schedule, the template, the loan period, the size limit and the proxy. A folder that cannot be
 * found at load is replaced by a default for this run, and its stored value is kept so Save can
 * write it back. Prefs() returns the installed object or a default one built on first use.
 * SetPrefs installs an object and calls Publish, which hands the model options to the collection
 * model and the proxy to the shared HTTP client.
 */
#include "app/cGatherixPrefs.h"

#include "app/cBookPrefs.h"
#include "app/cGlobal.h"
#include "app/cInternetConnection.h"
#include "model/cModelOptions.h"
#include "platform/SettingsStore.h"

#include <QFileInfo>
#include <QNetworkProxy>
#include <QStandardPaths>

namespace {

const QString FoldersSection = QStringLiteral("Folders");
const QString SettingsSection = QStringLiteral("Settings");

// Pairs a stored key with a pointer to a bool member, so Load and Save go over one table and a
// switch added to Switches is both read and written under the same key.
struct TSwitch {
    const char* Name;
    bool TGatherixPrefs::*Member;
};

const TSwitch Switches[] = {
    {"ShowLookupSortNames", &TGatherixPrefs::ShowLookupSortNames},
    {"AutoIncrementIndex", &TGatherixPrefs::AutoIncrementIndex},
    {"ConfirmItemRemoval", &TGatherixPrefs::ConfirmItemRemoval},
    {"ConfirmItemCancel", &TGatherixPrefs::ConfirmItemCancel},
    {"ShowInCollectionIndicator", &TGatherixPrefs::ShowInCollectionIndicator},
    {"Lookup Hint Shown", &TGatherixPrefs::LookupHintShown},
};

// The default picture base is the default data folder plus "Images/", so it ends with "/" like the
// data folder.
QString DefaultImageBaseFolder() { return TGatherixPrefs::DefaultDataFolder() + QStringLiteral("Images/"); }

// Older settings may end folders with "\"; both count as the final separator.
QString WithSeparator(const QString& folder)
{
    // Example: "Pics" becomes "Pics/", while "Pics\" is returned as it is.
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + QLatin1Char('/');
}

// Not owned. SetPrefs sets it, and the installed object's destructor clears it, so Prefs() does
// not hand out that object after it is destroyed.
TGatherixPrefs* InstalledPrefs = nullptr;

// The program is the book program; its defaults stand in until it installs its own preferences.
TGatherixPrefs& DefaultPrefs()
{
    // Built on the first call and kept until the program exits; because it is never opened, its
    // Settings() is a scratch store.
    static TBookPrefs prefs;
    return prefs;
}

}  // namespace

TGatherixPrefs::TGatherixPrefs()
    : DataFolder(DefaultDataFolder()),
      DetailsTemplate(ProgramFolder() + QStringLiteral("Templates/details.xsl")),
      ImageBaseFolder(DefaultImageBaseFolder())
{
    // Picture dialogs first open in the picture base folder.
    LastImageFolder = ImageBaseFolder;
}

TGatherixPrefs::~TGatherixPrefs()
{
    // Only the installed object uninstalls itself, which also resets the model options and the
    // proxy; destroying any other instance leaves the installed one in place.
    if (InstalledPrefs == this)
        SetPrefs(nullptr);
}

QString TGatherixPrefs::DefaultDataFolder()
{
    const QString program = ProgramFolder();
    // The program folder is used only when it can be written to, since collections are saved
    // there.
    if (QFileInfo(program).isWritable())
        return program + QStringLiteral("Data/");
    // writableLocation returns the folder without a final separator, hence the leading "/".
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Data/");
}

QString TGatherixPrefs::ReadFolder(const QString& section, const QString& ident, const QString& fallback,
                                   TMissingFolder& missing)
{
    // An empty stored value counts as not set and takes the fallback.
    const QString stored = Settings().ReadString(section, ident, QString());
    const QString folder = stored.isEmpty() ? fallback : WithSeparator(stored);
    // Cleared first, so a folder that is found this time drops any record left by an earlier Load.
    missing = {};
    if (QFileInfo(folder).isDir())
        return folder;
    // Example: a stored "Pics" that is not a directory now gives missing = {"Pics/", fallback},
    // and this run uses the fallback. When nothing was stored and the fallback is missing too,
    // both fields hold the fallback.
    missing = {folder, fallback};
    return fallback;
}

QString TGatherixPrefs::FolderToWrite(const QString& folder, const TMissingFolder& missing)
{
    // Writes the stored value back only while the folder still equals the fallback that replaced
    // it. Once another folder has been chosen, that folder is written. With no record (Stored
    // empty), the folder is written as it is.
    return !missing.Stored.isEmpty() && folder == missing.Fallback ? missing.Stored : folder;
}

void TGatherixPrefs::Load()
{
    TPrefs::Load();
    TSettingsStore& settings = Settings();
    DataFolder = ReadFolder(FoldersSection, QStringLiteral("Data"), DefaultDataFolder(), MissingDataFolder);
    // Each switch's current value, the constructor's default, is used when its key is absent.
    for (const TSwitch& s : Switches)
        this->*s.Member = settings.ReadBool(SettingsSection, QLatin1String(s.Name), this->*s.Member);
    ImageBaseFolder = ReadFolder(SettingsSection, QStringLiteral("ImageBaseFolder"), DefaultImageBaseFolder(),
                                 MissingImageBaseFolder);
    // The last picture folder is not stored, so after each load picture dialogs start in the base
    // folder.
    LastImageFolder = ImageBaseFolder;
    Proxy.Load(settings);
    LastUpdateCheck = settings.ReadDate(SettingsSection, QStringLiteral("LastUpdateCheck"), LastUpdateCheck);
    // -1 never, 0 at every start, else days: at most ten years.
    NrDaysBetweenUpdateChecks = settings.ReadInteger(
        SettingsSection, QStringLiteral("NrDaysBetweenUpdateChecks"), NrDaysBetweenUpdateChecks, -1, 3650);
    DetailsTemplate = settings.ReadString(QStringLiteral("XSL"),
                                          QStringLiteral("Current XSL Details Template"), DetailsTemplate);
    // The loan settings offer 0 to 100 days.
    DefaultLoanPeriod = settings.ReadInteger(SettingsSection, QStringLiteral("Default Loan Period"),
                                             DefaultLoanPeriod, 0, 100);
    // From 1 MB to 1 TB.
    MaxCollectionSize = settings.ReadInteger(SettingsSection, QStringLiteral("MaxCollectionSize"),
                                             MaxCollectionSize, 1, 1 << 20);
    // The affiliate values are only read; Save does not write this section.
    AffiliateUrl =
        settings.ReadString(QStringLiteral("Affiliates"), QStringLiteral("AffiliateUrl"), AffiliateUrl);
    AffiliateName =
        settings.ReadString(QStringLiteral("Affiliates"), QStringLiteral("AffiliateName"), AffiliateName);
}

void TGatherixPrefs::Save()
{
    TSettingsStore& settings = Settings();
    // Both folders pass through FolderToWrite, so a stored folder that could not be reached is not
    // replaced by this run's fallback.
    settings.WriteString(FoldersSection, QStringLiteral("Data"),
                         FolderToWrite(DataFolder, MissingDataFolder));
    TPrefs::Save();
    settings.WriteString(QStringLiteral("Databases"), QStringLiteral("CurrentDatabase"), CurrentDatabase);
    settings.WriteString(SettingsSection, QStringLiteral("ImageBaseFolder"),
                         FolderToWrite(ImageBaseFolder, MissingImageBaseFolder));
    for (const TSwitch& s : Switches)
        settings.WriteBool(SettingsSection, QLatin1String(s.Name), this->*s.Member);
    // The running version is recorded on every save.
    settings.WriteString(QStringLiteral("Version info"), QStringLiteral("Version"), VersionText());
    settings.WriteDate(SettingsSection, QStringLiteral("LastUpdateCheck"), LastUpdateCheck);
    settings.WriteInteger(SettingsSection, QStringLiteral("NrDaysBetweenUpdateChecks"),
                          NrDaysBetweenUpdateChecks);
    settings.WriteString(QStringLiteral("XSL"), QStringLiteral("Current XSL Details Template"),
                         DetailsTemplate);
    settings.WriteInteger(SettingsSection, QStringLiteral("Default Loan Period"), DefaultLoanPeriod);
    settings.WriteInteger(SettingsSection, QStringLiteral("MaxCollectionSize"), MaxCollectionSize);
    Proxy.Save(settings);
}

// Falls back to the default object whenever nothing is installed, including after the installed
// object is destroyed.
TGatherixPrefs& Prefs() { return InstalledPrefs ? *InstalledPrefs : DefaultPrefs(); }

void SetPrefs(TGatherixPrefs* prefs)
{
    InstalledPrefs = prefs;
    if (prefs) {
        // Publish puts the new object's options and proxy into force at once.
        prefs->Publish();
    } else {
        // Withdrawing restores the default model options and direct connections without a proxy.
        SetModelOptions(TModelOptions());
        HttpClient().SetProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    }
}

void TGatherixPrefs::Publish() const
{
    // The cast to qint64 comes before the shift because the maximum of 1048576 MB shifted by 20
    // gives 2^40, which does not fit in 32 bits. Example: the default 1024 MB becomes 1073741824
    // bytes.
    SetModelOptions({AutoIncrementIndex, ShowLookupSortNames, ShowInCollectionIndicator, ImageBaseFolder,
                     qint64(MaxCollectionSize) << 20});
    // Starts from no proxy, which Proxy.ApplyTo then changes as the settings say.
    QNetworkProxy proxy(QNetworkProxy::NoProxy);
    Proxy.ApplyTo(proxy);
    HttpClient().SetProxy(proxy);
}
