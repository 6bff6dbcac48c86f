/*
 * Edits a partial date as a year from a combo over a pick list plus month and day boxes where 0
 * shows blank. FillLookups gives the year combo its choices, which Save and Problem read. Save
 * hands the typed year text to the resolver; Problem accepts any text the list already finds
 * before checking it as a year.
 */
#include "edit/frPartialDate.h"

#include "edit/cItemEdit.h"
#include "edit/cLookupChoices.h"
#include "edit/frLookupCombo.h"
#include "model/cData.h"
#include "model/cPartialDate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

namespace {

// A box from 0 to `maximum` without buttons, where 0 shows as blank.
QSpinBox* BlankableBox(const QString& name, int maximum)
{
    auto* box = new QSpinBox;
    box->setObjectName(name);
    box->setRange(0, maximum);
    // 0 shows as a single space, so an unset month or day looks empty.
    box->setSpecialValueText(QStringLiteral(" "));
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setFixedWidth(36);
    box->setAlignment(Qt::AlignRight);
    return box;
}

}  // namespace

TfrmPartialDate::TfrmPartialDate(QWidget* parent)
    : QWidget(parent), laCaption(new QLabel(QStringLiteral("Partial Date"))), cbYear(new TLookupCombo),
      seMonth(BlankableBox(QStringLiteral("seMonth"), 12)), seDay(BlankableBox(QStringLiteral("seDay"), 31))
{
    cbYear->setObjectName(QStringLiteral("cbYear"));
    cbYear->setMinimumContentsLength(5);
    cbYear->setMaxVisibleItems(15);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto label = [&](const char* text, QWidget* buddy) {
        auto* small = new QLabel(QString::fromLatin1(text));
        small->setBuddy(buddy);
        layout->addWidget(small);
        layout->addWidget(buddy);
    };
    // Month, day, then year, each after a one-letter label that is its buddy.
    label("M", seMonth);
    label("D", seDay);
    label("Y", cbYear);
    layout->addStretch();
    // The caption's shortcut goes to the year combo, while focus entering the widget goes to the
    // month.
    laCaption->setBuddy(cbYear);
    setFocusProxy(seMonth);
}

void TfrmPartialDate::SetCaption(const QString& caption) { laCaption->setText(caption); }

QString TfrmPartialDate::Caption() const { return laCaption->text(); }

void TfrmPartialDate::FillLookups(TDialogChoices& choices, TLookupList& years)
{
    cbYear->SetChoices(choices.For(years));
}

void TfrmPartialDate::Load(const TPartialDate& date)
{
    cbYear->ShowEntry(date.Year);
    seMonth->setValue(date.Month);
    seDay->setValue(date.Day);
}

void TfrmPartialDate::Save(TPartialDate& date, TEntryResolver& resolver) const
{
    // The typed text, not the selected row, is resolved, so a year typed in by hand reaches the
    // resolver.
    date.Year = resolver.Resolve(*cbYear->Choices(), cbYear->currentText());
    date.Month = seMonth->value();
    date.Day = seDay->value();
}

QString TfrmPartialDate::Problem() const
{
    // A year the list already holds is taken as it is.
    if (cbYear->Choices() && cbYear->Choices()->FindText(cbYear->currentText()) >= 0)
        return {};
    // Shortcut markers are removed so the message names the field as it reads: "&Published"
    // becomes "Published".
    return YearProblem(QString(Caption()).remove(QLatin1Char('&')), cbYear->currentText());
}
