#pragma once
// The HTML table export dialog: border and credit line, with the first rows previewed in an HTML viewer.
// The rules live in TExportHTML and TExportHtmlChoices.

#include "export/cExport.h"
#include "export/fExportTable.h"

class QCheckBox;
class QTextBrowser;

class TfmExportHtmlBase : public TfmTableExport {
    Q_OBJECT

public:
    TfmExportHtmlBase(QWidget* owner, TRootItem& root, TDataRefList& items, int itemKind);
    ~TfmExportHtmlBase() override;

    // Exports `items` (of the given item kind), which are sorted in place; mrOK when it closed with
    // Export.
    static int Execute(QWidget* owner, TRootItem& root, TDataRefList& items, int itemKind);

protected:
    void CopyChoices() override;
    void ShowPreview(const QStringList& lines) override;
    void SaveChoices(TSettingsStore& settings) override;
    QString Extension() const override { return QStringLiteral("htm"); }
    QString BrowseTitle() const override { return QStringLiteral("Export to HTML"); }
    QString BrowseFilter() const override;
    QString FieldsSuffix() const override { return QStringLiteral("for HTML Export"); }

private:
    TExportHTML FExport;
    TExportHtmlChoices FChoices;
    QCheckBox* cbBorder;
    QCheckBox* cbIncludeLink;
    QTextBrowser* htPreview;
};
