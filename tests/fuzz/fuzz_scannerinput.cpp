// Feeds timed key presses to the scanner input. Each four bytes are one press: the time since the last
// one, the key, the text and flags. Whatever the keys, no press may be delivered twice or out of order,
// and every press with text that is neither delivered nor an ending key went into a scan; once the keys
// fall silent nothing stays held.

#include "online/cCueCat.h"
#include "online/cScannerInput.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

TKeyPress Press(const std::uint8_t* bytes, qint64 time)
{
    static const int keys[] = {Qt::Key_0,      Qt::Key_1,   Qt::Key_5,      Qt::Key_9,
                               Qt::Key_Return, Qt::Key_Tab, Qt::Key_Escape, Qt::Key_F10,
                               Qt::Key_Shift,  Qt::Key_A,   Qt::Key_Period, Qt::Key_X};
    TKeyPress key;
    key.Time = time;
    key.Key = keys[bytes[1] % (sizeof keys / sizeof *keys)];
    const char c = char(bytes[2]);
    if (key.Key == Qt::Key_Return)
        key.Text = QStringLiteral("\r");
    else if (key.Key == Qt::Key_Tab)
        key.Text = QStringLiteral("\t");
    else if (key.Key == Qt::Key_Escape)
        key.Text = QStringLiteral("\x1b");
    else if (key.Key != Qt::Key_F10 && key.Key != Qt::Key_Shift && c >= 0x20 && c < 0x7f)
        key.Text = QString(QLatin1Char(c));
    key.ScanCode = bytes[3] & 0x1f;
    key.Modifiers = bytes[3] & 0x20 ? int(Qt::AltModifier) : 0;
    key.AutoRepeat = bytes[3] & 0x40;
    return key;
}

bool IsEnding(const TKeyPress& key)
{
    return key.Key == Qt::Key_Return || key.Key == Qt::Key_Tab || key.Key == Qt::Key_Escape;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    TScannerInput input;
    input.Listening = [] { return true; };
    qsizetype scanned = 0;
    input.OnScan = [&](const TScan& scan) {
        scanned += scan.Raw.size();
        // Whatever was typed, reading it as a barcode never fails.
        (void)(scan.CueCat ? ReadCueCatScan(scan.Raw) : ReadBarcodeDigits(scan.Raw));
    };
    std::vector<TKeyPress> fed;
    std::set<qint64> delivered;
    qint64 lastDelivered = -1;
    const auto deliver = [&](const TKeyPress& key) {
        Require(key.Time > lastDelivered);
        lastDelivered = key.Time;
        delivered.insert(key.Time);
    };
    const auto take = [&](const TKeyVerdict& verdict) {
        for (const TKeyPress& key : verdict.Replay)
            deliver(key);
    };
    qint64 time = 0;
    for (std::size_t at = 0; at + 4 <= size; at += 4) {
        time += 1 + data[at] * 4;  // every press has a time of its own, which names it here
        if (data[at] == 0xff) {
            take(input.Idle(time));
            continue;
        }
        const TKeyPress key = Press(data + at, time);
        fed.push_back(key);
        const TKeyVerdict verdict = input.Key(key);
        take(verdict);
        if (!verdict.Swallow)
            deliver(key);
    }
    take(input.Idle(time + 100000));
    Require(!input.Capturing());
    Require(input.Idle(time + 200000).Replay.isEmpty());

    qsizetype kept = 0;
    qsizetype keptOrdinary = 0;
    for (const TKeyPress& key : fed)
        if (!key.Text.isEmpty() && !delivered.count(key.Time)) {
            ++kept;
            keptOrdinary += !IsEnding(key);
        }
    Require(scanned >= keptOrdinary && scanned <= kept);
    return 0;
}
