/*
 * Shows a modal list of kept backup copies and returns the file path of the one the user picks.
 * Each row gives the copy's collection, when it was kept, its size and its book count, and the
 * rows follow the order of the TBackups list. The constructor builds one row per copy, calls the
 * supplied counter once for each, and stores the copy's path on its row. Execute runs the dialog
 * and reads that path back from the current row. An empty list still opens the dialog, with Open
 * disabled and a note under the list.
 */
#include "views/fRestoreBackup.h"

#include "app/fFormPlacement.h"
#include "platform/Messenger.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TfmRestoreBackup::TfmRestoreBackup(QWidget* owner, const TBackups& backups, const TCountItems& countItems)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("fmRestoreBackup"));
    setWindowTitle(QStringLiteral("Restore Backup"));
    auto* hint =
        new QLabel(QStringLiteral("Before a collection file is written over, the file as it was is kept. "
                                  "Choose a copy to open it as a new collection:"));
    hint->setWordWrap(true);

    lvBackups = new QTreeWidget;
    lvBackups->setObjectName(QStringLiteral("lvBackups"));
    lvBackups->setRootIsDecorated(false);
    lvBackups->setAlternatingRowColors(true);
    lvBackups->setHeaderLabels({QStringLiteral("Collection"), QStringLiteral("Kept"), QStringLiteral("Size"),
                                QStringLiteral("Books")});
    const QLocale locale;
    {
        TBusyCursor busy;  // counting reads every copy
        for (const TBackups::TEntry& entry : backups.List()) {
            // A count below zero means the copy could not be read; the row then shows unreadable
            // instead of a number.
            const int books = countItems(entry.Path);
            auto* row = new QTreeWidgetItem(
                lvBackups, {entry.Collection, locale.toString(entry.Time, QLocale::ShortFormat),
                            locale.formattedDataSize(entry.Size),
                            books < 0 ? QStringLiteral("unreadable") : locale.toString(books)});
            // The path is stored on column 0 under UserRole, and Execute reads it from there.
            row->setData(0, Qt::UserRole, entry.Path);
            // The size and book columns, and their headers below, are right-aligned so the numbers
            // line up.
            row->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
            row->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    for (int column : {2, 3})
        lvBackups->headerItem()->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    // Columns are sized after all rows exist, so the widest value sets each width.
    for (int column = 0; column < lvBackups->columnCount(); ++column)
        lvBackups->resizeColumnToContents(column);
    // The first row starts selected. With no rows, topLevelItem gives null and nothing is current.
    lvBackups->setCurrentItem(lvBackups->topLevelItem(0));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    btOK = buttons->button(QDialogButtonBox::Ok);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setText(QStringLiteral("&Open"));
    // Open is disabled when there is nothing to open.
    btOK->setEnabled(lvBackups->topLevelItemCount() > 0);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double-click accepts the dialog, just as Open does.
    connect(lvBackups, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addWidget(lvBackups);
    if (lvBackups->topLevelItemCount() == 0)
        layout->addWidget(new QLabel(QStringLiteral("No backups have been kept yet.")));
    layout->addWidget(buttons);
    resize(560, 320);
}

QString TfmRestoreBackup::Execute(QWidget* owner, const TBackups& backups, const TCountItems& countItems)
{
    TfmRestoreBackup form(owner, backups, countItems);
    CenterOver(&form, owner);
    // The result is empty unless the dialog closed with Open and a row is current.
    if (ExecModal(form) != mrOK || !form.lvBackups->currentItem())
        return {};
    return form.lvBackups->currentItem()->data(0, Qt::UserRole).toString();
}
