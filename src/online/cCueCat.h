#pragma once
// Barcodes read by a scanner that types: the CueCat's encoded fields, the ISBN check digit, and what an
// ISBN barcode (a Bookland EAN-13, or an ISBN-10 typed as it stands) means as an ISBN.

#include <QString>

// The n-th field of a raw CueCat scan, decoded (2: the barcode type, 3: the data); empty when the scan
// has fewer fields.
QString DecodeScannerField(const QString& raw, int n);

// Nine digits followed by their ISBN-10 check digit; any other text comes back unchanged.
QString AppendIsbnCheckDigit(const QString& text);

// An ISBN as the query takes it: only digits and X are kept, and a 978 ISBN-13 becomes its ISBN-10.
// A 979 ISBN has no ISBN-10 and stays as it is.
QString IsbnForQuery(const QString& text);

// Whether two ISBN texts name the same book: the same digits, or an ISBN-10 and its 978 form.
bool SameIsbn(const QString& a, const QString& b);

// What a scan was read as.
struct TScanResult {
    QString Isbn;  // empty when the code is not an ISBN
    QString Data;  // the code as read
    bool Accepted() const { return !Isbn.isEmpty(); }
    // "Sorry, %s is not an ISBN barcode. ..." for a code that is not accepted.
    QString Message() const;
};

// A whole CueCat scan: the buffer from the first dot to the carriage return.
TScanResult ReadCueCatScan(const QString& raw);
// The digits a plain scanner typed: an EAN-13 with the 978 or 979 prefix and a right check digit (an
// add-on of two or five digits is cut off), or an ISBN-10 with a right check digit.
TScanResult ReadBarcodeDigits(const QString& digits);
