/*
 * Declares a one-field modal form that doesn't store the section itself: its submit override hands
 * the payload on through a signal.
 */
#pragma once

#include "kit/FormModal.h"

#include <QJsonObject>

class QLineEdit;

namespace korvex {

// "Add School Section": the section's name.
class AddSectionDialog : public FormModal {
    Q_OBJECT
public:
    explicit AddSectionDialog(QWidget *owner);

    QLineEdit *nameField() const { return m_name; }
    void clearAfterSave() override;

Q_SIGNALS:
    void submitted(const QJsonObject &payload);

protected:
    void submit() override;

private:
    QLineEdit *m_name;
};

} // namespace korvex
