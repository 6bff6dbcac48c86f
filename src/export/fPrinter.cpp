/*
 * Routes printing and PDF output through a replaceable TPrinters object: Printers() returns the
 * one given to SetPrinters, else a built-in instance that asks the system. PrintReport checks for
 * a printer and for a report layout that fits, runs the print dialog through the current
 * TPrinters, then prints with a progress window and counts a printer error as failure. Both PDF
 * paths ask for a file name first, stop on an empty one, and share PdfWritten to turn an error
 * text or a cancelled job into false.
 */
#include "export/fPrinter.h"

#include "app/cGlobal.h"
#include "app/fFormPlacement.h"
#include "export/cPrintDetails.h"
#include "export/cProcess.h"
#include "export/rListBase.h"
#include "platform/Messenger.h"

#include <QLocale>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {
TPrinters SystemPrinters;
// Only the pointer is stored; nothing here deletes it, so an installed TPrinters must outlive its
// use through Printers().
TPrinters* CurrentPrinters = nullptr;
}  // namespace

bool TPrinters::Available() const { return !QPrinterInfo::availablePrinters().isEmpty(); }

QPageSize TPrinters::DefaultPageSize() const
{
    // With no default printer, or one whose paper is not valid, the locale's paper is used; the
    // leading :: picks the free function, not this member.
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    const QPageSize size = printer.isNull() ? QPageSize() : printer.defaultPageSize();
    return size.isValid() ? size : ::DefaultPageSize(QLocale());
}

bool TPrinters::Setup(QPrinter& printer, QWidget* owner)
{
    QPrintDialog dialog(&printer, owner);
    dialog.setObjectName(QStringLiteral("dlPrint"));
    return ExecModal(dialog) == QDialog::Accepted;
}

bool TPrinters::PageSetup(QPageLayout& layout, QWidget* owner)
{
    // The printer only carries the layout through the dialog and back; nothing is printed on it.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(layout);
    QPageSetupDialog dialog(&printer, owner);
    dialog.setObjectName(QStringLiteral("dlPageSetup"));
    if (ExecModal(dialog) != QDialog::Accepted)
        return false;
    layout = printer.pageLayout();
    // The dialog may answer in another unit, so the layout is set back to millimetres and callers
    // always get millimetre margins.
    layout.setUnits(QPageLayout::Millimeter);
    return true;
}

TPrinters& Printers() { return CurrentPrinters ? *CurrentPrinters : SystemPrinters; }
void SetPrinters(TPrinters* printers) { CurrentPrinters = printers; }

bool PrinterAvailable()
{
    if (Printers().Available())
        return true;
    Messenger().ShowError(QStringLiteral("No printer found on your system; Please install a printer first."));
    return false;
}

bool PrintReport(const TrpListBase& report, QWidget* owner)
{
    if (!PrinterAvailable())
        return false;
    if (const QString problem = report.CheckLayout(); !problem.isEmpty()) {
        Messenger().ShowError(problem);
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    // Full page puts the origin at the paper's corner instead of the printable area's.
    printer.setFullPage(true);
    printer.setPageLayout(report.PageLayout());
    if (!Printers().Setup(printer, owner))
        return false;
    TProcess process(owner);
    process.SetCaption(QStringLiteral("Print List"));
    const bool printed = report.Print(printer, &process);
    // The report may say it printed while the printer has fallen into its error state; the error
    // wins.
    if (printer.printerState() == QPrinter::Error) {
        Messenger().ShowError(QStringLiteral("The printer could not print the report."));
        return false;
    }
    return printed;
}

namespace {

QString AskPdfFileName()
{
    return FileDialogs().SaveFile(QStringLiteral("Save as PDF"), QString(),
                                  QStringLiteral("PDF Files (*.pdf)"), QStringLiteral("pdf"));
}

// Shows the error of a PDF job; true when the file was written.
bool PdfWritten(const QString& error, const TProcess& process)
{
    if (!error.isEmpty()) {
        Messenger().ShowError(error);
        return false;
    }
    // With no error a cancelled job still counts as not written.
    return !process.IsCancelled();
}

}  // namespace

bool SaveReportAsPdf(const TrpListBase& report, QWidget* owner)
{
    const QString fileName = AskPdfFileName();
    if (fileName.isEmpty())
        return false;
    TProcess process(owner);
    process.SetCaption(QStringLiteral("Save as PDF"));
    return PdfWritten(report.SaveAsPdf(fileName, &process), process);
}

bool SaveDetailsAsPdf(const QString& templatePath, TRootItem& root, TDataRefList& items,
                      const QPageLayout& layout, QWidget* owner)
{
    const QString fileName = AskPdfFileName();
    if (fileName.isEmpty())
        return false;
    TPrintProcess process(owner);
    return PdfWritten(process.SaveAsPdf(templatePath, root, items, layout, fileName), process);
}
