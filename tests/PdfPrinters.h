#pragma once
// The printers the print dialogs' tests install: a printer that writes a PDF file, or none at all, and a
// page set-up that answers with the layout a test chose.

#include "export/fPrinter.h"

#include <QPageLayout>
#include <QPrinter>
#include <optional>

class TPdfPrinters : public TPrinters {
public:
    bool Present = true;
    QString FileName;
    int Setups = 0;
    // What the page set-up dialog answers; nothing: it is cancelled.
    std::optional<QPageLayout> PageSetupAnswer;
    QPageLayout PageSetupAsked;

    bool Available() const override { return Present; }
    QPageSize DefaultPageSize() const override { return QPageSize(QPageSize::A4); }
    bool Setup(QPrinter& printer, QWidget*) override
    {
        ++Setups;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(FileName);
        return true;
    }
    bool PageSetup(QPageLayout& layout, QWidget*) override
    {
        PageSetupAsked = layout;
        if (PageSetupAnswer)
            layout = *PageSetupAnswer;
        return PageSetupAnswer.has_value();
    }
};
