/*
 * A picture field editor showing a file name, a preview in a scroll area and a thumbnail with the
 * picture's size, with buttons to browse, clear, copy and paste. Each file name set redraws
 * through Refresh, which loads the picture with the image base folder at the preview's current
 * size. Dropped or pasted files are not linked at once: FileDropped keeps the path and opens a
 * menu to link it or copy it into the image folder first. User changes emit Changed.
 */
#include "edit/frPictureField.h"

#include "app/cGatherixPrefs.h"
#include "app/cGlobal.h"
#include "edit/cPictureField.h"
#include "model/cModelOptions.h"
#include "views/cDetails.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QString LocalFile(const QMimeData* data)
{
    // Returns the first local file among the URLs; other URLs are skipped and none gives an empty
    // string.
    if (!data || !data->hasUrls())
        return {};
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            return url.toLocalFile();
    return {};
}

}  // namespace

TfrPictureField::TfrPictureField(const QString& name, QWidget* parent)
    : QWidget(parent), laCaption(new QLabel), laFileName(new QLabel), imPreview(new QLabel),
      imThumbnail(new QLabel), laSize(new QLabel), laHint(new QLabel(PictureHint())), pnPreview(new QScrollArea),
      btBrowse(new QPushButton(QStringLiteral("Browse..."))), btClear(new QPushButton(QStringLiteral("Clear"))),
      btCopy(new QPushButton(QStringLiteral("Copy"))), btPaste(new QPushButton(QStringLiteral("Paste"))),
      pmDrop(new QMenu(this))
{
    // Object names carry `name`, so name "Cover" gives frCoverPicture, laCover and btCoverBrowse.
    setObjectName(QStringLiteral("fr%1Picture").arg(name));
    auto named = [&](QWidget* widget, const char* prefix) {
        widget->setObjectName(QString::fromLatin1(prefix) + name);
    };
    named(laFileName, "la");
    named(imPreview, "im");
    named(pnPreview, "pn");
    named(laSize, "laSize");
    named(laHint, "laHint");
    btBrowse->setObjectName(QStringLiteral("bt%1Browse").arg(name));
    btClear->setObjectName(QStringLiteral("bt%1Clear").arg(name));
    btCopy->setObjectName(QStringLiteral("bt%1Copy").arg(name));
    btPaste->setObjectName(QStringLiteral("bt%1Paste").arg(name));
    btPaste->setToolTip(QStringLiteral("Paste a picture or a picture file from the clipboard"));
    setAcceptDrops(true);

    QFont bold = laCaption->font();
    bold.setBold(true);
    laCaption->setFont(bold);
    laFileName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    laFileName->setMinimumWidth(50);
    imPreview->setAlignment(Qt::AlignCenter);
    pnPreview->setWidget(imPreview);
    // The preview label keeps the size Refresh gives it, so a picture larger than the area
    // scrolls.
    pnPreview->setWidgetResizable(false);
    pnPreview->setAlignment(Qt::AlignCenter);
    pnPreview->setMinimumSize(120, 120);
    pnPreview->setBackgroundRole(QPalette::Base);
    imThumbnail->setFixedSize(34, 34);
    imThumbnail->setFrameShape(QFrame::Box);
    imThumbnail->setAlignment(Qt::AlignCenter);
    laHint->setWordWrap(true);
    laHint->setAlignment(Qt::AlignCenter);
    laHint->setForegroundRole(QPalette::PlaceholderText);

    auto* buttons = new QHBoxLayout;
    for (QWidget* widget : {static_cast<QWidget*>(imThumbnail), static_cast<QWidget*>(laSize)})
        buttons->addWidget(widget);
    buttons->addStretch();
    for (QPushButton* button : {btBrowse, btClear, btCopy, btPaste})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(laCaption);
    layout->addWidget(laFileName);
    auto* stack = new QGridLayout;
    // Preview and hint share one grid cell; Refresh shows one or the other.
    stack->addWidget(pnPreview, 0, 0);
    stack->addWidget(laHint, 0, 0);
    layout->addLayout(stack, 1);
    layout->addLayout(buttons);

    acLinkDropped = pmDrop->addAction(QStringLiteral("Link to dropped file"), this,
                                      &TfrPictureField::acLinkDroppedExecute);
    acLinkDropped->setObjectName(QStringLiteral("acLinkDropped%1").arg(name));
    acCopyDropped = pmDrop->addAction(QStringLiteral("Copy dropped file to default image folder, then link"), this,
                                      &TfrPictureField::acCopyDroppedExecute);
    acCopyDropped->setObjectName(QStringLiteral("acCopyDropped%1").arg(name));
    connect(btBrowse, &QPushButton::clicked, this, &TfrPictureField::btBrowseClick);
    connect(btClear, &QPushButton::clicked, this, &TfrPictureField::btClearClick);
    connect(btCopy, &QPushButton::clicked, this, &TfrPictureField::btCopyClick);
    connect(btPaste, &QPushButton::clicked, this, &TfrPictureField::btPasteClick);
    // Sets the initial display from the empty file name.
    Refresh();
}

