#pragma once
// The proxy settings dialog: server, port, user name and password of the proxy every web request goes
// through, and a test whether the server answers. Only OK changes the settings it is given.

#include <QDialog>

class QLabel;
class QLineEdit;
class TProxySettings;

class TfmProxySettings : public QDialog {
    Q_OBJECT

public:
    TfmProxySettings(QWidget* owner, const TProxySettings& settings);
    // Edits `settings` in a modal dialog; on OK its four values are replaced. mrOK or mrCancel.
    static int Execute(QWidget* owner, TProxySettings& settings);
    // The program's proxy edited and, on OK, put into force; whether it was.
    static bool EditProgramProxy(QWidget* owner);
    // The four values as entered.
    TProxySettings Entered() const;

private:
    void btTestClick();

    QLineEdit* edServer = nullptr;
    QLineEdit* edPort = nullptr;
    QLineEdit* edUsername = nullptr;
    QLineEdit* edPassword = nullptr;
    QLabel* laTest = nullptr;
};
