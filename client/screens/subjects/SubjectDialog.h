#pragma once

#include "SubjectRecords.h"

#include "kit/FormModal.h"

class QComboBox;
class QLineEdit;

namespace korvex {

// "Add New Subject" / "Edit Subject": the title, an optional code and the section (by its name).
class SubjectDialog : public FormModal {
    Q_OBJECT
public:
    explicit SubjectDialog(QWidget *owner);

    // The section names offered; the choice takes the first when it has none yet.
    void setSections(const QStringList &names);
    void openForAdd();
    void openForEdit(const Subject &subject);
    const QString &editingId() const { return m_editingId; }

    QLineEdit *titleField() const { return m_title; }
    QLineEdit *codeField() const { return m_code; }
    QComboBox *sectionChoice() const { return m_section; }
    void clearAfterSave() override;
    // The submit text of the current mode (a busy spell resets it to the adding one).
    void refreshSubmitText();

Q_SIGNALS:
    // id empty: a new subject.
    void submitted(const QString &id, const QJsonObject &payload);

protected:
    void submit() override;

private:
    void chooseSection(const QString &name);
    QString chosenSection() const;

    QLineEdit *m_title;
    QLineEdit *m_code;
    QComboBox *m_section;
    QStringList m_sections;
    QString m_editingId;
};

} // namespace korvex
