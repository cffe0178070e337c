/*
 * Builds a card that shows one allocation and offers its score sheet. The constructor does all the
 * work: it stacks the labels, the button and the waiting mark, and picks what is visible from the
 * allocation's queuedCreate flag. The card has no setter, so a changed allocation needs a new
 * card. A click hands the stored allocation back through openRequested, and the receiver does the
 * opening.
 */
#include "AllocationCard.h"

#include "kit/Icons.h"
#include "kit/WaitingMark.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korvex {

namespace {
// Fixes the format before setting the text, so a name holding something like "<b>" appears
// literally instead of being detected as rich text.
QLabel *plain(const QString &text, QWidget *parent, const QString &name)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}
} // namespace

AllocationCard::AllocationCard(const SubjectClass &allocation, QWidget *parent)
    : QFrame(parent), m_allocation(allocation)
{
    setProperty("card", true);
    setObjectName(u"allocationCard"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(6);
    auto *top = new QHBoxLayout;
    // Falls back to the subject name when there is no code, so the top row is not blank.
    QLabel *code = plain(allocation.subjectCode.isEmpty() ? allocation.subjectName : allocation.subjectCode, this,
                         u"allocationCode"_s);
    code->setWordWrap(false);
    top->addWidget(code);
    top->addStretch();
    QLabel *status = plain(allocation.statusLabel(), this, u"allocationStatus"_s);
    status->setWordWrap(false);
    status->setProperty("badge", allocation.status == u"active"_s ? u"good"_s : u"neutral"_s);
    // An allocation still to be made has no status at the service yet.
    status->setVisible(!allocation.queuedCreate);
    top->addWidget(status);
    layout->addLayout(top);
    layout->addWidget(plain(allocation.subjectName, this, u"allocationSubject"_s));
    layout->addWidget(plain(u"Class: "_s + allocation.classLabel(), this, u"allocationClass"_s));
    layout->addWidget(plain(allocation.periodLabel(), this, u"allocationPeriod"_s));
    m_open = new QPushButton(icon(u"clipboard-list"_s, Qt::white), u"Open Score Sheet"_s, this);
    m_open->setObjectName(u"openScoreSheet"_s);
    m_open->setProperty("primary", true);
    layout->addSpacing(4);
    layout->addWidget(m_open);
    // Nor a score sheet: the card says what waits instead.
    auto *mark = new WaitingMark(this);
    mark->setMark(allocation.waitingMark);
    layout->addWidget(mark, 0, Qt::AlignLeft);
    m_open->setVisible(!allocation.queuedCreate);
    // Emits the card's own copy, because the constructor's reference may no longer be valid when
    // the click comes.
    connect(m_open, &QPushButton::clicked, this, [this] { Q_EMIT openRequested(m_allocation); });
}

} // namespace korvex
