/*
 * Sorts key presses into scans and typing with a three-state machine, each call answering with a
 * verdict: whether to swallow the key, which keys to replay, and in how many ms Idle is due if no
 * key comes. Key hands keys to Start while idle, which enters Capture on the hot key or Burst on a
 * digit or dot while Listening allows. Capture and Burst collect through Hold until Finish reports
 * the scan or GiveBack releases the held keys. Both empty FHeld and FText and return to Idle.
 */
#include "online/cScannerInput.h"

#include "platform/SettingsStore.h"

#include <QKeySequence>

const QString TScannerInput::Section = QStringLiteral("Scanner");

namespace {

// The digit keys of the main block, 1 to 9 and 0, by their X11 key codes: the same keys whatever layout
// is in force (an AZERTY keyboard types "&" there without Shift, as a scanner does not know).
constexpr quint32 FirstDigitKeyCode = 10;
// Indexed by key code minus FirstDigitKeyCode: key code 10 gives '1', 18 gives '9' and 19 gives
// '0'.
const char DigitRow[] = "1234567890";

bool IsEnter(const TKeyPress& key) { return key.Key == Qt::Key_Return || key.Key == Qt::Key_Enter; }

bool IsEndOfBurst(const TKeyPress& key) { return IsEnter(key) || key.Key == Qt::Key_Tab; }

bool IsModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta
           || key == Qt::Key_AltGr;
}

}  // namespace

void TScannerInput::LoadSettings(const TSettingsStore& settings)
{
    const QKeySequence keys = QKeySequence::fromString(
        settings.ReadString(Section, QStringLiteral("Hot Key"), QStringLiteral("Alt+F10")));
    if (!keys.isEmpty())
        HotKey = keys[0];
    KeyInterval = settings.ReadInteger(Section, QStringLiteral("Key Interval"), 50, 1, 1000);
}

QChar TScannerInput::ScanChar(const TKeyPress& key)
{
    // The below-128 test keeps out digits of other scripts, which isDigit also accepts.
    if (key.Text.size() == 1 && key.Text.at(0).isDigit() && key.Text.at(0).unicode() < 128)
        return key.Text.at(0);
    // Shift and the keypad flag do not block the mapping, but with Ctrl, Alt or Meta down the key
    // is left to its text. On AZERTY, key code 11 typing "é" yields '2'.
    const int modifiers = key.Modifiers & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (modifiers == 0 && key.ScanCode >= FirstDigitKeyCode && key.ScanCode < FirstDigitKeyCode + 10)
        return QLatin1Char(DigitRow[key.ScanCode - FirstDigitKeyCode]);
    if (key.Text.size() == 1)
        return key.Text.at(0);
    return {};
}

bool TScannerInput::IsHotKey(const TKeyPress& key) const
{
    // Only these four modifiers are compared, and exactly: Ctrl+Alt+F10 does not match Alt+F10.
    const int modifiers =
        key.Modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return key.Key == int(HotKey.key()) && modifiers == int(HotKey.keyboardModifiers());
}

// With no key, the held keys are replayed and the current key swallowed. With a key but nothing
// held, the empty verdict lets that key through untouched.
TKeyVerdict TScannerInput::GiveBack(const TKeyPress* key)
{
    TKeyVerdict verdict;
    verdict.Replay = FHeld;
    FHeld.clear();
    FText.clear();
    FState = TState::Idle;
    if (key) {
        if (verdict.Replay.isEmpty())
            return {};
        // Delivered after the held keys, so that the order of typing stays.
        verdict.Replay << *key;
    }
    verdict.Swallow = true;
    return verdict;
}

TKeyVerdict TScannerInput::Finish(bool cueCat)
{
    const TScan scan{FText, cueCat};
    FHeld.clear();
    FText.clear();
    FState = TState::Idle;
    if (OnScan)
        OnScan(scan);
    return {true, {}, -1};
}

