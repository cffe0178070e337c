#pragma once

#include "BranchRecords.h"
#include "kit/Card.h"

class QPushButton;

namespace korvex {

// One campus: code, status, contacts and head counts, with edit, delete (not on the main campus)
// and make-main.
class BranchCard : public Card {
    Q_OBJECT
public:
    explicit BranchCard(const branches::Branch &branch, QWidget *parent = nullptr);

    const branches::Branch &branch() const { return m_branch; }
    QPushButton *editButton() const { return m_edit; }
    QPushButton *deleteButton() const { return m_delete; }     // null on the main campus
    QPushButton *makeMainButton() const { return m_makeMain; } // null on the main campus
    QPushButton *contextButton() const { return m_context; }   // null on the main campus
    QString text(const QString &objectName) const;             // a shown value, for tests

Q_SIGNALS:
    void editRequested(const branches::Branch &branch);
    void deleteRequested(const branches::Branch &branch);
    void makeMainRequested(const branches::Branch &branch);

private:
    branches::Branch m_branch;
    QPushButton *m_edit = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_makeMain = nullptr;
    QPushButton *m_context = nullptr;
};

} // namespace korvex
