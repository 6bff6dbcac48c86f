#pragma once
// A long job (an export, a print run) with its progress, its messages, a Cancel the user can press and
// a small log. Where progress goes is a window the widgets library supplies through a factory; without
// one (the command line, tests) or with ShowWindow off it goes to the callbacks.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QObject;
class TProcess;

// The progress window as a job sees it.
class TProgressWindow {
public:
    virtual ~TProgressWindow() = default;
    // Shown without blocking the job, centred over the job's owner; while it is shown the program's
    // other windows take no input.
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual int Percent() const = 0;
    virtual void SetPercent(int percent) = 0;
    virtual void SetMessage(const QString& text) = 0;
    virtual void SetCaption(const QString& text) = 0;
    // Lets waiting events through, so that Cancel can be pressed during the job.
    virtual void ProcessEvents() = 0;
};

using TProgressWindowFactory =
    std::function<std::unique_ptr<TProgressWindow>(TProcess& process, QObject* owner)>;
// Installs the widgets library's window (nullptr: none, progress goes to the callbacks).
void SetProgressWindowFactory(TProgressWindowFactory factory);

class TProcess {
public:
    explicit TProcess(QObject* owner = nullptr);
    virtual ~TProcess();
    TProcess(const TProcess&) = delete;
    TProcess& operator=(const TProcess&) = delete;

    bool ShowWindow = true;
    bool Cancelled = false;  // the Cancel button
    bool Stopped = false;    // the job itself
    std::function<void(TProcess&, int percent)> OnProgress;
    std::function<void(TProcess&, const QString& text)> OnMessage;
    QStringList Log;
    int Max = 0;  // steps; 0 for unknown
    int Position = 0;

    void Start();
    void SetProgress(int value);
    void SetMessage(const QString& text);
    void SetCaption(const QString& text);
    bool IsCancelled() const { return Cancelled || Stopped; }
    void Stop() { Stopped = true; }
    void Cancel() { Cancelled = true; }
    void Finish();
    TProgressWindow* Window() const { return FWindow.get(); }

private:
    bool WindowShown() const { return ShowWindow && FWindow; }

    QObject* FOwner;
    std::unique_ptr<TProgressWindow> FWindow;
};
