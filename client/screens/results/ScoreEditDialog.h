#pragma once

#include "ScoreSheet.h"

#include "kit/FormModal.h"

#include <QMap>

class QLabel;
class QLineEdit;

namespace korvex {

// One student's marks: the CA fields the school uses and the exam, all required and held to their
// limits in steps of 0.5, with the calculated total and projected grade following the typing.
class ScoreEditDialog : public FormModal {
    Q_OBJECT
public:
    explicit ScoreEditDialog(QWidget *owner);

    void edit(const ScoreSheetRow &row, int noOfCa, const GradingScale &scale);
    QLineEdit *field(ScoreField f) const { return m_fields.value(f); }
    QString calculatedTotal() const;
    QString projectedGrade() const;

Q_SIGNALS:
    void updated(const korvex::ScoreSheetRow &row);

protected:
    void submit() override;

private:
    void refreshProjection();
    ScoreSheetRow typedRow() const;

    QMap<ScoreField, QLineEdit *> m_fields;
    QMap<ScoreField, QWidget *> m_boxes;
    QLabel *m_total = nullptr;
    QLabel *m_grade = nullptr;
    ScoreSheetRow m_row;
    int m_noOfCa = 2;
    GradingScale m_scale;
};

} // namespace korvex
