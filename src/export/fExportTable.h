#pragma once
// What the text and HTML table export dialogs share: the destination file with its Browse button, the
// column and sort field buttons, a preview rebuilt after every change, the status line and Export. The
// choices and the preview widget are the concrete dialog's; the rules live in cExport.

#include <QDialog>
#include <memory>

class QBoxLayout;
class QLineEdit;
class QStatusBar;
class TDataRefList;
class TExport;
class TRootItem;
class TSettingsStore;
class TTableExportSession;

class TfmTableExport : public QDialog {
    Q_OBJECT

public:
    ~TfmTableExport() override;

    TTableExportSession& Session() const { return *FSession; }
    // The commands, public so that the buttons and tests reach the same code.
    void RebuildPreview();
    void btExportClick();
    void btFieldsClick();
    void btSortClick();
    void btBrowseClick();
    void edFileNameExit();

protected:
    TfmTableExport(QWidget* owner, TRootItem& root, TDataRefList& items, int itemKind,
                   const QString& section);
    // Builds the window around the concrete dialog's export, choices and preview; the stored field lists
    // are read and the items sorted.
    void FormCreate(TExport& exporter, QWidget* choices, QWidget* preview, const QString& fileName);

    // Copies the controls' choices into the export.
    virtual void CopyChoices() = 0;
    virtual void ShowPreview(const QStringList& lines) = 0;
    virtual void SaveChoices(TSettingsStore& settings) = 0;
    // "txt", "htm"; the save dialog's title and filter; the field dialogs' caption suffix.
    virtual QString Extension() const = 0;
    virtual QString BrowseTitle() const = 0;
    virtual QString BrowseFilter() const = 0;
    virtual QString FieldsSuffix() const = 0;

    QString FileName() const;
    void done(int result) override;

private:
    TRootItem& FRoot;
    TDataRefList& FItems;
    int FItemKind;
    std::unique_ptr<TTableExportSession> FSession;
    QLineEdit* edFileName = nullptr;
    QStatusBar* sbStatus = nullptr;
};
