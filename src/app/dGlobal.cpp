/*
 * Builds the shared icon lists and installs the widget-based services behind the core's
 * abstractions. Small pictures come from the icon theme, chosen once, with the style's standard
 * pixmaps as fallback; the sort arrows, state marks and filter funnel are painted. TreeIcon joins
 * a state mark with a normal and a selected picture and caches each combination.
 * InstallWidgetServices hands message boxes, file dialogs and the busy cursor to the core, and
 * TApplication::notify turns exceptions from event handling into error messages.
 */
#include "app/dGlobal.h"

#include "book/cBookDataBase.h"
#include "edit/fLookupItem.h"
#include "export/fProcess.h"

#include "app/fFormPlacement.h"

#include "app/cGatherixPrefs.h"
#include "app/cGlobal.h"
#include "model/cData.h"
#include "platform/Messenger.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPainter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStyle>

namespace {

// One small picture: a theme icon name, and the style pixmap used when the theme lacks it.
struct TPictureName {
    const char* Theme;
    QStyle::StandardPixmap Fallback;
};

// Indexes 2..14 of the small list; 0 and 1 are the sort arrows, drawn here.
constexpr int FirstPicture = 2;
// Entry i is small index i + 2, and the array length makes the small list exactly SmallCount long.
const TPictureName Pictures[TdmGlobal::SmallCount - FirstPicture] = {
    {"folder", QStyle::SP_DirClosedIcon},
    {"folder-open", QStyle::SP_DirOpenIcon},
    {"drive-harddisk", QStyle::SP_DriveHDIcon},
    {"folder-templates", QStyle::SP_DirIcon},
    {"folder-templates", QStyle::SP_DirOpenIcon},
    {"x-office-address-book", QStyle::SP_FileIcon},
    {"x-office-address-book", QStyle::SP_FileIcon},
    {"folder-documents", QStyle::SP_DirLinkIcon},
    {"folder-documents", QStyle::SP_DirLinkOpenIcon},
    {"folder-saved-search", QStyle::SP_DirLinkIcon},
    {"folder-saved-search", QStyle::SP_DirLinkOpenIcon},
    {"text-x-generic", QStyle::SP_FileLinkIcon},
    {"text-x-generic", QStyle::SP_FileLinkIcon},
};

// The desktop's theme, or the theme the build installs when the platform names none (a platform
// without a desktop does not even know where themes live).
void ChooseTheme()
{
    // The choice is made on the first themed lookup only; every later call returns at once.
    static bool chosen = false;
    if (chosen)
        return;
    chosen = true;
    // A theme that already has a folder icon is kept as the desktop set it.
    if (QIcon::hasThemeIcon(QStringLiteral("folder")))
        return;
    // Adds every "icons" folder under the generic data locations to the search path before naming
    // the fallback theme.
    QIcon::setThemeSearchPaths(QIcon::themeSearchPaths()
                               + QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                           QStringLiteral("icons"),
                                                           QStandardPaths::LocateDirectory));
    QIcon::setThemeName(QStringLiteral("Adwaita"));
}

// The full-colour picture of the theme, else its symbolic one.
QIcon Themed(const QString& name)
{
    ChooseTheme();
    const QIcon icon = QIcon::fromTheme(name);
    // Tries the plain name first, then the name with "-symbolic" appended.
    return icon.isNull() ? QIcon::fromTheme(name + QStringLiteral("-symbolic")) : icon;
}

QIcon Picture(const TPictureName& name)
{
    const QIcon themed = Themed(QLatin1String(name.Theme));
    // When both theme names give a null icon, the style's standard pixmap is used, so every small
    // picture has something to draw.
    return themed.isNull() ? QApplication::style()->standardIcon(name.Fallback) : themed;
}

// The small arrow beside a sorted column's caption, in the palette's text colour.
QIcon SortArrow(bool ascending)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The colour is read once when the arrow is painted, and the pixmap keeps it.
    const QColor colour = QApplication::palette().color(QPalette::WindowText);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // Ascending has its apex at y 5 above a base at y 10, so it points up; descending is the
    // mirror image and points down.
    const QPolygonF triangle = ascending ? QPolygonF({QPointF(4, 10), QPointF(12, 10), QPointF(8, 5)})
                                         : QPolygonF({QPointF(4, 6), QPointF(12, 6), QPointF(8, 11)});
    painter.drawPolygon(triangle);
    return QIcon(pixmap);
}

// The filter command's picture for themes that have none: a funnel.
QIcon Funnel()
{
    QIcon icon;
    // Drawn on a 16-unit grid and scaled, so the 24 and 32 pixmaps are 1.5 and 2 times the 16 one.
    // QIcon serves the pixmap closest to the size asked for.
    for (int size : {16, 24, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 16.0, size / 16.0);
        painter.setPen(QPen(QColor(0x2e, 0x34, 0x36), 1));
        painter.setBrush(QColor(0x72, 0x9f, 0xcf));
        painter.drawPolygon(QPolygonF({QPointF(1.5, 2.5), QPointF(14.5, 2.5), QPointF(9.5, 8.5),
                                       QPointF(9.5, 14), QPointF(6.5, 12.5), QPointF(6.5, 8.5)}));
        icon.addPixmap(pixmap);
    }
    return icon;
}

