/*
 * Shows one fee schedule as a form of labels and values. The constructor leaves the form empty,
 * and setSchedule rebuilds it on each call. It keeps the same pairs in m_rows, so rows() reports
 * what the form shows.
 */
#include "ScheduleDetailsDialog.h"

#include "kit/PlainText.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

ScheduleDetailsDialog::ScheduleDetailsDialog(QWidget *owner) : Modal(owner, u"Fee Schedule Details"_s)
{
    setObjectName(u"scheduleDetailsDialog"_s);
    setHeaderIcon(u"calendar"_s);
    auto *body = new QWidget;
    m_form = new QFormLayout(body);
    m_form->setContentsMargins(24, 8, 24, 12);
    m_form->setHorizontalSpacing(24);
    m_form->setVerticalSpacing(10);
    setBody(body);
    auto *close = addFooterButton(u"Close"_s, u"primary"_s);
    connect(close, &QPushButton::clicked, this, &Modal::close);
}

void ScheduleDetailsDialog::setSchedule(const FeeSchedule &s)
{
    // Removes row 0 each time because the later rows move up. removeRow also deletes the row's
    // widgets, so nothing of the previous schedule remains.
    while (m_form->rowCount() > 0)
        m_form->removeRow(0);
    m_rows = {{u"Section:"_s, s.section},
              {u"Session / Term:"_s, s.session + u" • "_s + s.term},
              {u"Amount:"_s, formatNairaKobo(s.amount)},
              {u"Late Fee:"_s, formatNairaKobo(s.lateFees)},
              {u"Open Date:"_s, s.openDate},
              {u"Due Date:"_s, s.closeDate}};
    // as_const keeps the loop from detaching the list when a caller still shares a copy from
    // rows().
    for (const auto &[label, value] : std::as_const(m_rows)) {
        auto *l = new QLabel(label);
        l->setProperty("fieldLabel", true);
        m_form->addRow(l, plainLabel(value));
    }
}

} // namespace korvex
