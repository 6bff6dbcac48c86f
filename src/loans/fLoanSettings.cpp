/*
 * Lets the user set the default loan period in days with a spin box. LoanSettings creates the
 * dialog, loads the current preference into it, shows it modally over the owner and writes the
 * value back only when the result is OK.
 */
#include "loans/fLoanSettings.h"

#include "app/cGatherixPrefs.h"
#include "app/fFormPlacement.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

TfmLoanSettings::TfmLoanSettings(QWidget* owner)
    : QDialog(owner), seDefaultLoanPeriod(new QSpinBox), btOK(new QPushButton(QStringLiteral("OK"))),
      btCancel(new QPushButton(QStringLiteral("Cancel")))
{
    setObjectName(QStringLiteral("fmLoanSettings"));
    setWindowTitle(QStringLiteral("Loan Settings"));
    seDefaultLoanPeriod->setObjectName(QStringLiteral("seDefaultLoanPeriod"));
    // Limits the period to 0 to 100 days; a stored value outside this range is clamped on display
    // and saved clamped on OK.
    seDefaultLoanPeriod->setRange(0, 100);
    btOK->setObjectName(QStringLiteral("btOK"));
    btCancel->setObjectName(QStringLiteral("btCancel"));
    // As the default button, OK takes Enter.
    btOK->setDefault(true);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* label = new QLabel(QStringLiteral("Default Loan Period"));
    label->setBuddy(seDefaultLoanPeriod);
    auto* grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(seDefaultLoanPeriod, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Days")), 0, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    // The button row spans all three grid columns, with a stretch pushing the buttons right.
    grid->addLayout(buttons, 1, 0, 1, 3);
}

bool TfmLoanSettings::LoanSettings(QWidget* owner)
{
    TfmLoanSettings form(owner);
    form.seDefaultLoanPeriod->setValue(Prefs().DefaultLoanPeriod);
    CenterOver(&form, owner);
    // Any result other than mrOK, such as Cancel or closing the window, leaves the preference
    // unchanged.
    if (ExecModal(form) != mrOK)
        return false;
    Prefs().DefaultLoanPeriod = form.seDefaultLoanPeriod->value();
    return true;
}