// Each held key restarts the timing from its own time. With MaxLength 100, the 101st character
// turns the whole collection into typing.
TKeyVerdict TScannerInput::Hold(const TKeyPress& key, QChar c)
{
    FHeld << key;
    FText += c;
    FLast = key.Time;
    if (FText.size() > MaxLength)
        return GiveBack(nullptr);
    return {true, {}, FState == TState::Capture ? Silence : KeyInterval};
}

TKeyVerdict TScannerInput::Start(const TKeyPress& key)
{
    // The hot key is checked before Listening, so a CueCat capture starts even when plain scanners
    // are not listened for. The hot key itself is never held or replayed.
    if (IsHotKey(key)) {
        FState = TState::Capture;
        FLast = key.Time;
        return {true, {}, Silence};
    }
    if (key.AutoRepeat || !(Listening && Listening()))
        return {};
    const QChar c = ScanChar(key);
    if (!c.isDigit() && c != u'.')
        return {};
    FState = TState::Burst;
    return Hold(key, c);
}

TKeyVerdict TScannerInput::Key(const TKeyPress& key)
{
    // Shift and its kind type nothing; a scanner presses Shift for capitals.
    if (IsModifierKey(key.Key))
        return FState == TState::Idle ? TKeyVerdict{} : TKeyVerdict{true, {}, Idle(key.Time).WakeIn};
    switch (FState) {
    case TState::Idle:
        return Start(key);
    case TState::Capture: {
        // The silence ran out before this key: the old capture is given back and the key starts
        // afresh. If Start does not take it, the key is added to the replay after the held keys.
        if (key.Time - FLast > Silence) {
            TKeyVerdict verdict = GiveBack(nullptr);
            const TKeyVerdict next = Start(key);
            if (!next.Swallow) {
                verdict.Replay << key;
                verdict.Swallow = true;
            }
            return verdict;
        }
        if (IsEnter(key))
            return Finish(true);
        if (key.Key == Qt::Key_Escape) {
            TKeyVerdict verdict = GiveBack(nullptr);
            verdict.Swallow = true;
            return verdict;
        }
        // Keys without text are swallowed but do not refresh FLast.
        if (key.Text.isEmpty())
            return {true, {}, Silence};
        return Hold(key, key.Text.at(0));
    }
    case TState::Burst: {
        if (key.Time - FLast > KeyInterval || key.AutoRepeat)
            return GiveBack(&key);
        if (IsHotKey(key)) {
            TKeyVerdict verdict = GiveBack(nullptr);
            FState = TState::Capture;
            FLast = key.Time;
            verdict.Swallow = true;
            verdict.WakeIn = Silence;
            return verdict;
        }
        const bool cueCat = FText.startsWith(QLatin1Char('.'));
        if (IsEndOfBurst(key)) {
            // A plain scan needs at least 10 characters: nine digits then Enter are given back,
            // with Enter replayed last.
            const bool complete = cueCat ? FText.count(QLatin1Char('.')) >= 4 : FText.size() >= 10;
            if (complete)
                return Finish(cueCat);
            return GiveBack(&key);
        }
        const QChar c = cueCat ? (key.Text.isEmpty() ? QChar() : key.Text.at(0)) : ScanChar(key);
        const bool fits =
            cueCat ? !c.isNull() : c.isDigit() || ((c == u'X' || c == u'x') && FText.size() == 9);
        if (!fits)
            return GiveBack(&key);
        return Hold(key, cueCat ? c : c.toUpper());
    }
    }
    return {};
}

TKeyVerdict TScannerInput::Idle(qint64 now)
{
    switch (FState) {
    case TState::Idle:
        return {};
    case TState::Capture:
        if (now - FLast >= Silence)
            return GiveBack(nullptr);
        // WakeIn is the time left: with KeyInterval 50, a last key at 1000 and now 1030, it is 20.
        // At 1050 the burst is given back.
        return {false, {}, int(Silence - (now - FLast))};
    case TState::Burst:
        if (now - FLast >= KeyInterval)
            return GiveBack(nullptr);
        return {false, {}, int(KeyInterval - (now - FLast))};
    }
    return {};
}
