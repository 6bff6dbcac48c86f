#pragma once
// The import dialog: the file's format, encoding and delimiter, for delimited files a grid of which
// column goes to which field, where shelves go and the rating scale, a preview of the books, the rows
// skipped with their reasons, and Import or Cancel. The session decides; the dialog shows and binds.

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class TBookRoot;
class TImportSession;
class TSettingsStore;

class TfmImport : public QDialog {
    Q_OBJECT

public:
    // Books shown in the preview at most; duplicates, which need a decision, are always shown.
    static constexpr int PreviewLimit = 1000;

    // Runs the dialog over an opened session; mrOK when the user chose Import (the mapping is then
    // remembered in `settings`). `target` is the open collection, which only marks duplicates.
    static int Execute(QWidget* owner, TImportSession& session, const TBookRoot& target,
                       TSettingsStore& settings);

    TfmImport(QWidget* owner, TImportSession& session, const TBookRoot& target, TSettingsStore& settings);

private:
    void FormatChanged();
    void ChoicesChanged();
    void MappingChanged();
    // Reads the books again and shows them.
    void Reread();
    void FillMapping();
    void FillPreview();
    void FillSkipped();
    void PreviewItemChanged(int row, int column);

    TImportSession& FSession;
    const TBookRoot& FTarget;
    TSettingsStore& FSettings;
    bool FFilling = false;

    QLabel* laFile = nullptr;
    QComboBox* cbFormat = nullptr;
    QComboBox* cbEncoding = nullptr;
    QComboBox* cbDelimiter = nullptr;
    QComboBox* cbShelves = nullptr;
    QComboBox* cbRatingScale = nullptr;
    QTableWidget* sgMapping = nullptr;
    QTableWidget* lvPreview = nullptr;
    QTableWidget* lvSkipped = nullptr;
    QLabel* laSummary = nullptr;
    QPushButton* btImport = nullptr;
    QPushButton* btCancel = nullptr;
};
