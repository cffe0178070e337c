#pragma once

#include "kit/FormModal.h"
#include "kit/Modal.h"

#include <QJsonObject>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace korvex {

class DateField;

// "Add event" / "Edit event": title, type, start and end dates, details.
class CalendarEventDialog : public FormModal {
    Q_OBJECT
public:
    static constexpr int kTitleLimit = 120;
    static constexpr int kDetailsLimit = 500;

    explicit CalendarEventDialog(QWidget *owner);
    // An empty event starts a new one.
    void setEvent(const QJsonObject &event);
    QString eventId() const { return m_id; }

    QLineEdit *titleField() const { return m_title; }
    QComboBox *typeField() const { return m_type; }
    DateField *startField() const { return m_start; }
    DateField *endField() const { return m_end; }
    QPlainTextEdit *detailsField() const { return m_details; }

    // The event form, or the message that stops it.
    static QString check(const QString &title, const QString &start, const QString &end);

Q_SIGNALS:
    void submitted(const QString &id, const QJsonObject &form);

protected:
    void submit() override;

private:
    QString m_id;
    QLineEdit *m_title;
    QComboBox *m_type;
    DateField *m_start;
    DateField *m_end;
    QPlainTextEdit *m_details;
};

// "Delete event?" with the title in curly quotes.
class DeleteEventDialog : public Modal {
    Q_OBJECT
public:
    explicit DeleteEventDialog(QWidget *owner);
    void setEvent(const QJsonObject &event);
    QJsonObject event() const { return m_event; }
    QLabel *questionLabel() const { return m_question; }
    QPushButton *deleteButton() const { return m_delete; }
    void setBusy(bool busy);

Q_SIGNALS:
    void confirmed(const QJsonObject &event);

private:
    QJsonObject m_event;
    QLabel *m_question;
    QPushButton *m_delete;
};

} // namespace korvex
