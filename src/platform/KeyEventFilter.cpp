/*
 * Installs one application-wide filter that turns each key press reaching a widget into a
 * TKeyPress on a shared millisecond clock and lets the key handler judge it. Swallowed presses are
 * remembered by time together with the object they were aimed at, so a later verdict, from a key
 * or from the idle timer, can replay them there as press and release pairs. The single-shot timer
 * calls the idle handler when a verdict asks to be woken.
 */
#include "platform/KeyEventFilter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWindow>

namespace {

// Milliseconds since the first call; the static timer starts once, so every press and idle time
// shares one origin.
qint64 Clock()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

}  // namespace

TKeyEventFilter::TKeyEventFilter(TKeyHandler onKey, TIdleHandler onIdle, QObject* parent)
    : QObject(parent), FOnKey(std::move(onKey)), FOnIdle(std::move(onIdle)), FTimer(new QTimer(this))
{
    FTimer->setSingleShot(true);
    connect(FTimer, &QTimer::timeout, this, [this] { Apply(FOnIdle(Clock())); });
    QCoreApplication::instance()->installEventFilter(this);
}

TKeyEventFilter::~TKeyEventFilter()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

TKeyPress TKeyEventFilter::PressOf(const QKeyEvent& event, qint64 time)
{
    return {time,
            event.key(),
            event.text(),
            event.nativeScanCode(),
            int(event.modifiers()),
            event.isAutoRepeat()};
}

bool TKeyEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || FReplaying || !watched->isWidgetType())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Pointer, timestamp and key together recognize the same event climbing through parent
    // widgets, so only its first stop is judged.
    if (event == FLastEvent && key->timestamp() == FLastStamp && key->key() == FLastKey)
        return false;
    FLastEvent = event;
    FLastStamp = key->timestamp();
    FLastKey = key->key();
    const TKeyPress press = PressOf(*key, Clock());
    const TKeyVerdict verdict = FOnKey(press);
    if (verdict.Swallow)
        FTargets.insert(press.Time, watched);
    Apply(verdict, watched, press.Time);
    return verdict.Swallow;
}

void TKeyEventFilter::Apply(const TKeyVerdict& verdict, QObject* current, qint64 currentTime)
{
    for (const TKeyPress& key : verdict.Replay) {
        // Unknown times and destroyed targets fall back to the focused object.
        QObject* target = key.Time == currentTime ? current : FTargets.value(key.Time).data();
        Deliver(key, target ? target : QGuiApplication::focusObject());
    }
    // Presses are kept only while a scan may still claim them.
    if (verdict.WakeIn < 0)
        FTargets.clear();
    if (verdict.WakeIn >= 0)
        FTimer->start(verdict.WakeIn);
    else
        FTimer->stop();
}

void TKeyEventFilter::Deliver(const TKeyPress& key, QObject* target)
{
    if (!target)
        return;
    // Makes eventFilter pass these synthetic events through without judging them again.
    FReplaying = true;
    const auto modifiers = Qt::KeyboardModifiers(key.Modifiers);
    QKeyEvent press(QEvent::KeyPress, key.Key, modifiers, key.ScanCode, 0, 0, key.Text);
    QKeyEvent release(QEvent::KeyRelease, key.Key, modifiers, key.ScanCode, 0, 0, key.Text);
    QCoreApplication::sendEvent(target, &press);
    QCoreApplication::sendEvent(target, &release);
    FReplaying = false;
}