void TfrPictureField::SetFileName(const QString& name)
{
    FFileName = name;
    Refresh();
}

void TfrPictureField::SetCaption(const QString& caption) { laCaption->setText(caption); }

void TfrPictureField::SetStretched(bool stretched)
{
    FStretched = stretched;
    Refresh();
}

void TfrPictureField::Refresh()
{
    // Loaded for the scroll area's viewport size, so with stretching on the preview follows the
    // visible area.
    const TPictureView view =
        LoadPictureView(FFileName, ModelOptions().ImageBaseFolder, pnPreview->viewport()->size(), FStretched);
    FThumbnail = view.Thumbnail;
    imPreview->setPixmap(view.Loaded() ? QPixmap::fromImage(view.Preview) : QPixmap());
    // The label is sized to the picture so the scroll area scrolls over it; with nothing loaded it
    // shrinks to zero and is hidden.
    imPreview->resize(view.Loaded() ? view.Preview.size() : QSize(0, 0));
    imPreview->setVisible(view.Loaded());
    imThumbnail->setPixmap(view.Loaded() ? QPixmap::fromImage(view.Thumbnail) : QPixmap());
    laSize->setText(view.SizeText);
    laHint->setVisible(!view.Loaded());
    // Copy is enabled only when a picture loaded.
    btCopy->setEnabled(view.Loaded());
    ShowFileName();
}

void TfrPictureField::ShowFileName()
{
    // Long paths are elided in the middle to the label's width, at least 50 pixels; the full path
    // stays in the tooltip.
    laFileName->setText(laFileName->fontMetrics().elidedText(FFileName, Qt::ElideMiddle,
                                                             std::max(50, laFileName->width())));
    laFileName->setToolTip(FFileName);
}

void TfrPictureField::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only a stretched picture depends on the size, so other resizes just fit the name again.
    if (FStretched && !FFileName.isEmpty())
        Refresh();
    else
        ShowFileName();
}

void TfrPictureField::btBrowseClick()
{
    // A reference into the preferences, so the chosen folder is remembered; the image base folder
    // is the start while none is remembered.
    QString& folder = Prefs().LastImageFolder;
    if (folder.isEmpty())
        folder = ModelOptions().ImageBaseFolder;
    const QString path = FileDialogs().OpenFile(QStringLiteral("Open Picture"), folder, PictureFileFilter());
    if (path.isEmpty())
        return;
    // The stored file name is always absolute.
    folder = QFileInfo(path).absolutePath();
    SetFileName(QFileInfo(path).absoluteFilePath());
    emit Changed();
}

void TfrPictureField::btClearClick()
{
    SetFileName(QString());
    emit Changed();
}

void TfrPictureField::btCopyClick()
{
    // Loaded again with an empty size and stretching off rather than reusing the scaled preview.
    const TPictureView view = LoadPictureView(FFileName, ModelOptions().ImageBaseFolder, {}, false);
    if (view.Loaded())
        QApplication::clipboard()->setImage(view.Preview);
}

void TfrPictureField::btPasteClick()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // A copied file goes the drop way, with the menu below the Paste button; only image data on
    // the clipboard is saved as a new file.
    if (const QString file = LocalFile(data); !file.isEmpty()) {
        FileDropped(file, btPaste->mapToGlobal(btPaste->rect().bottomLeft()));
        return;
    }
    const QImage picture = QApplication::clipboard()->image();
    if (picture.isNull())
        return;
    // TitleForPaste is optional; without it an empty title is passed.
    const QString title = TitleForPaste ? TitleForPaste() : QString();
    // If saving gives no path, the field is left unchanged.
    if (const auto path = SavePastedPicture(picture, ModelOptions().ImageBaseFolder, title)) {
        SetFileName(*path);
        emit Changed();
    }
}

void TfrPictureField::dragEnterEvent(QDragEnterEvent* event)
{
    // Only drags carrying a local file are accepted; others show as refused.
    if (!LocalFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TfrPictureField::dropEvent(QDropEvent* event)
{
    const QString file = LocalFile(event->mimeData());
    if (file.isEmpty())
        return;
    event->acceptProposedAction();
    FileDropped(file, mapToGlobal(event->position().toPoint()));
}

void TfrPictureField::FileDropped(const QString& path, const QPoint& at)
{
    // Kept for whichever menu action runs later.
    FDroppedFile = path;
    // Copying needs an image base folder, so its action is disabled when none is set.
    acCopyDropped->setEnabled(!ModelOptions().ImageBaseFolder.isEmpty());
    pmDrop->popup(at);
}

void TfrPictureField::acLinkDroppedExecute()
{
    if (FDroppedFile.isEmpty())
        return;
    SetFileName(FDroppedFile);
    emit Changed();
}

void TfrPictureField::acCopyDroppedExecute()
{
    if (FDroppedFile.isEmpty())
        return;
    // The folder is created before copying; if the copy gives no path, the field stays unchanged.
    QDir().mkpath(ModelOptions().ImageBaseFolder);
    if (const auto copied = CopyCoverToFolder(FDroppedFile, ModelOptions().ImageBaseFolder)) {
        SetFileName(*copied);
        emit Changed();
    }
}
