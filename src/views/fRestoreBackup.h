#pragma once
// "Restore Backup": the copies of collection files kept before the program wrote over them, newest
// first, with when they were kept, their size and how many books they hold; the chosen one is opened as a
// new collection without a name.

#include "app/cBackups.h"

#include <QDialog>
#include <functional>

class QPushButton;
class QTreeWidget;

class TfmRestoreBackup : public QDialog {
    Q_OBJECT

public:
    // The number of items in a kept file, or -1 when it cannot be read.
    using TCountItems = std::function<int(const QString& path)>;

    TfmRestoreBackup(QWidget* owner, const TBackups& backups, const TCountItems& countItems);

    // The chosen copy, or empty when the dialog was cancelled or there is none.
    static QString Execute(QWidget* owner, const TBackups& backups, const TCountItems& countItems);

private:
    QTreeWidget* lvBackups = nullptr;
    QPushButton* btOK = nullptr;
};
