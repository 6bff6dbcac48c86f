#pragma once
// The web-site export: an index page of the chosen items and a page per item, each made from the
// collection XML through a template of the user's choice, with thumbnails of the front covers and copies
// of the covers for publishing. Relative cover names are found in the model's image folder, as the
// collection XML finds them. Also where the templates are found and the dialog's stored choices.

#include "export/cProcess.h"

#include <QList>
#include <QString>
#include <optional>

class TDataRefList;
class TRootItem;
class TSettingsStore;
class TXslTemplate;

// What ExportPages makes.
struct TXslExportOptions {
    QString Folder;           // the site's folder; made when missing (its parent must exist)
    QString IndexTemplate;    // full path
    QString DetailsTemplate;  // full path; empty: no details pages
    bool Thumbnails = false;
    int ThumbnailSize = 60;
    // Local: pages refer to the pictures where they are; Internet (false): covers are copied to "images".
    bool AbsoluteLinks = false;
};

class TExportProcess : public TProcess {
public:
    using TProcess::TProcess;
    // Pages and pictures as counted in the last run.
    int PagesWritten = 0;
    int PicturesFailed = 0;

    // Writes the site and shows the final message; false, with the error shown, when a template or a
    // page failed. Pages written before stay.
    bool ExportPages(TRootItem& root, TDataRefList& items, const TXslExportOptions& options);

    // The names a page and a picture of the item with identifier `id` get in `folder`.
    static QString DetailsPage(const QString& folder, int id);
    static QString ThumbnailFile(const QString& folder, int id);
    // `kind` 'f' front, 'b' back; the extension is the cover's own.
    static QString CoverCopy(const QString& folder, int id, char kind, const QString& cover);

private:
    // Each says why it failed, or nothing.
    std::optional<QString> WriteIndexPage(TRootItem& root, TDataRefList& items,
                                          const TXslExportOptions& options, const TXslTemplate& style);
    // The page of each item; the templates run on worker threads.
    std::optional<QString> WriteDetailsPages(TRootItem& root, TDataRefList& items,
                                             const TXslExportOptions& options, const TXslTemplate& style);
    void MakeThumbnails(TDataRefList& items, const TXslExportOptions& options);
    void CopyCovers(TDataRefList& items, const TXslExportOptions& options);
};

// A template the dialog offers: its file name and where it lies.
struct TTemplateFile {
    QString Name;
    QString Path;
};
// The "*.xsl" files of `subfolder` ("Templates/Export/Index") below the program's folder and below the
// user's data folder, sorted by name; the user's own file wins over the program's of the same name.
QList<TTemplateFile> ListTemplates(const QString& programFolder, const QString& userFolder,
                                   const QString& subfolder);

// The templates of `kind` ("Index" or "Details") in "Templates/Export" beside the program and in the
// user's data folder.
QList<TTemplateFile> ExportTemplates(const QString& kind);
// Where a site goes when the user has chosen no folder: "Export" in the user's data folder.
QString DefaultExportFolder();

// The web-site dialog's choices, kept in section "fmExportXSL".
struct TExportXslChoices {
    static constexpr const char* NoDetails = "<none>";
    QString Folder;
    QString IndexTemplate;    // a file name
    QString DetailsTemplate;  // a file name, empty or "<none>": no details pages
    bool CreateThumbnails = false;
    int ThumbnailSize = 60;
    bool AbsoluteLinks = false;

    void Read(const TSettingsStore& settings, const QString& defaultFolder);
    void Write(TSettingsStore& settings) const;
    bool DetailsChosen() const
    {
        return !DetailsTemplate.isEmpty() && DetailsTemplate != QLatin1String(NoDetails);
    }
};
