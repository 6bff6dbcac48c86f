/*
 * Routes pictures to a handler from three places: a chosen file, the clipboard, and drops or
 * Ctrl+V caught by an event filter on the window and its current children. acPastePicture is
 * enabled only while the clipboard holds a picture, kept up to date through ClipboardChanged. Both
 * the object and the action are parented to the window, so they live exactly as long as it does.
 */
#include "online/fPictureInput.h"

#include "app/cGlobal.h"
#include "online/cBarcodePicture.h"
#include "platform/Messenger.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QStandardPaths>
#include <QWidget>

TPictureInput::TPictureInput(QWidget& window, THandler handler)
    : QObject(&window), acPastePicture(new QAction(QStringLiteral("Paste Picture"), &window)),
      FHandler(std::move(handler))
{
    acPastePicture->setObjectName(QStringLiteral("acPastePicture"));
    acPastePicture->setShortcut(QKeySequence::Paste);
    // The shortcut only fires while focus is inside this window, so two windows that each have a
    // TPictureInput do not compete for Ctrl+V.
    acPastePicture->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    window.addAction(acPastePicture);
    connect(acPastePicture, &QAction::triggered, this, &TPictureInput::PastePicture);
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TPictureInput::ClipboardChanged);
    // Sets the action's initial state, since dataChanged only reports later changes.
    ClipboardChanged();

    // Drops land on the control under the mouse: the edit boxes take dropped text themselves.
    window.setAcceptDrops(true);
    window.installEventFilter(this);
    // Only children that exist now are filtered; controls added later do not get drop or paste
    // handling.
    for (QWidget* child : window.findChildren<QWidget*>())
        child->installEventFilter(this);
}

void TPictureInput::ChooseFile()
{
    const QString file =
        FileDialogs().OpenFile(QStringLiteral("Read Barcodes From Picture"),
                               QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                               QStringLiteral("Pictures (*.jpg *.jpeg *.png *.bmp *.gif)"));
    if (!file.isEmpty())
        FHandler(ReadPictureFileCodes(file));
}

void TPictureInput::PastePicture()
{
    if (const QMimeData* data = QApplication::clipboard()->mimeData(); data && HoldsPicture(*data))
        Take(*data);
}

void TPictureInput::Take(const QMimeData& data)
{
    // The busy cursor stays up while the picture is read and the handler runs.
    const TBusyCursor busy;
    FHandler(ReadMimePictureCodes(data));
}

void TPictureInput::BindPasteButton(QAbstractButton& button)
{
    button.setEnabled(acPastePicture->isEnabled());
    connect(&button, &QAbstractButton::clicked, acPastePicture, &QAction::trigger);
    // The button copies the action's state now and again on each `changed`, so it follows the
    // clipboard.
    connect(acPastePicture, &QAction::changed, &button,
            [this, &button] { button.setEnabled(acPastePicture->isEnabled()); });
}

void TPictureInput::ClipboardChanged()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    acPastePicture->setEnabled(data && HoldsPicture(*data));
}

// Drag events without a picture, and key presses other than Paste, fall through to the base, so an
// edit box still takes dropped or pasted text itself.
bool TPictureInput::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // This cast also serves DragEnter, since QDragEnterEvent derives from QDragMoveEvent.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (!drag->mimeData() || !HoldsPicture(*drag->mimeData()))
            break;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!drop->mimeData() || !HoldsPicture(*drop->mimeData()))
            break;
        drop->acceptProposedAction();
        Take(*drop->mimeData());
        return true;
    }
    case QEvent::KeyPress:
        // An edit box pastes text itself; a picture on the clipboard is read instead.
        if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste) && acPastePicture->isEnabled()) {
            PastePicture();
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
