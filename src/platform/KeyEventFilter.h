#pragma once
// Sees every key press of the program before any control does, as the scanner input needs it: a handler
// decides for each press whether it is kept from the controls, and may hand back presses it held
// earlier, which are then delivered to the focused control as if typed now.

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QKeyEvent;
class QTimer;

// One key press: when (ms), the key, the text it types, the physical key (the platform's native scan
// code, which does not depend on the keyboard layout) and the modifiers.
struct TKeyPress {
    qint64 Time = 0;
    int Key = 0;
    QString Text;
    quint32 ScanCode = 0;
    int Modifiers = 0;
    bool AutoRepeat = false;
};

// What becomes of a key press: kept from the controls, and the presses to deliver now, in order. Asks to
// be called again (Idle) in WakeIn ms when a decision waits for time to pass.
struct TKeyVerdict {
    bool Swallow = false;
    QList<TKeyPress> Replay;
    int WakeIn = -1;
};

class TKeyEventFilter : public QObject {
public:
    using TKeyHandler = std::function<TKeyVerdict(const TKeyPress& key)>;
    using TIdleHandler = std::function<TKeyVerdict(qint64 now)>;

    // Installs itself on the application object.
    TKeyEventFilter(TKeyHandler onKey, TIdleHandler onIdle, QObject* parent = nullptr);
    ~TKeyEventFilter() override;

    // The press an event stands for.
    static TKeyPress PressOf(const QKeyEvent& event, qint64 time);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Apply(const TKeyVerdict& verdict, QObject* current = nullptr, qint64 currentTime = -1);
    void Deliver(const TKeyPress& key, QObject* target);

    TKeyHandler FOnKey;
    TIdleHandler FOnIdle;
    QTimer* FTimer;
    bool FReplaying = false;
    // A press travels from the control it is meant for up to its parents, through this filter each time:
    // only its first stop counts.
    const QEvent* FLastEvent = nullptr;
    quint64 FLastStamp = 0;
    int FLastKey = 0;
    // Where each press kept from the controls was going, by its time: a press given back goes there.
    QHash<qint64, QPointer<QObject>> FTargets;
};
