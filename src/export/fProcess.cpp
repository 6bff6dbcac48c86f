/*
 * Shows a TProcess's progress in a dialog that implements TProgressWindow. The constructor builds
 * a message over a bar, a second message and bar that start hidden, and a Cancel button that only
 * tells the process to cancel. The job drives the window through Show, SetMessage, SetPercent and
 * ProcessEvents; the last one lets queued events, such as the Cancel click, through while the job
 * runs. Install registers a factory so that the program's progress windows are made as this
 * dialog.
 */
#include "export/fProcess.h"

#include "app/fFormPlacement.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TfmProcess::TfmProcess(TProcess& process, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      laMessage(new QLabel(QStringLiteral("Working..."))), pbProgress(new QProgressBar),
      laMessage2(new QLabel), pbProgress2(new QProgressBar),
      btCancel(new QPushButton(QStringLiteral("Cancel"))), FProcess(process)
{
    setObjectName(QStringLiteral("fmProcess"));
    setWindowTitle(QStringLiteral("Process"));
    // The job reads the collection between the events it lets through: nothing but Cancel may change
    // anything while it runs (deleting a book being exported would leave the job a dangling item).
    setWindowModality(Qt::ApplicationModal);
    laMessage->setObjectName(QStringLiteral("laMessage"));
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    btCancel->setObjectName(QStringLiteral("btCancel"));
    // Both bars run from 0 to 100, so SetPercent takes a percentage directly.
    for (QProgressBar* bar : {pbProgress, pbProgress2})
        bar->setRange(0, 100);
    // Nothing in the shown code shows the second message and bar again.
    laMessage2->hide();
    pbProgress2->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(laMessage);
    layout->addWidget(pbProgress);
    layout->addWidget(laMessage2);
    layout->addWidget(pbProgress2);
    layout->addWidget(btCancel, 0, Qt::AlignHCenter);
    connect(btCancel, &QPushButton::clicked, this, [this] { FProcess.Cancel(); });
    // A height of 0 lets the layout settle on its smallest height at the fixed width.
    resize(360, 0);
}

void TfmProcess::Show()
{
    // Centred over the owner each time it is shown.
    CenterOver(this, parentWidget());
    show();
}

void TfmProcess::Hide() { hide(); }

int TfmProcess::Percent() const { return pbProgress->value(); }

void TfmProcess::SetPercent(int percent) { pbProgress->setValue(percent); }

void TfmProcess::SetMessage(const QString& text) { laMessage->setText(text); }

void TfmProcess::SetCaption(const QString& text) { setWindowTitle(text); }

void TfmProcess::ProcessEvents() { QCoreApplication::processEvents(); }

void TfmProcess::Install()
{
    SetProgressWindowFactory([](TProcess& process, QObject* owner) -> std::unique_ptr<TProgressWindow> {
        // An owner that is not a widget becomes nullptr here, giving a window without a parent.
        return std::make_unique<TfmProcess>(process, qobject_cast<QWidget*>(owner));
    });
}
