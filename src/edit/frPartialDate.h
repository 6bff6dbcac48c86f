#pragma once
// The editor of a partial date: the field's label, a year combo over the Year list and month and day
// boxes that may stay blank.

#include <QWidget>

class QLabel;
class QSpinBox;
class TDialogChoices;
class TEntryResolver;
class TLookupCombo;
class TLookupList;
class TPartialDate;

class TfrmPartialDate : public QWidget {
    Q_OBJECT

public:
    explicit TfrmPartialDate(QWidget* parent = nullptr);

    void SetCaption(const QString& caption);
    QString Caption() const;
    void FillLookups(TDialogChoices& choices, TLookupList& years);
    void Load(const TPartialDate& date);
    void Save(TPartialDate& date, TEntryResolver& resolver) const;
    // What is wrong with the typed year, or nothing.
    QString Problem() const;

    QLabel* laCaption;
    TLookupCombo* cbYear;
    QSpinBox* seMonth;
    QSpinBox* seDay;
};
