#pragma once

#include "kit/FormModal.h"

#include <QJsonObject>

class QLabel;
class QLineEdit;

namespace korvex {

class DateField;

// "Add Academic Session": a title of the form 2025/2026 and its start and end days.
class AddSessionDialog : public FormModal {
    Q_OBJECT
public:
    explicit AddSessionDialog(QWidget *owner);

    QLineEdit *titleField() const { return m_title; }
    DateField *startField() const { return m_start; }
    DateField *endField() const { return m_end; }
    QLabel *formatHint() const { return m_hint; }
    void clearAfterSave() override;

Q_SIGNALS:
    void submitted(const QJsonObject &payload);

protected:
    void submit() override;

private:
    void showFormat();

    QLineEdit *m_title;
    QLabel *m_hint;
    DateField *m_start;
    DateField *m_end;
};

} // namespace korvex
