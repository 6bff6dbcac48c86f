/*
 * Builds and runs the import dialog over a TImportSession. Each control writes its choice into the
 * session, and the session is then read again to refill the preview and the skipped list. A
 * format, encoding or delimiter change prepares the session again and rebuilds the column mapping,
 * while shelves and rating changes only reread. The FFilling flag stops programmatic changes to
 * the combos and to the preview from being handled as user edits. Ticking a duplicate in the
 * preview changes only that book's Keep flag and the summary, without reading again.
 */
#include "import/fImport.h"

#include "app/fFormPlacement.h"
#include "import/cImport.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Each choice stores its value as item data, which SelectData and the handlers later match and
// read back.
QComboBox* NewCombo(QWidget* parent, const char* name, const QList<std::pair<QString, QVariant>>& choices)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    for (const auto& [text, value] : choices)
        combo->addItem(text, value);
    return combo;
}

// Rows are selected whole, the last column stretches and the row height follows the font.
QTableWidget* NewGrid(QWidget* parent, const char* name, const QStringList& headers)
{
    auto* grid = new QTableWidget(0, int(headers.size()), parent);
    grid->setObjectName(QLatin1String(name));
    grid->setHorizontalHeaderLabels(headers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 8);
    return grid;
}

// Cells are read-only; checkable cells add their own flag afterwards.
QTableWidgetItem* Cell(const QString& text)
{
    auto* cell = new QTableWidgetItem(text);
    cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
    return cell;
}

// A value not in the list selects the first item. For the encoding and delimiter combos that item
// is Detect, so a null delimiter lands there.
void SelectData(QComboBox* combo, const QVariant& value)
{
    const int at = combo->findData(value);
    combo->setCurrentIndex(at < 0 ? 0 : at);
}

}  // namespace

// The mapping is remembered only when the dialog ends with mrOK; Cancel leaves the settings
// untouched.
int TfmImport::Execute(QWidget* owner, TImportSession& session, const TBookRoot& target,
                       TSettingsStore& settings)
{
    TfmImport form(owner, session, target, settings);
    CenterOver(&form, owner);
    const int result = ExecModal(form);
    if (result == mrOK)
        session.RememberMapping(settings);
    return result;
}

