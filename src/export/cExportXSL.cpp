#include "export/cExportXSL.h"

#include "app/cPrefs.h"
#include "model/cData.h"
#include "model/cModelOptions.h"
#include "model/cXmlDocument.h"
#include "platform/AtomicFile.h"
#include "platform/Messenger.h"
#include "platform/SettingsStore.h"
#include "views/cDetails.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QStandardPaths>

namespace {

const QString Section = QStringLiteral("fmExportXSL");

// The extension of a cover file, with its dot; names made on Windows use "\" between folders.
QString ExtensionOf(const QString& cover)
{
    const QString name =
        QString(cover).replace(QLatin1Char('\\'), QLatin1Char('/')).section(QLatin1Char('/'), -1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

bool HasFileName(const QString& cover)
{
    return !QString(cover)
                .replace(QLatin1Char('\\'), QLatin1Char('/'))
                .section(QLatin1Char('/'), -1)
                .isEmpty();
}

bool MakeFolder(const QString& folder) { return QDir(folder).exists() || QDir().mkdir(folder); }

}  // namespace

QString TExportProcess::DetailsPage(const QString& folder, int id)
{
    return QStringLiteral("%1/%2.html").arg(folder).arg(id);
}

QString TExportProcess::ThumbnailFile(const QString& folder, int id)
{
    return QStringLiteral("%1/images/%2t.jpg").arg(folder).arg(id);
}

QString TExportProcess::CoverCopy(const QString& folder, int id, char kind, const QString& cover)
{
    return QStringLiteral("%1/images/%2%3%4")
        .arg(folder)
        .arg(id)
        .arg(QLatin1Char(kind))
        .arg(ExtensionOf(cover));
}

bool TExportProcess::ExportPages(TRootItem& root, TDataRefList& items, const TXslExportOptions& options)
{
    PagesWritten = 0;
    PicturesFailed = 0;
    SetCaption(QStringLiteral("Export to HTML"));
    SetMessage(QStringLiteral("Generating HTML pages..."));
    Max = items.Count();
    Start();
    auto fail = [this](const QString& text) {
        Finish();
        Messenger().ShowError(text);
        return false;
    };
    const auto loadTemplate = [](const QString& path) {
        return path.isEmpty() ? nullptr : TXslTemplate::Load(path);
    };
    const int local = options.AbsoluteLinks ? 1 : 0;

    if (!MakeFolder(options.Folder))
        return fail(QStringLiteral("Could not create the folder \"%1\".").arg(options.Folder));
    if (options.IndexTemplate.isEmpty())
        return fail(QStringLiteral("No index template has been chosen."));
    const std::unique_ptr<TXslTemplate> index = loadTemplate(options.IndexTemplate);
    if (!index)
        return fail(QStringLiteral("Could not load the template \"%1\".").arg(options.IndexTemplate));
    auto writePage = [&](const TXslTemplate& style, const QString& stylePath, TDataObject* itemOrList,
                         const TXslTemplate::TParameters& parameters,
                         const QString& page) -> std::optional<QString> {
        const TXmlDocument document = root.WriteXMLDocument(itemOrList, stylePath);
        const std::optional<QString> html = style.Apply(document.get(), parameters);
        if (!html)
            return QStringLiteral("The template \"%1\" could not make the page \"%2\".").arg(stylePath, page);
        QString error;
        if (!TAtomicFile::WriteUnsynced(page, html->toUtf8(), &error))
            return QStringLiteral("Could not write the page \"%1\": %2").arg(page, error);
        return std::nullopt;
    };

    const QString indexPage = options.Folder + QStringLiteral("/index.html");
    SetMessage(QStringLiteral("Generating HTML page %1...").arg(indexPage));
    const bool details = !options.DetailsTemplate.isEmpty();
    if (const auto error = writePage(*index, options.IndexTemplate, &items,
                                     {{"details", details ? 1 : 0},
                                      {"absolutelinks", local},
                                      {"thumbnails", options.Thumbnails ? 1 : 0}},
                                     indexPage))
        return fail(*error);

    if (options.Thumbnails)
        MakeThumbnails(items, options);
    if (!options.AbsoluteLinks)
        CopyCovers(items, options);

    int count = items.Count();
    if (details) {
        const std::unique_ptr<TXslTemplate> style = loadTemplate(options.DetailsTemplate);
        if (!style)
            return fail(QStringLiteral("Could not load the template \"%1\".").arg(options.DetailsTemplate));
        Position = 0;
        for (int i = 0; i < items.Count() && !IsCancelled(); ++i) {
            TDataItem* item = items.Items(i);
            const QString page = DetailsPage(options.Folder, item->GetID());
            SetMessage(QStringLiteral("Generating HTML page %1...").arg(page));
            if (const auto error =
                    writePage(*style, options.DetailsTemplate, item, {{"absolutelinks", local}}, page))
                return fail(*error);
            ++PagesWritten;
            SetProgress(i + 1);
        }
        count = PagesWritten;
    }
    Finish();
    QString text = QStringLiteral("%1 items have been exported succesfully.").arg(count);
    if (PicturesFailed > 0)
        text += QStringLiteral("\n%1 pictures could not be made or copied.").arg(PicturesFailed);
    Messenger().ShowInfo(text);
    return true;
}

void TExportProcess::MakeThumbnails(TDataRefList& items, const TXslExportOptions& options)
{
    if (!MakeFolder(options.Folder + QStringLiteral("/images"))) {
        PicturesFailed += items.Count();
        return;
    }
    Position = 0;
    for (int i = 0; i < items.Count() && !IsCancelled(); ++i) {
        TDataItem* item = items.Items(i);
        const QString cover = item->GetFrontImage();
        if (HasFileName(cover)) {
            const QString target = ThumbnailFile(options.Folder, item->GetID());
            SetMessage(QStringLiteral("Generating %1...").arg(target));
            QImage picture, thumbnail;
            const TResolvedFile source = ResolveImageFile(cover, ModelOptions().ImageBaseFolder);
            if (!source.Exists || !MakeThumbnail(source.Path, &picture, &thumbnail, options.ThumbnailSize)
                || !thumbnail.save(target, "JPG", 50))
                ++PicturesFailed;
        }
        SetProgress(i + 1);
    }
}

void TExportProcess::CopyCovers(TDataRefList& items, const TXslExportOptions& options)
{
    if (!MakeFolder(options.Folder + QStringLiteral("/images"))) {
        PicturesFailed += items.Count();
        return;
    }
    Position = 0;
    for (int i = 0; i < items.Count() && !IsCancelled(); ++i) {
        TDataItem* item = items.Items(i);
        for (const auto& [kind, cover] :
             {std::pair{'f', item->GetFrontImage()}, {'b', item->GetBackImage()}}) {
            if (!HasFileName(cover))
                continue;
            const QString target = CoverCopy(options.Folder, item->GetID(), kind, cover);
            SetMessage(QStringLiteral("Copying %1...").arg(target));
            const TResolvedFile source = ResolveImageFile(cover, ModelOptions().ImageBaseFolder);
            QFile::remove(target);
            if (!source.Exists || !QFile::copy(source.Path, target))
                ++PicturesFailed;
        }
        SetProgress(i + 1);
    }
}

QList<TTemplateFile> ListTemplates(const QString& programFolder, const QString& userFolder,
                                   const QString& subfolder)
{
    QMap<QString, QString> byName;  // sorted by name; the user's folder is read last and wins
    for (const QString& base : {programFolder, userFolder}) {
        if (base.isEmpty())
            continue;
        const QDir folder(QDir(base).filePath(subfolder));
        for (const QFileInfo& file : folder.entryInfoList({QStringLiteral("*.xsl")}, QDir::Files, QDir::Name))
            byName.insert(file.fileName(), file.absoluteFilePath());
    }
    QList<TTemplateFile> result;
    for (auto it = byName.cbegin(); it != byName.cend(); ++it)
        result << TTemplateFile{it.key(), it.value()};
    return result;
}

namespace {
QString UserFolder() { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }
}  // namespace

QList<TTemplateFile> ExportTemplates(const QString& kind)
{
    return ListTemplates(TPrefs::ProgramFolder(), UserFolder(), QStringLiteral("Templates/Export/") + kind);
}

QString DefaultExportFolder() { return UserFolder() + QStringLiteral("/Export"); }

void TExportXslChoices::Read(const TSettingsStore& settings, const QString& defaultFolder)
{
    Folder = settings.ReadString(Section, QStringLiteral("Export Folder"), defaultFolder);
    IndexTemplate = settings.ReadString(Section, QStringLiteral("Index Template"), QString());
    DetailsTemplate = settings.ReadString(Section, QStringLiteral("Details Template"), QString());
    CreateThumbnails = settings.ReadBool(Section, QStringLiteral("Create Thumbnails"), false);
    ThumbnailSize = settings.ReadInteger(Section, QStringLiteral("Thumbnail Size"), 60, 1, 999);
    AbsoluteLinks = settings.ReadBool(Section, QStringLiteral("Absolute Hyperlinks"), false);
}

void TExportXslChoices::Write(TSettingsStore& settings) const
{
    settings.WriteString(Section, QStringLiteral("Export Folder"), Folder);
    settings.WriteString(Section, QStringLiteral("Index Template"), IndexTemplate);
    settings.WriteString(Section, QStringLiteral("Details Template"), DetailsTemplate);
    settings.WriteBool(Section, QStringLiteral("Create Thumbnails"), CreateThumbnails);
    settings.WriteInteger(Section, QStringLiteral("Thumbnail Size"), ThumbnailSize);
    settings.WriteBool(Section, QStringLiteral("Absolute Hyperlinks"), AbsoluteLinks);
}
