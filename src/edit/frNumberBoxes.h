#pragma once
// Number boxes of the item dialogs that may be left blank: blank stands for the box's minimum (no
// value). The issue-number box steps off blank to 0.

#include <QSpinBox>

class TBlankSpinBox : public QSpinBox {
    Q_OBJECT

public:
    TBlankSpinBox(int minimum, int maximum, QWidget* parent = nullptr);
    bool IsBlank() const { return value() == minimum(); }

protected:
    QValidator::State validate(QString& input, int& position) const override;
    int valueFromText(const QString& text) const override;
};

class TIssueNrBox : public TBlankSpinBox {
    Q_OBJECT

public:
    explicit TIssueNrBox(QWidget* parent = nullptr);
    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
};
