#pragma once

#include "StudentBatchDialog.h"

class QComboBox;
class QPushButton;

namespace korvex {

// "Graduate students": the active students of one final-year arm, all ticked at first; the ticked
// ones are marked as graduated after a confirmation.
class GraduationDialog : public StudentBatchDialog {
    Q_OBJECT
public:
    GraduationDialog(QWidget *owner, MutationQueue *queue, const StudentPrompts *prompts);

    void setData(const QJsonArray &students, const QJsonArray &arms);
    void chooseClass(const QString &armId);
    // The ids listed and still ticked, in list order.
    QStringList tickedIds() const;
    void setTicked(const QString &studentId, bool ticked);

    QPushButton *graduateButton() const { return m_submit; }

public Q_SLOTS:
    void submit() override;

Q_SIGNALS:
    void graduated(const korvex::RunOutcome &outcome, int count);

private:
    void resetChoices() override; // the class choice: the unticked students go with it
    void rebuildList() override;
    void updateButton() override;
    void sent(const RunOutcome &outcome) override;

    QComboBox *m_class;
};

} // namespace korvex
