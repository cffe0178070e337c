/*
 * Two dialogs that collect what the user wants done to a calendar event and leave the sending to
 * their owner. setEvent() is called before opening and fills the fields or the question;
 * submitted() then carries the id and the form, and confirmed() the whole event. Neither dialog
 * closes itself on these signals, so the owner closes it once the write has gone through.
 */
#include "CalendarEventDialogs.h"

#include "kit/DateField.h"
#include "kit/PlainText.h"
#include "shell/CalendarDates.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvex {

CalendarEventDialog::CalendarEventDialog(QWidget *owner)
    : FormModal(owner, QStringLiteral("Add event"), QStringLiteral("Save")), m_title(new QLineEdit),
      m_type(new QComboBox), m_start(new DateField), m_end(new DateField), m_details(new QPlainTextEdit)
{
    setObjectName(QStringLiteral("calendarEventDialog"));
    setBusyText(QStringLiteral("Saving…"));
    m_title->setPlaceholderText(QStringLiteral("e.g. Mid-term break"));
    m_title->setMaxLength(kTitleLimit);
    // The label is what the user sees. The value is stored as the item's data, which setEvent()
    // looks up and submit() sends.
    for (const auto &[value, label] : calendar::categories())
        m_type->addItem(label, value);
    // Tab moves on to the next field instead of putting a tab into the text.
    m_details->setTabChangesFocus(true);
    m_details->setMinimumHeight(90);
    addField(QStringLiteral("Title *"), m_title);
    addField(QStringLiteral("Type"), m_type);
    addField(QStringLiteral("Start date *"), m_start);
    addField(QStringLiteral("End date"), m_end);
    addField(QStringLiteral("Details"), m_details);
    // The end cannot be chosen before the start.
    connect(m_start, &QDateEdit::dateChanged, this, [this] {
        // A start moved to 20 May with the end on 18 May takes the end along to 20 May. An end
        // that is itself set too early is not moved here; check() catches it on submit.
        if (!m_start->isEmpty() && !m_end->isEmpty() && m_end->value() < m_start->value())
            m_end->setValue(m_start->value());
    });
    // Typed or pasted text is held to the limit too.
    connect(m_details, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_details->toPlainText();
        if (text.size() > kDetailsLimit) {
            // The signals are blocked so that the cut does not run this handler again from within
            // itself. A pasted text of 520 characters keeps its first 500, and the cursor is put
            // back at the end because setPlainText() moves it to the start.
            const QSignalBlocker block(m_details);
            m_details->setPlainText(text.left(kDetailsLimit));
            m_details->moveCursor(QTextCursor::End);
        }
    });
}

void CalendarEventDialog::setEvent(const QJsonObject &e)
{
    m_id = e.value(QLatin1String("_id")).toString();
    setTitle(m_id.isEmpty() ? QStringLiteral("Add event") : QStringLiteral("Edit event"));
    m_title->setText(e.value(QLatin1String("title")).toString());
    const QString category = e.value(QLatin1String("category")).toString();
    int index = m_type->findData(category.isEmpty() ? QStringLiteral("event") : category);
    if (index < 0) {
        // A category that is not in the list is added under its own name, so saving the event
        // keeps it.
        m_type->addItem(category, category);
        index = m_type->count() - 1;
    }
    m_type->setCurrentIndex(index);
    // The start is set before the end. The handler on the start may move the end left from the
    // previous event, and this event's own end then replaces it.
    const QDate start = calendar::dayOf(e.value(QLatin1String("startDate")));
    const QDate end = calendar::dayOf(e.value(QLatin1String("endDate")));
    if (start.isValid())
        m_start->setValue(start);
    else
        m_start->clearValue();
    if (end.isValid())
        m_end->setValue(end);
    else
        m_end->clearValue();
    m_details->setPlainText(e.value(QLatin1String("description")).toString());
    setError({});
}

// Returns the message to show, or an empty string when the form may go. The dates are ISO text
// with the year first, so comparing text gives date order: "2027-02-09" comes before "2027-02-12".
// Equal dates pass, as for a one-day event.
QString CalendarEventDialog::check(const QString &title, const QString &start, const QString &end)
{
    if (title.trimmed().isEmpty() || start.isEmpty())
        return QStringLiteral("Title and start date are required.");
    if (!end.isEmpty() && end < start)
        return QStringLiteral("The end date must be on or after the start date.");
    return {};
}

void CalendarEventDialog::submit()
{
    // A second press while a save is running would otherwise send the event twice.
    if (isBusy())
        return;
    const QString start = m_start->isEmpty() ? QString() : m_start->value().toString(Qt::ISODate);
    const QString end = m_end->isEmpty() ? QString() : m_end->value().toString(Qt::ISODate);
    if (const QString problem = check(m_title->text(), start, end); !problem.isEmpty()) {
        setError(problem);
        // Follows the order of check(), so the focus lands on the first field to mend. With title
        // and start both filled, the end is what remains.
        if (m_title->text().trimmed().isEmpty())
            m_title->setFocus();
        else if (start.isEmpty())
            m_start->setFocus();
        else
            m_end->setFocus();
        return;
    }
    // An end left empty is sent as an explicit null and not left out.
    QJsonObject form{{QStringLiteral("title"), m_title->text().trimmed()},
                     {QStringLiteral("description"), m_details->toPlainText().trimmed()},
                     {QStringLiteral("category"), m_type->currentData().toString()},
                     {QStringLiteral("startDate"), start},
                     {QStringLiteral("endDate"), end.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(end)}};
    Q_EMIT submitted(m_id, form);
}

DeleteEventDialog::DeleteEventDialog(QWidget *owner) : Modal(owner, QStringLiteral("Delete event?"))
{
    setObjectName(QStringLiteral("deleteEventDialog"));
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    m_question = plainLabel({}, body);
    m_question->setWordWrap(true);
    layout->addWidget(m_question);
    setBody(body);
    QPushButton *cancel = addFooterButton(QStringLiteral("Cancel"));
    m_delete = addFooterButton(QStringLiteral("Delete"), QStringLiteral("danger"));
    connect(cancel, &QPushButton::clicked, this, &Modal::close);
    connect(m_delete, &QPushButton::clicked, this, [this] { Q_EMIT confirmed(m_event); });
}

void DeleteEventDialog::setEvent(const QJsonObject &e)
{
    // Kept whole, because confirmed() hands it back and the owner takes the id and title from it.
    m_event = e;
    setPlainText(m_question, QStringLiteral("“%1” will be removed from the school calendar.")
                                 .arg(e.value(QLatin1String("title")).toString()));
}

// Stops a second Delete while the first one runs; Cancel stays usable.
void DeleteEventDialog::setBusy(bool busy)
{
    m_delete->setEnabled(!busy);
}

} // namespace korvex