// A small coloured mark beside a book node: in the collection or not.
QIcon StateMark(const QColor& colour)
{
    // 9 pixels wide, the width TreeIcon reserves before the picture. The 6-pixel circle runs from
    // y 5 to 11, so it is centred in the 16-pixel height.
    QPixmap pixmap(9, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(colour.darker());
    painter.drawEllipse(QRectF(1, 5, 6, 6));
    return QIcon(pixmap);
}

// Shows the core's messages and questions in modal QMessageBoxes over the active window.
class TWidgetMessenger : public TMessenger {
public:
    void ShowInfo(const QString& text) override
    {
        QMessageBox::information(Owner(), ApplicationTitle(), Plain(text));
    }
    void ShowError(const QString& text) override
    {
        QMessageBox::critical(Owner(), ApplicationTitle(), Plain(text));
    }
    // Return takes the answer that changes and exposes nothing: No, or Cancel where there is one.
    TMessageAnswer AskYesNo(const QString& text) override
    {
        return Ask(text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    }
    TMessageAnswer AskYesNoCancel(const QString& text) override
    {
        return Ask(text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
    }

private:
    // With no active window the parent is null, and the box then stands on its own.
    static QWidget* Owner() { return QApplication::activeWindow(); }
    static QString Plain(const QString& text)
    {
        // Turns CRLF line ends into plain line feeds.
        return QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    }
    static TMessageAnswer Ask(const QString& text, QMessageBox::StandardButtons buttons,
                              QMessageBox::StandardButton safe)
    {
        QMessageBox box(QMessageBox::Question, ApplicationTitle(), Plain(text), buttons, Owner());
        box.setObjectName(QStringLiteral("fmQuestion"));
        box.setDefaultButton(safe);
        // Escape and closing the box also give the safe answer.
        box.setEscapeButton(safe);
        // RunModal lets a test hook answer the box; whatever the hook leaves open is rejected.
        RunModal(box);
        // No clicked button gives NoButton, which maps to Cancel like any button other than Yes
        // and No, so AskYesNo can also answer Cancel.
        return Answer(box.standardButton(box.clickedButton()));
    }
    static TMessageAnswer Answer(QMessageBox::StandardButton button)
    {
        switch (button) {
        case QMessageBox::Yes:
            return TMessageAnswer::Yes;
        case QMessageBox::No:
            return TMessageAnswer::No;
        default:
            return TMessageAnswer::Cancel;
        }
    }
};

// Qt's file dialogs over the active window, each with an "All Files" entry added to the caller's
// filters.
class TWidgetFileDialogs : public TFileDialogs {
public:
    QString OpenFile(const QString& title, const QString& folder, const QString& filter) override
    {
        return QFileDialog::getOpenFileName(QApplication::activeWindow(), title, folder, Filters(filter));
    }
    QString SaveFile(const QString& title, const QString& folder, const QString& filter,
                     const QString& defaultSuffix) override
    {
        QFileDialog dialog(QApplication::activeWindow(), title, folder, Filters(filter));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(defaultSuffix);
        // A name typed without a suffix takes the one of the type chosen.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog, defaultSuffix](const QString& type) {
                             // Takes the first "*.ext" in the chosen filter. "Books (*.xml)" gives
                             // "xml", while "All Files (*)" has no match and restores the caller's
                             // suffix.
                             static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
                             const QRegularExpressionMatch suffix = pattern.match(type);
                             dialog.setDefaultSuffix(suffix.hasMatch() ? suffix.captured(1) : defaultSuffix);
                         });
        // Cancel, or an accept with no file, gives an empty string.
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    }
    QString ChooseFolder(const QString& title, const QString& folder) override
    {
        return QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, folder);
    }

private:
    // "Books (*.xml)" becomes "Books (*.xml);;All Files (*)".
    static QString Filters(const QString& filter) { return filter + QStringLiteral(";;All Files (*)"); }
};

}  // namespace

TdmGlobal::TdmGlobal()
{
    // The order of appending fixes the indexes: the two arrows at 0 and 1, then the thirteen
    // pictures at 2 to 14.
    FSmall << SortArrow(true) << SortArrow(false);
    for (const TPictureName& name : Pictures)
        FSmall << Picture(name);
    // State 0 has no mark; states 1 and 2 get the two coloured marks.
    FState << QIcon() << StateMark(QColor(0x3a, 0x9a, 0x3a)) << StateMark(QColor(0xc0, 0xc0, 0xc0));
    // mkpath creates any missing parent folders and succeeds when the folder already exists.
    QDir().mkpath(Prefs().DataFolder);
    QDir().mkpath(Prefs().ImageBaseFolder);
}

