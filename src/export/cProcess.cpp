/*
 * Tracks a long job. Start resets the flags and logs a time stamp. SetProgress and SetMessage send
 * updates to the progress window when there is one and ShowWindow is on, and to the callbacks
 * otherwise. Finish logs the end and hides the window.
 */
#include "export/cProcess.h"

#include "platform/Messenger.h"

#include <QLocale>

namespace {

TProgressWindowFactory& Factory()
{
    static TProgressWindowFactory factory;
    return factory;
}

QString Stamp() { return QLocale().toString(Now(), QLocale::ShortFormat); }

}  // namespace

void SetProgressWindowFactory(TProgressWindowFactory factory) { Factory() = std::move(factory); }

// The window is made once, from the factory installed at this moment; a later factory leaves this
// process as it is.
TProcess::TProcess(QObject* owner) : FOwner(owner), FWindow(Factory() ? Factory()(*this, owner) : nullptr) {}

TProcess::~TProcess() = default;

void TProcess::Start()
{
    Position = 0;
    Cancelled = false;
    Stopped = false;
    if (WindowShown())
        FWindow->Show();
    Log << QStringLiteral("Start: ") + Stamp();
}

void TProcess::SetProgress(int value)
{
    Position = value;
    if (Max != 0) {
        Position = value % Max;
        // Example: with Max 200, a value of 250 wraps to Position 50, which is 25 percent. The
        // 64-bit product keeps the value times 100 from overflowing int.
        const int percent = int(qint64(Position) * 100 / Max);
        if (WindowShown()) {
            if (FWindow->Percent() != percent)
                FWindow->SetPercent(percent);
        } else if (OnProgress) {
            OnProgress(*this, percent);
        }
    }
    if (WindowShown())
        FWindow->ProcessEvents();
}

void TProcess::SetMessage(const QString& text)
{
    if (WindowShown()) {
        FWindow->SetMessage(text);
        FWindow->ProcessEvents();
    } else if (OnMessage) {
        OnMessage(*this, text);
    }
}

void TProcess::SetCaption(const QString& text)
{
    if (FWindow)
        FWindow->SetCaption(text);
}

void TProcess::Finish()
{
    Log << QStringLiteral("End  : ") + Stamp();
    if (WindowShown())
        FWindow->Hide();
}
