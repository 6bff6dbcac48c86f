#pragma once
// The progress window of a long job: "Working..." over a bar, a Cancel button; it stays on top and does
// not block the job that drives it.

#include "export/cProcess.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class TfmProcess : public QDialog, public TProgressWindow {
    Q_OBJECT

public:
    TfmProcess(TProcess& process, QWidget* owner);

    void Show() override;
    void Hide() override;
    int Percent() const override;
    void SetPercent(int percent) override;
    void SetMessage(const QString& text) override;
    void SetCaption(const QString& text) override;
    void ProcessEvents() override;

    // Makes the program's jobs show this window.
    static void Install();

    QLabel* laMessage;
    QProgressBar* pbProgress;
    QLabel* laMessage2;
    QProgressBar* pbProgress2;
    QPushButton* btCancel;

private:
    TProcess& FProcess;
};