QIcon TdmGlobal::SmallIcon(int index) const
{
    // An index out of range gives a null icon, which paints nothing.
    return index >= 0 && index < FSmall.size() ? FSmall[index] : QIcon();
}

QIcon TdmGlobal::TreeIcon(int image, int selectedImage, int state)
{
    // Each value is cut to 16 bits and packed. Image 7, selected 8 and state 1 give (7 << 32) | (8
    // << 16) | 1, and -1 becomes 0xFFFF with a key of its own.
    const quint64 key =
        (quint64(quint16(image)) << 32) | (quint64(quint16(selectedImage)) << 16) | quint16(state);
    // Each combination is drawn once per TdmGlobal and then served from the cache.
    auto found = FTreeIcons.constFind(key);
    if (found != FTreeIcons.constEnd())
        return *found;
    QIcon icon;
    // State 0, or a state out of range, gives no mark and a 16-pixel-wide picture. With a mark the
    // picture is 25 wide: 9 for the mark and 16 for the image.
    const QIcon mark = state > 0 && state < FState.size() ? FState[state] : QIcon();
    // One pixmap is made for the normal mode and one for the selected mode, so a view shows the
    // second picture while the node is selected.
    for (auto [index, mode] : {std::pair{image, QIcon::Normal}, std::pair{selectedImage, QIcon::Selected}}) {
        QPixmap pixmap(mark.isNull() ? 16 : 25, 16);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        int x = 0;
        if (!mark.isNull()) {
            mark.paint(&painter, QRect(0, 0, 9, 16));
            x = 9;
        }
        SmallIcon(index).paint(&painter, QRect(x, 0, 16, 16));
        // The painter must end before its pixmap is handed to the icon.
        painter.end();
        icon.addPixmap(pixmap, mode);
    }
    // insert returns an iterator to the stored copy, which is what the caller gets.
    return *FTreeIcons.insert(key, icon);
}

QIcon TdmGlobal::ActionIcon(const QString& themeName)
{
    const QIcon themed = Themed(themeName);
    // Only the filter command has a painted substitute; any other missing name returns a null
    // icon.
    if (themed.isNull() && themeName == QLatin1String("view-filter"))
        return Funnel();
    return themed;
}

QList<QImage> TdmGlobal::StandardLargeImages()
{
    QList<QImage> images;
    // An item's large index is half its small index less one: folder, "[None]", book, series, section.
    for (int index : {2, 5, 7, 9, 11, 13})
        images << Picture(Pictures[index - FirstPicture]).pixmap(TImageList::ImageSize).toImage();
    return images;
}

// Hands over the function rather than a list, so the model builds the pictures itself whenever it
// calls it.
void TdmGlobal::InstallStandardImages() { TImageList::SetStandardImages(&TdmGlobal::StandardLargeImages); }

void InstallWidgetServices()
{
    // Function-local statics, so the pointers given to the core stay valid for the rest of the
    // program.
    static TWidgetMessenger messenger;
    static TWidgetFileDialogs dialogs;
    SetMessenger(&messenger);
    SetFileDialogs(&dialogs);
    TfmProcess::Install();
    // Each busy start pushes a wait cursor onto Qt's override stack and each end pops one, so
    // starts and ends must pair up.
    TBusyCursor::SetHook([](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        // After the message, the event counts as not handled and the event loop carries on.
        Messenger().ShowError(QString::fromUtf8(error.what()));
    } catch (...) {
        Messenger().ShowError(QStringLiteral("An unexpected error occurred"));
    }
    // Reached only after a caught exception.
    return false;
}

bool EditLookupItem(QWidget* owner, const TDataField* field, TLookupItem& entry, const QString& caption,
                    TLookupList& list)
{
    std::unique_ptr<TfmLookupItemBase> form;
    // The first matching descriptor class picks the editor; a null field, or any other class, gets
    // the plain one.
    if (dynamic_cast<const TSeriesLookupDataField*>(field))
        form = std::make_unique<TfmSeriesLookupItem>(owner, list, entry);
    else if (dynamic_cast<const TPersonLookupDataField*>(field))
        form = std::make_unique<TfmPersonLookupItem>(owner, list, entry);
    else if (dynamic_cast<const TURLLookupDataField*>(field))
        form = std::make_unique<TfmURLLookupItem>(owner, list, entry);
    else if (dynamic_cast<const TSortLookupDataField*>(field))
        form = std::make_unique<TfmSortLookupItem>(owner, list, entry);
    else
        form = std::make_unique<TfmLookupItemBase>(owner, list, entry);
    form->setWindowTitle(caption);
    CenterOver(form.get(), owner);
    // ExecModal turns a rejected dialog into mrCancel, so only an accepted one returns true.
    return ExecModal(*form) == mrOK;
}
