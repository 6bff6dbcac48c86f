#pragma once
// Pictures handed to a window to read barcodes from: a file chosen with "From &Picture...", picture
// files or pictures dropped anywhere on the window, and the clipboard's picture pasted with Ctrl+V or
// "Paste Picture". Each way ends in the window's handler with the codes read.

#include <QObject>
#include <functional>

class QAbstractButton;
class QAction;
class QMimeData;
class QWidget;
struct TPictureCodes;

class TPictureInput : public QObject {
    Q_OBJECT

public:
    using THandler = std::function<void(const TPictureCodes& codes)>;
    // Takes drops and Ctrl+V on `window` and the controls it holds now.
    TPictureInput(QWidget& window, THandler handler);

    // Asks for a picture file and reads it.
    void ChooseFile();
    // Reads the clipboard's picture, when it holds one.
    void PastePicture();
    // Reads a dropped or pasted picture.
    void Take(const QMimeData& data);
    // Makes `button` paste the picture, enabled while there is one.
    void BindPasteButton(QAbstractButton& button);

    // "Paste Picture", enabled while the clipboard holds a picture; Ctrl+V where no control pastes text.
    QAction* acPastePicture;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ClipboardChanged();

    THandler FHandler;
};
