/*
 * Spin boxes where the minimum stands for no value and shows as a single space; emptied text is
 * accepted and read back as the minimum.
 */
#include "edit/frNumberBoxes.h"

#include "edit/cItemEdit.h"

#include <limits>

TBlankSpinBox::TBlankSpinBox(int minimum, int maximum, QWidget* parent) : QSpinBox(parent)
{
    setRange(minimum, maximum);
    setSpecialValueText(QStringLiteral(" "));
    setAlignment(Qt::AlignRight);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

QValidator::State TBlankSpinBox::validate(QString& input, int& position) const
{
    // Blank input is accepted though QSpinBox would reject it as no number.
    if (input.trimmed().isEmpty())
        return QValidator::Acceptable;
    return QSpinBox::validate(input, position);
}

int TBlankSpinBox::valueFromText(const QString& text) const
{
    return text.trimmed().isEmpty() ? minimum() : QSpinBox::valueFromText(text);
}

TIssueNrBox::TIssueNrBox(QWidget* parent) : TBlankSpinBox(NoIssueNr, std::numeric_limits<qint32>::max(), parent) {}

void TIssueNrBox::stepBy(int steps)
{
    // The 64-bit sum keeps a step from the int maximum from overflowing before IssueNrAfterStep
    // gets it.
    setValue(IssueNrAfterStep(qint64(value()) + steps));
    selectAll();
}