TfmImport::TfmImport(QWidget* owner, TImportSession& session, const TBookRoot& target,
                     TSettingsStore& settings)
    : QDialog(owner), FSession(session), FTarget(target), FSettings(settings)
{
    setObjectName(QStringLiteral("fmImport"));
    setWindowTitle(QStringLiteral("Import"));
    resize(900, 640);

    laFile = new QLabel(QFileInfo(session.FileName).fileName(), this);
    laFile->setObjectName(QStringLiteral("laFile"));
    laFile->setToolTip(session.FileName);
    QList<std::pair<QString, QVariant>> formats;
    // The format combo offers these five formats in this order, each stored as its enum value.
    for (TImportFormat format : {TImportFormat::Csv, TImportFormat::Goodreads, TImportFormat::LibraryThing,
                                 TImportFormat::Tellico, TImportFormat::Tomekeep})
        formats.append({FormatCaption(format), int(format)});
    cbFormat = NewCombo(this, "cbFormat", formats);
    cbEncoding = NewCombo(this, "cbEncoding",
                          {{QStringLiteral("Detect"), int(TTextEncoding::Detect)},
                           {EncodingName(TTextEncoding::Utf8), int(TTextEncoding::Utf8)},
                           {EncodingName(TTextEncoding::Utf16), int(TTextEncoding::Utf16)},
                           {EncodingName(TTextEncoding::Windows1252), int(TTextEncoding::Windows1252)}});
    // The delimiter is stored as a one-character string; the empty string stands for Detect, which
    // FormatChanged turns back into a null QChar.
    cbDelimiter = NewCombo(this, "cbDelimiter",
                           {{QStringLiteral("Detect"), QString()},
                            {QStringLiteral("Comma"), QStringLiteral(",")},
                            {QStringLiteral("Semicolon"), QStringLiteral(";")},
                            {QStringLiteral("Tab"), QStringLiteral("\t")}});
    cbShelves = NewCombo(this, "cbShelves",
                         {{QStringLiteral("Genre"), int(bfGenre)},
                          {QStringLiteral("User Text 1"), int(bfUserText1)},
                          {QStringLiteral("User Text 2"), int(bfUserText2)}});
    cbRatingScale = NewCombo(this, "cbRatingScale",
                             {{QStringLiteral("1 to 10"), int(TRatingScale::Ten)},
                              {QStringLiteral("0 to 5 stars"), int(TRatingScale::Stars)},
                              {QStringLiteral("0 to 100"), int(TRatingScale::Hundred)}});

    auto* choices = new QFormLayout;
    choices->addRow(QStringLiteral("File:"), laFile);
    choices->addRow(QStringLiteral("&Format:"), cbFormat);
    choices->addRow(QStringLiteral("&Encoding:"), cbEncoding);
    choices->addRow(QStringLiteral("&Delimiter:"), cbDelimiter);
    choices->addRow(QStringLiteral("&Shelves and tags to:"), cbShelves);
    choices->addRow(QStringLiteral("&Ratings from:"), cbRatingScale);

    sgMapping = NewGrid(this, "sgMapping", {QStringLiteral("Column"), QStringLiteral("Field")});
    auto* top = new QHBoxLayout;
    top->addLayout(choices, 0);
    top->addWidget(sgMapping, 1);

    lvPreview = NewGrid(this, "lvPreview",
                        {QStringLiteral("Row"), QStringLiteral("Title"), QStringLiteral("Author"),
                         QStringLiteral("Series"), QStringLiteral("ISBN"), QStringLiteral("Rating"),
                         QStringLiteral("Import")});
    lvSkipped = NewGrid(this, "lvSkipped", {QStringLiteral("Row"), QStringLiteral("Reason")});
    auto* previewBox = new QGroupBox(QStringLiteral("Preview"), this);
    (new QVBoxLayout(previewBox))->addWidget(lvPreview);
    auto* skippedBox = new QGroupBox(QStringLiteral("Skipped"), this);
    (new QVBoxLayout(skippedBox))->addWidget(lvSkipped);
    auto* lists = new QSplitter(Qt::Vertical, this);
    lists->addWidget(previewBox);
    lists->addWidget(skippedBox);
    lists->setStretchFactor(0, 2);
    lists->setStretchFactor(1, 1);

    laSummary = new QLabel(this);
    laSummary->setObjectName(QStringLiteral("laSummary"));
    auto* buttons = new QDialogButtonBox(this);
    btImport = buttons->addButton(QStringLiteral("Import"), QDialogButtonBox::AcceptRole);
    btImport->setObjectName(QStringLiteral("btImport"));
    btImport->setDefault(true);
    btCancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(laSummary, 1);
    bottom->addWidget(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lists, 1);
    layout->addLayout(bottom);

    // The combos are set from the session before their handlers are connected, so these selections
    // start no reread.
    FFilling = true;
    SelectData(cbFormat, int(session.Format));
    SelectData(cbEncoding, int(session.Encoding));
    SelectData(cbDelimiter, session.Delimiter.isNull() ? QString() : QString(session.Delimiter));
    SelectData(cbShelves, session.ShelvesField);
    SelectData(cbRatingScale, int(session.RatingScale));
    FFilling = false;
    // Mapping preselection runs before FillMapping, which builds the grid from the session's
    // mapping.
    FSession.PreselectMapping(&FSettings);

    connect(cbFormat, &QComboBox::currentIndexChanged, this, &TfmImport::FormatChanged);
    for (QComboBox* combo : {cbEncoding, cbDelimiter})
        connect(combo, &QComboBox::currentIndexChanged, this, &TfmImport::FormatChanged);
    for (QComboBox* combo : {cbShelves, cbRatingScale})
        connect(combo, &QComboBox::currentIndexChanged, this, &TfmImport::ChoicesChanged);
    // The first fill of the preview happens inside Reread below, with FFilling set, so it does not
    // reach PreviewItemChanged.
    connect(lvPreview, &QTableWidget::cellChanged, this, &TfmImport::PreviewItemChanged);
    FillMapping();
    Reread();
}

