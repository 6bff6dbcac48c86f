/*
 * Builds and runs a modal dialog that edits a proxy's server, port, user name and password. The
 * constructor fills four line edits from the settings it is given and wires the test button and
 * OK/Cancel. Entered reads the edits back, and both the test and Execute work from that. Execute
 * copies the entered values into the caller's settings only when the modal run returns mrOK.
 * EditProgramProxy runs it on the program's own preferences and then publishes them. The test
 * button tests the values as typed, not the stored ones, and shows the outcome in the label under
 * it.
 */
#include "app/fProxySettings.h"

#include "app/cGatherixPrefs.h"

#include "app/cProxySettings.h"
#include "app/fFormPlacement.h"
#include "platform/Messenger.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmProxySettings::TfmProxySettings(QWidget* owner, const TProxySettings& settings) : QDialog(owner)
{
    setObjectName(QStringLiteral("fmProxySettings"));
    setWindowTitle(QStringLiteral("Proxy Settings"));

    // Makes a named line edit holding the given text; it has no parent until the layouts below
    // reparent it to the dialog.
    auto edit = [](const char* name, const QString& text) {
        auto* box = new QLineEdit(text);
        box->setObjectName(QLatin1String(name));
        return box;
    };
    edServer = edit("edServer", settings.Server);
    edPort = edit("edPort", settings.Port);
    // The port stays text. The validator, owned by the edit, limits typing to whole numbers from 0
    // to 65535, but an empty field still gets through to Entered.
    edPort->setValidator(new QIntValidator(0, 65535, edPort));
    edUsername = edit("edUsername", settings.UserID);
    edPassword = edit("edPassword", settings.Password);
    edPassword->setEchoMode(QLineEdit::Password);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Proxy Server"), edServer);
    form->addRow(QStringLiteral("Port"), edPort);
    form->addRow(QStringLiteral("Username"), edUsername);
    form->addRow(QStringLiteral("Password"), edPassword);

    auto* btTest = new QPushButton(QStringLiteral("&Test Connection"));
    btTest->setObjectName(QStringLiteral("btTest"));
    // Not auto-default, so Enter pressed while this button has focus still goes to OK instead of
    // starting a test.
    btTest->setAutoDefault(false);
    connect(btTest, &QPushButton::clicked, this, &TfmProxySettings::btTestClick);
    laTest = new QLabel;
    laTest->setObjectName(QStringLiteral("laTest"));
    laTest->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(btTest, 0, Qt::AlignLeft);
    layout->addWidget(laTest);
    layout->addWidget(buttons);
}

TProxySettings TfmProxySettings::Entered() const
{
    TProxySettings entered;
    // Server and port are trimmed; user name and password are kept exactly as typed.
    entered.Server = edServer->text().trimmed();
    entered.Port = edPort->text().trimmed();
    entered.UserID = edUsername->text();
    entered.Password = edPassword->text();
    return entered;
}

void TfmProxySettings::btTestClick()
{
    // The busy cursor lasts for the whole call, because the test returns only once it has its
    // result text.
    TBusyCursor busy;
    laTest->setText(TestProxyConnection(Entered()));
}

bool TfmProxySettings::EditProgramProxy(QWidget* owner)
{
    // Prefs().Proxy is passed by reference, so on OK Execute writes straight into the program's
    // preferences. On Cancel nothing is changed or published.
    if (Execute(owner, Prefs().Proxy) != mrOK)
        return false;
    Prefs().Publish();
    return true;
}

int TfmProxySettings::Execute(QWidget* owner, TProxySettings& settings)
{
    TfmProxySettings dialog(owner, settings);
    // Sized before centring so that CenterOver works from the dialog's final size.
    dialog.adjustSize();
    CenterOver(&dialog, owner);
    const int result = ExecModal(dialog);
    if (result == mrOK)
        settings = dialog.Entered();
    return result;
}
