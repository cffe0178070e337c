#pragma once

#include "ScoreSheet.h"

#include <QFrame>

class QLabel;
class QPushButton;

namespace korvex {

// One student's marks as a card: name, registration number, grade pill, the CA and exam marks,
// the total and the remark, with the button that opens the edit dialog.
class ScoreSheetCard : public QFrame {
    Q_OBJECT
public:
    ScoreSheetCard(const ScoreSheetRow &row, int noOfCa, const GradingScale &scale, QWidget *parent = nullptr);

    const QString &studentId() const { return m_studentId; }
    QPushButton *editButton() const { return m_edit; }
    QString totalText() const;
    QString gradeText() const;

Q_SIGNALS:
    void editRequested(const QString &studentId);

private:
    QString m_studentId;
    QLabel *m_total = nullptr;
    QLabel *m_grade = nullptr;
    QPushButton *m_edit = nullptr;
};

} // namespace korvex