void TfmImport::FormatChanged()
{
    // Set while the constructor or FillPreview is filling the widgets.
    if (FFilling)
        return;
    FSession.Format = TImportFormat(cbFormat->currentData().toInt());
    FSession.Encoding = TTextEncoding(cbEncoding->currentData().toInt());
    const QString delimiter = cbDelimiter->currentData().toString();
    // The first character of the chosen string, or a null QChar for Detect.
    FSession.Delimiter = delimiter.isEmpty() ? QChar() : delimiter.at(0);
    // A new format, encoding or delimiter can change the columns, so the session is prepared again
    // and its mapping preselected before the grid is rebuilt.
    FSession.Prepare();
    FSession.PreselectMapping(&FSettings);
    FillMapping();
    Reread();
}

void TfmImport::ChoicesChanged()
{
    if (FFilling)
        return;
    // These choices keep the same columns, so only the books are read again.
    FSession.ShelvesField = cbShelves->currentData().toInt();
    FSession.RatingScale = TRatingScale(cbRatingScale->currentData().toInt());
    Reread();
}

void TfmImport::FillMapping()
{
    // Encoding, delimiter, column mapping and rating scale apply only to delimited files; for the
    // other formats they are shown disabled.
    const bool delimited = FSession.IsDelimited();
    for (QWidget* widget : {static_cast<QWidget*>(cbEncoding), static_cast<QWidget*>(cbDelimiter),
                            static_cast<QWidget*>(sgMapping)})
        widget->setEnabled(delimited);
    cbRatingScale->setEnabled(delimited);
    // Clearing to zero rows first drops the old combos in the cells before the rows for the new
    // columns are made.
    sgMapping->setRowCount(0);
    sgMapping->setRowCount(int(FSession.Columns.size()));
    const TBookRoot* fields = &FTarget;
    for (int i = 0; i < FSession.Columns.size(); ++i) {
        sgMapping->setItem(i, 0, Cell(FSession.Columns[i]));
        auto* combo = new QComboBox(sgMapping);
        combo->setObjectName(QStringLiteral("cbField%1").arg(i));
        // A mappable column offers "(skip)" and then every importable field by its name in the
        // open collection.
        if (FSession.CanMap(i)) {
            combo->addItem(QStringLiteral("(skip)"), int(TImportSession::SkipColumn));
            for (int id : ImportFieldIDs())
                combo->addItem(fields->FieldByID(id)->Name, id);
        } else {
            // A column that cannot be mapped gets a single disabled item that carries its fixed
            // mapping value: read by the format itself, or loans.
            combo->addItem(FSession.Mapping[i] == TImportSession::ByFormat
                               ? QStringLiteral("(read as %1)").arg(FormatCaption(FSession.Format))
                               : QStringLiteral("(loans are not imported)"),
                           FSession.Mapping[i]);
            combo->setEnabled(false);
        }
        // If the mapping holds a value the combo lacks, the combo falls back to its first item,
        // but the session keeps its value until MappingChanged runs.
        SelectData(combo, FSession.Mapping[i]);
        // Connected after the selection, so building the grid does not count as a change.
        connect(combo, &QComboBox::currentIndexChanged, this, &TfmImport::MappingChanged);
        sgMapping->setCellWidget(i, 1, combo);
    }
    sgMapping->resizeColumnToContents(0);
}

void TfmImport::MappingChanged()
{
    // The whole mapping is read back from every mappable column's combo, not only the one that
    // changed; fixed columns keep their values.
    for (int i = 0; i < FSession.Columns.size(); ++i)
        if (auto* combo = qobject_cast<QComboBox*>(sgMapping->cellWidget(i, 1)); combo && FSession.CanMap(i))
            FSession.Mapping[i] = combo->currentData().toInt();
    Reread();
}

void TfmImport::Reread()
{
    // The error is cleared first so a message from an earlier read does not stay in the skipped
    // list.
    FSession.Error.clear();
    FSession.Read(&FTarget);
    // What detection found, beside the choice to detect.
    const bool delimited = FSession.IsDelimited();
    const QChar delimiter = FSession.UsedDelimiter();
    cbEncoding->setItemText(0, delimited
                                   ? QStringLiteral("Detect (%1)").arg(EncodingName(FSession.UsedEncoding()))
                                   : QStringLiteral("Detect"));
    // Any detected delimiter other than tab or semicolon is shown as comma.
    cbDelimiter->setItemText(0, !delimited                       ? QStringLiteral("Detect")
                                : delimiter == QLatin1Char('\t') ? QStringLiteral("Detect (Tab)")
                                : delimiter == QLatin1Char(';')  ? QStringLiteral("Detect (Semicolon)")
                                                                 : QStringLiteral("Detect (Comma)"));
    FillPreview();
    FillSkipped();
}

