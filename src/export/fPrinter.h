#pragma once
// The printers as the print dialogs see them: whether there is one, its paper, and the print dialog.
// Tests install their own, so that nothing needs a printer or a person; PDF files need neither.

#include <QPageSize>

class QPageLayout;
class QPrinter;
class QWidget;
class QString;
class TDataRefList;
class TRootItem;
class TrpListBase;

class TPrinters {
public:
    virtual ~TPrinters() = default;
    virtual bool Available() const;
    // The default printer's paper, else the locale's.
    virtual QPageSize DefaultPageSize() const;
    // The print dialog on `printer`; true when the user confirmed printing.
    virtual bool Setup(QPrinter& printer, QWidget* owner);
    // The page set-up dialog on `layout` (margins in millimetres); true, with `layout` changed, on OK.
    virtual bool PageSetup(QPageLayout& layout, QWidget* owner);
};

// The printers in use; SetPrinters(nullptr) returns to the system's.
TPrinters& Printers();
void SetPrinters(TPrinters* printers);

// True when there is a printer; else says so and returns false.
bool PrinterAvailable();
// Prints the report after the print dialog; shows why when there is no printer, the page has no room or
// the printer fails. True when it printed.
bool PrintReport(const TrpListBase& report, QWidget* owner);
// Asks for a file name and writes the report there as PDF; shows the error when it cannot. True when
// written.
bool SaveReportAsPdf(const TrpListBase& report, QWidget* owner);
// The same for the details of `items` through the print template at `templatePath`.
bool SaveDetailsAsPdf(const QString& templatePath, TRootItem& root, TDataRefList& items,
                      const QPageLayout& layout, QWidget* owner);
