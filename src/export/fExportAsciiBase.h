#pragma once
// The text export dialog: format, delimiter, qualifier, line breaks, encoding and the header row, with a
// preview of the first lines in a fixed-pitch box. The rules live in TExportAscii and TExportAsciiChoices.

#include "export/cExport.h"
#include "export/fExportTable.h"

class QCheckBox;
class QComboBox;
class QPlainTextEdit;

class TfmExportAsciiBase : public TfmTableExport {
    Q_OBJECT

public:
    TfmExportAsciiBase(QWidget* owner, TRootItem& root, TDataRefList& items, int itemKind);
    ~TfmExportAsciiBase() override;

    // Exports `items` (of the given item kind), which are sorted in place; mrOK when it closed with
    // Export.
    static int Execute(QWidget* owner, TRootItem& root, TDataRefList& items, int itemKind);

protected:
    void CopyChoices() override;
    void ShowPreview(const QStringList& lines) override;
    void SaveChoices(TSettingsStore& settings) override;
    QString Extension() const override { return QStringLiteral("txt"); }
    QString BrowseTitle() const override { return QStringLiteral("Export to ASCII file"); }
    QString BrowseFilter() const override;
    QString FieldsSuffix() const override { return QStringLiteral("for ASCII Export"); }

private:
    void FormatChanged(int format);
    void EnableCustomControls();

    TExportAscii FExport;
    TExportAsciiChoices FChoices;
    QComboBox* cbFormat;
    QComboBox* cbDelimiter;
    QComboBox* cbTextQualifier;
    QComboBox* cbReplaceEnter;
    QComboBox* cbEncoding;
    QCheckBox* cbIncludeFieldNames;
    QPlainTextEdit* mePreview;
};
