#pragma once
// A printer for the print seam that writes a PDF file after a print dialog that says yes, or no printer
// at all.

#include "export/fPrinter.h"

#include <QPageSize>
#include <QPrinter>
#include <QString>

class TPdfPrinters : public TPrinters {
public:
    bool Present = true;
    QString FileName;
    int Setups = 0;
    bool Available() const override { return Present; }
    QPageSize DefaultPageSize() const override { return QPageSize(QPageSize::A4); }
    bool Setup(QPrinter& printer, QWidget*) override
    {
        ++Setups;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(FileName);
        return true;
    }
};
