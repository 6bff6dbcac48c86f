#pragma once
// The web-site export dialog: destination folder, where the pages find their pictures, the index and
// details templates, thumbnails and the sort order. The work is TExportProcess's.

#include "export/cExportXSL.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class TDataRefList;
class TRootItem;
class TSortFieldRefList;

class TfmExportXSL : public QDialog {
    Q_OBJECT

public:
    TfmExportXSL(QWidget* owner, TRootItem& root, TDataRefList& items, int itemKind);
    ~TfmExportXSL() override;

    // Exports `items` (of the given item kind), which are sorted in place; mrOK when it closed with
    // Export.
    static int Execute(QWidget* owner, TRootItem& root, TDataRefList& items, int itemKind);

    TExportProcess& Process() { return FProcess; }
    void btExportClick();
    void btBrowseClick();
    void btSortClick();

protected:
    void done(int result) override;

private:
    void CopyChoices();
    void Sort();
    static void FillTemplates(QComboBox* combo, const QList<TTemplateFile>& files, const QString& chosen);

    TRootItem& FRoot;
    TDataRefList& FItems;
    int FItemKind;
    std::unique_ptr<TSortFieldRefList> FSortFields;
    TExportXslChoices FChoices;
    TExportProcess FProcess;
    QLineEdit* edFolder;
    QRadioButton* rbLocal;
    QRadioButton* rbInternet;
    QComboBox* cbIndex;
    QComboBox* cbDetails;
    QCheckBox* cbThumbnails;
    QSpinBox* edThumbnailSize;
};
