#pragma once

#include "kit/Card.h"

#include <QJsonObject>

class QPushButton;

namespace korvex {

// One class arm: its section, "<code> (<subclass>)", form master, creator and status, with the
// actions to assign a form master, edit and delete.
class ClassArmCard : public Card {
    Q_OBJECT
public:
    explicit ClassArmCard(const QJsonObject &arm, QWidget *parent = nullptr);

    const QJsonObject &arm() const { return m_arm; }
    // Takes away assigning, editing and deleting, for a role the service refuses class changes to.
    void hideChanges();
    QPushButton *masterButton() const { return m_master; }
    QPushButton *editButton() const { return m_edit; }
    QPushButton *deleteButton() const { return m_delete; }

Q_SIGNALS:
    void assignRequested(const QJsonObject &arm);
    void editRequested(const QJsonObject &arm);
    void deleteRequested(const QJsonObject &arm);

private:
    QJsonObject m_arm;
    QPushButton *m_master;
    QPushButton *m_edit;
    QPushButton *m_delete;
};

} // namespace korvex
