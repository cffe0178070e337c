/*
 * Builds the labels of a card once, from the section passed to the constructor. The section isn't
 * kept, so the card doesn't follow later changes to it.
 */
#include "SectionCard.h"

#include "screens/academic-common/AcademicFormat.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace korvex {

SectionCard::SectionCard(const SchoolSection &section, QWidget *parent) : Card(parent)
{
    setObjectName(QStringLiteral("sectionCard"));
    // The code is worked out from the name, and the badge and the code line below both use this
    // one result, so they can't differ.
    const QString code = academic::sectionCode(section.name);

    auto *top = new QHBoxLayout;
    auto *badge = new QLabel(code, this);
    // A QLabel guesses the format by default and would render text that looks like HTML; plain
    // text shows such characters as they are.
    badge->setTextFormat(Qt::PlainText);
    badge->setObjectName(QStringLiteral("sectionCodeBadge"));
    badge->setAlignment(Qt::AlignCenter);
    auto *status = new QLabel(section.status, this);
    status->setTextFormat(Qt::PlainText);
    // The property only picks the badge's style: good for an active section, neutral for the rest.
    // The words shown are the status itself.
    status->setProperty("badge", section.isActive() ? QStringLiteral("good") : QStringLiteral("neutral"));
    top->addWidget(badge);
    top->addStretch();
    top->addWidget(status, 0, Qt::AlignTop);

    auto *name = new QLabel(section.name, this);
    name->setTextFormat(Qt::PlainText);
    name->setObjectName(QStringLiteral("sectionName"));
    name->setWordWrap(true);
    auto *codeLine = new QLabel(QStringLiteral("Code: %1").arg(code), this);
    codeLine->setTextFormat(Qt::PlainText);
    codeLine->setObjectName(QStringLiteral("sectionCodeLine"));
    auto *usage = new QLabel(QStringLiteral("Integrated into timetable & result modules"), this);
    usage->setTextFormat(Qt::PlainText);
    usage->setObjectName(QStringLiteral("sectionUsage"));
    usage->setWordWrap(true);

    contentLayout()->setSpacing(8);
    contentLayout()->addLayout(top);
    contentLayout()->addWidget(name);
    contentLayout()->addWidget(codeLine);
    contentLayout()->addWidget(usage);
    // The stretch takes up spare height, so the labels stay together at the top when the card is
    // made taller.
    contentLayout()->addStretch();
}

} // namespace korvex
