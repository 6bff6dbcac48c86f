#pragma once
// A cover picture field of the item dialogs: the file name, a preview fitted to its panel, the 32x32
// thumbnail and the picture's size, with Browse..., Clear, Copy and Paste, and files dropped on it
// linked or copied into the image folder.

#include <QImage>
#include <QWidget>
#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;

class TfrPictureField : public QWidget {
    Q_OBJECT

public:
    // `name` prefixes the object names of the parts ("Front" gives btFrontBrowse, ...).
    TfrPictureField(const QString& name, QWidget* parent = nullptr);

    QString FileName() const { return FFileName; }
    void SetFileName(const QString& name);
    void SetCaption(const QString& caption);
    void SetStretched(bool stretched);
    // The 32x32 thumbnail of the picture shown; null without one.
    QImage Thumbnail() const { return FThumbnail; }
    // Supplies the title that names a pasted picture's file.
    std::function<QString()> TitleForPaste;

    void btBrowseClick();
    void btClearClick();
    void btCopyClick();
    void btPasteClick();
    // A file dropped on the field: remembered while the menu asks what to do with it.
    void FileDropped(const QString& path, const QPoint& at);
    void acLinkDroppedExecute();
    void acCopyDroppedExecute();

    QLabel* laCaption;
    QLabel* laFileName;
    QLabel* imPreview;
    QLabel* imThumbnail;
    QLabel* laSize;
    QLabel* laHint;
    QScrollArea* pnPreview;
    QPushButton* btBrowse;
    QPushButton* btClear;
    QPushButton* btCopy;
    QPushButton* btPaste;
    QMenu* pmDrop;
    QAction* acLinkDropped;
    QAction* acCopyDropped;

signals:
    void Changed();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Refresh();
    void ShowFileName();

    QString FFileName;
    QString FDroppedFile;
    QImage FThumbnail;
    bool FStretched = true;
};
