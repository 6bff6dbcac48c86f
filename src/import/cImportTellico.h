#pragma once
// Reads a Tellico book collection: the zip file with "tellico.xml" and its pictures under "images/", or
// the XML alone (pictures then travel inside it). Only those entries are read, by name.

#include "import/cImportBook.h"

#include <QByteArray>
#include <QHash>

// A cover picture found for a book, kept until the import is confirmed.
struct TImportCover {
    QString FileName;
    QByteArray Data;
};

struct TTellicoResult {
    QString Error;  // why the file could not be read at all; empty when it could
    QHash<TBook*, TImportCover> Covers;
};

// Fills the builder with the books of the collection; `shelvesField` takes the keywords.
TTellicoResult ReadTellico(const QByteArray& bytes, TImportBuilder& builder, int shelvesField,
                           TImportReport& report);

// Whether the bytes are a Tellico collection, zipped or plain.
bool LooksLikeTellico(const QByteArray& bytes);
