#pragma once
// Tells a barcode scanner's keystrokes from typing. A CueCat announces its scan with the hot key and
// ends it with Enter; a plain scanner types its digits far faster than a person and ends them with Enter
// or Tab. Either way the scan's keys are kept from the controls, and keys that prove to be typing are
// handed back to be delivered after all.

#include "platform/KeyEventFilter.h"

#include <QKeyCombination>
#include <QString>
#include <functional>

class TSettingsStore;

// A scan as typed: the CueCat's encoded text, or a plain scanner's digits.
struct TScan {
    QString Raw;
    bool CueCat = false;
};

class TScannerInput {
public:
    // Settings section "Scanner": "Hot Key" (default "Alt+F10") and "Key Interval" (ms, default 50).
    static const QString Section;
    void LoadSettings(const TSettingsStore& settings);

    QKeyCombination HotKey{Qt::AltModifier, Qt::Key_F10};
    int KeyInterval = 50;  // ms between the keys of a plain scanner, at most
    int Silence = 500;     // ms without a key that end a capture
    int MaxLength = 100;   // characters a capture takes at most
    // Whether plain scanners are listened for now (someone takes their scans).
    std::function<bool()> Listening;
    // A whole scan arrived.
    std::function<void(const TScan& scan)> OnScan;

    TKeyVerdict Key(const TKeyPress& key);
    // No key arrived: a capture that fell silent ends, and held digits prove to be typing.
    TKeyVerdict Idle(qint64 now);

    bool Capturing() const { return FState == TState::Capture; }
    // The character a key stands for in a scan: digits by the physical key, whatever the layout.
    static QChar ScanChar(const TKeyPress& key);

private:
    enum class TState { Idle, Capture, Burst };
    // Ends what was held as typing: the held keys are delivered, then `key` (when given).
    TKeyVerdict GiveBack(const TKeyPress* key);
    TKeyVerdict Start(const TKeyPress& key);
    TKeyVerdict Hold(const TKeyPress& key, QChar c);
    TKeyVerdict Finish(bool cueCat);
    bool IsHotKey(const TKeyPress& key) const;

    TState FState = TState::Idle;
    QList<TKeyPress> FHeld;
    QString FText;
    qint64 FLast = 0;
};