void TfmImport::FillPreview()
{
    // Blocks PreviewItemChanged while the cells are built, since setting a check state raises
    // cellChanged.
    FFilling = true;
    lvPreview->setRowCount(0);
    int shown = 0;
    for (int i = 0; i < FSession.Preview.size(); ++i) {
        const TImportSession::TPreviewBook& each = FSession.Preview[i];
        // After PreviewLimit rows only duplicates are added. For example, 1500 books with three
        // duplicates past the first 1000 give 1003 rows, and those duplicates raise the count too.
        if (shown >= PreviewLimit && each.Duplicate.isEmpty())
            continue;
        TBook& book = *each.Book;
        const int row = lvPreview->rowCount();
        lvPreview->insertRow(row);
        lvPreview->setItem(row, 0, Cell(QString::number(each.Row)));
        lvPreview->setItem(row, 1, Cell(book.Main().Title));
        lvPreview->setItem(row, 2, Cell(book.Main().Credits.GetRoleText(bfAuthor)));
        QString series = book.Main().Series ? book.Main().Series->DisplayName : QString();
        // The issue number is added only to a series that has a name, for example "Saga #3".
        if (!series.isEmpty() && book.IssueNr != NoIssueNr)
            series += QStringLiteral(" #%1").arg(book.IssueNr);
        lvPreview->setItem(row, 3, Cell(series));
        lvPreview->setItem(row, 4, Cell(book.ISBN));
        // A rating of 0 shows as an empty cell.
        lvPreview->setItem(row, 5,
                           Cell(book.Main().Rating ? QString::number(book.Main().Rating) : QString()));
        QTableWidgetItem* import =
            Cell(each.Duplicate.isEmpty() ? QString() : QStringLiteral("already held"));
        import->setData(Qt::UserRole, i);
        // Only duplicates get a check box; its state is the book's Keep flag, and the tooltip
        // shows what it duplicates.
        if (!each.Duplicate.isEmpty()) {
            import->setFlags(import->flags() | Qt::ItemIsUserCheckable);
            import->setCheckState(each.Keep ? Qt::Checked : Qt::Unchecked);
            import->setToolTip(each.Duplicate);
        }
        lvPreview->setItem(row, 6, import);
        ++shown;
    }
    lvPreview->resizeColumnsToContents();
    FFilling = false;
}

void TfmImport::PreviewItemChanged(int row, int column)
{
    // Only the Import column's check box is handled; other cell changes and fills are ignored.
    if (FFilling || column != 6)
        return;
    QTableWidgetItem* cell = lvPreview->item(row, column);
    FSession.Preview[cell->data(Qt::UserRole).toInt()].Keep = cell->checkState() == Qt::Checked;
    // Keep changes only the count to import, so the summary and button are refreshed without
    // reading the file again.
    FillSkipped();
}

void TfmImport::FillSkipped()
{
    lvSkipped->setRowCount(0);
    auto add = [this](const QString& row, const QString& reason) {
        const int at = lvSkipped->rowCount();
        lvSkipped->insertRow(at);
        lvSkipped->setItem(at, 0, Cell(row));
        lvSkipped->setItem(at, 1, Cell(reason));
    };
    // The order is the read error first, then the skipped rows with their row numbers, then the
    // session's notes without a row.
    if (!FSession.Error.isEmpty())
        add(QString(), FSession.Error);
    for (const TSkippedRow& skipped : FSession.SkippedRows())
        add(QString::number(skipped.Row), skipped.Reason);
    for (const QString& note : FSession.Report.Notes)
        add(QString(), note);
    lvSkipped->resizeColumnToContents(0);
    QString summary = FSession.Summary();
    // The note uses the count of read books, so it shows even when all the rows past the limit
    // were duplicates.
    if (FSession.Preview.size() > PreviewLimit)
        summary += QStringLiteral(" (the preview shows the first %1)").arg(PreviewLimit);
    laSummary->setText(summary);
    // Import stays disabled while no book would be imported.
    btImport->setEnabled(FSession.BooksToImport() > 0);
}
