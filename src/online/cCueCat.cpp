/*
 * Turns what a typing scanner delivers into ISBNs. A CueCat scan is split at its dots and decoded
 * field by field: ReadCueCatScan reads field 2 as the type and field 3 as the digits.
 * ReadBarcodeDigits checks the digits a plain scanner typed. Both return a TScanResult whose empty
 * Isbn means the code was refused, while Data keeps the code as read.
 */
#include "online/cCueCat.h"

#include "edit/cIsbnCheck.h"
#include "model/cIsbn.h"

namespace {

// Sixty-four characters; a character's position is the six-bit value it stands for in a scanner
// field.
const QLatin1String Alphabet("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-");

bool AllDigits(QStringView text)
{
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return !text.isEmpty();
}

// The ISBN of an EAN-13 with the Bookland prefix: 978 gives the ISBN-10, 979 the ISBN-13 itself.
QString IsbnOfBookland(const QString& ean)
{
    // A 978 code keeps the nine digits after its prefix and gets a fresh ISBN-10 check digit, so
    // the EAN's own check digit is dropped; any other code is returned whole.
    if (ean.startsWith(QLatin1String("978")))
        return AppendIsbnCheckDigit(ean.mid(3, 9));
    return ean;
}

}  // namespace

QString DecodeScannerField(const QString& raw, int n)
{
    // A leading dot is dropped and one is appended, so every field ends in a dot: ".ab.cd.ef"
    // becomes "ab.cd.ef.", with three dots, enough for n = 3.
    QString text = raw.startsWith(QLatin1Char('.')) ? raw.mid(1) : raw;
    text += QLatin1Char('.');
    if (text.count(QLatin1Char('.')) < n)
        return {};
    QString field;
    for (int i = 0; i < n; ++i) {
        const qsizetype dot = text.indexOf(QLatin1Char('.'));
        field = text.left(dot);
        text = text.mid(dot + 1);
    }
    QString decoded;
    // Each group of four characters gives up to three bytes; one to three characters left after
    // the last full group are ignored.
    for (qsizetype at = 0; at + 4 <= field.size(); at += 4) {
        int index[4];
        for (int i = 0; i < 4; ++i)
            index[i] = int(Alphabet.indexOf(field.at(at + i)));
        // A character outside the alphabet counts as 0; the type test then fails.
        for (int& value : index)
            value = value < 0 ? 0 : value;
        const bool thirdPad = field.at(at + 2) == u'=';
        const bool fourthPad = field.at(at + 3) == u'=';
        const int c = thirdPad && fourthPad ? 0 : index[2];
        const int d = fourthPad ? 0 : index[3];
        const int bytes[3] = {(index[0] * 4 + index[1] / 16) % 256, (index[1] * 16 + c / 4) % 256,
                              (c * 64 + d) % 256};
        // Padding decides how many bytes a group yields: "ab==" gives one, "abc=" two, "abcd"
        // three.
        const int count = thirdPad && fourthPad ? 1 : fourthPad ? 2 : 3;
        for (int i = 0; i < count; ++i)
            decoded += QChar(bytes[i] ^ 67);
    }
    return decoded;
}

QString AppendIsbnCheckDigit(const QString& text)
{
    if (text.size() != 9 || !AllDigits(text))
        return text;
    return text + IsbnCheckDigit(text);
}

QString IsbnForQuery(const QString& text)
{
    const QString isbn = NormalizeIsbn(text);
    if (isbn.size() > 11 && isbn.startsWith(QLatin1String("978")))
        return AppendIsbnCheckDigit(isbn.mid(3, 9));
    return isbn;
}

bool SameIsbn(const QString& a, const QString& b)
{
    const QString left = NormalizeIsbn(a);
    const QString right = NormalizeIsbn(b);
    if (left.isEmpty() || right.isEmpty())
        return false;
    if (left == right)
        return true;
    const QString left13 = IsbnAs13(left);
    return !left13.isEmpty() && left13 == IsbnAs13(right);
}

QString TScanResult::Message() const
{
    return QStringLiteral("Sorry, %1 is not an ISBN barcode.%2Please scan the code that starts with 978.")
        .arg(Data, QStringLiteral("\r\n"));
}

TScanResult ReadCueCatScan(const QString& raw)
{
    const QString data = DecodeScannerField(raw, 3);
    const QString type = DecodeScannerField(raw, 2);
    if (type != u"IBN" && type != u"IB5")
        return {{}, data};
    // Only the twelve digits before the EAN check digit count; an add-on is cut off.
    const QString digits = data.left(12);
    // All twelve must be digits with a Bookland prefix; the check digit is then computed from
    // them, not taken from the scan.
    if (digits.size() != 12 || !AllDigits(digits)
        || !(digits.startsWith(QLatin1String("978")) || digits.startsWith(QLatin1String("979"))))
        return {{}, data};
    return {IsbnOfBookland(digits + IsbnCheckDigit(digits)), data};
}

TScanResult ReadBarcodeDigits(const QString& digits)
{
    const QString code = digits.toUpper();
    if (code.size() == 10 && AllDigits(code.left(9)) && IsbnCheckDigit(code.left(9)) == code.back())
        return {code, digits};
    // Thirteen digits, or thirteen followed by a two- or five-digit add-on (15 or 18); only the
    // first thirteen are checked.
    if (!AllDigits(code) || (code.size() != 13 && code.size() != 15 && code.size() != 18))
        return {{}, digits};
    const QString ean = code.left(13);
    if (!(ean.startsWith(QLatin1String("978")) || ean.startsWith(QLatin1String("979")))
        || IsbnCheckDigit(ean.left(12)) != ean.back())
        return {{}, digits};
    return {IsbnOfBookland(ean), digits};
}
