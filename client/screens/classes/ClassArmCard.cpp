/*
 * Builds the widgets of one card from an arm's JSON, once, in the constructor. The texts come from
 * the classarms formatters, and nothing rereads the arm later, so a changed arm needs a new card.
 * The card writes nothing itself: a click emits a signal carrying the stored arm, and the receiver
 * opens the form or asks the question. hideChanges can be called after construction to take the
 * buttons away.
 */
#include "ClassArmCard.h"

#include "ClassArmFormat.h"

#include "kit/Icons.h"
#include "kit/QueuedInList.h"
#include "kit/WaitingMark.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace korvex {

namespace {
// The button shows an icon and no text, so the tip doubles as the accessible name that a screen
// reader announces.
QPushButton *actionButton(const QString &iconName, const QString &tip, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setIcon(icon(iconName));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setProperty("cardAction", true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setProperty("cardCaption", true);
    return label;
}
} // namespace

ClassArmCard::ClassArmCard(const QJsonObject &arm, QWidget *parent)
    : Card(parent), m_arm(arm), m_master(new QPushButton(QStringLiteral("Master"), this)),
      m_edit(actionButton(QStringLiteral("pencil"), QStringLiteral("Edit Class Arm"), this)),
      m_delete(actionButton(QStringLiteral("trash-2"), QStringLiteral("Delete Class Arm"), this))
{
    setObjectName(QStringLiteral("classArmCard"));
    const QString status = classarms::status(arm);

    auto *top = new QHBoxLayout;
    auto *section = new QLabel(classarms::sectionName(arm), this);
    // The name comes from data. A QLabel left on its default format would render text that looks
    // like HTML as rich text.
    section->setTextFormat(Qt::PlainText);
    section->setObjectName(QStringLiteral("armSection"));
    auto *badge = new QLabel(status, this);
    badge->setTextFormat(Qt::PlainText);
    badge->setObjectName(QStringLiteral("armStatus"));
    // Just the exact word "inactive" turns the badge bad. A missing status has already become
    // "active" in classarms::status, so it counts as good.
    badge->setProperty("badge", status == QLatin1String("inactive") ? QStringLiteral("bad") : QStringLiteral("good"));
    top->addWidget(section);
    top->addStretch();
    top->addWidget(badge);

    auto *title = new QLabel(classarms::heading(arm), this);
    title->setTextFormat(Qt::PlainText);
    title->setObjectName(QStringLiteral("armHeading"));
    title->setWordWrap(true);

    auto *facts = new QGridLayout;
    facts->setHorizontalSpacing(10);
    facts->setVerticalSpacing(6);
    // The default covers a missing or non-string value. The comparison below tests the text, so
    // the word "Unassigned" written by applyFormMasters sets the property as well.
    auto *master = new QLabel(arm.value(QLatin1String("formMaster")).toString(QStringLiteral("Unassigned")), this);
    master->setTextFormat(Qt::PlainText);
    master->setObjectName(QStringLiteral("armFormMaster"));
    master->setProperty("unassigned", master->text() == QLatin1String("Unassigned"));
    auto *creator = new QLabel(classarms::creatorName(arm), this);
    creator->setTextFormat(Qt::PlainText);
    creator->setObjectName(QStringLiteral("armCreator"));
    facts->addWidget(caption(QStringLiteral("Form Master:"), this), 0, 0);
    facts->addWidget(master, 0, 1);
    facts->addWidget(caption(QStringLiteral("Created By:"), this), 1, 0);
    facts->addWidget(creator, 1, 1);
    // The value column takes the spare width, so the captions stay narrow.
    facts->setColumnStretch(1, 1);

    m_master->setIcon(icon(QStringLiteral("user-check")));
    m_master->setToolTip(QStringLiteral("Assign Form Master"));
    m_master->setProperty("cardAction", true);
    m_master->setCursor(Qt::PointingHandCursor);
    auto *actions = new QHBoxLayout;
    actions->addWidget(m_master);
    actions->addStretch();
    actions->addWidget(m_edit);
    actions->addWidget(m_delete);

    contentLayout()->setSpacing(10);
    contentLayout()->addLayout(top);
    contentLayout()->addWidget(title);
    // A write of this computer waiting for the arm says so on its card.
    auto *mark = new WaitingMark(this);
    mark->setMark(queuedinlist::markOf(arm));
    contentLayout()->addWidget(mark, 0, Qt::AlignLeft);
    contentLayout()->addLayout(facts);
    // The stretch takes the spare height, which keeps the actions at the bottom edge when the card
    // is taller than its content.
    contentLayout()->addStretch();
    contentLayout()->addLayout(actions);

    connect(m_master, &QPushButton::clicked, this, [this] { Q_EMIT assignRequested(m_arm); });
    connect(m_edit, &QPushButton::clicked, this, [this] { Q_EMIT editRequested(m_arm); });
    connect(m_delete, &QPushButton::clicked, this, [this] { Q_EMIT deleteRequested(m_arm); });
}

void ClassArmCard::hideChanges()
{
    // The buttons are hidden and not deleted, so the pointers handed out by the accessors stay
    // valid.
    for (QPushButton *b : {m_master, m_edit, m_delete})
        b->hide();
}

} // namespace korvex
