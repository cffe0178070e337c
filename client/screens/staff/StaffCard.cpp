/*
 * Builds the card of one staff member from a record and turns clicks into signals that carry this
 * record. All widgets are made in the constructor and nothing refreshes them later, so a changed
 * member needs a new card. The card changes no data itself; whoever listens to the signals acts on
 * them. Labels holding member data have object names, and text() reads their contents back by
 * these names.
 */
#include "StaffCard.h"

#include "kit/Icons.h"
#include "kit/SmallBlocks.h"
#include "kit/WaitingMark.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>

namespace korvex {

using namespace staff;

namespace {
// The format is set before the text so that member data is never taken for rich text: a name
// containing "<b>" appears exactly as typed. The object name is also the key under which
// StaffCard::text() finds the label.
QLabel *plain(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setObjectName(name);
    return label;
}

// The small glyphs of every card are the same few drawings: drawn once, not once per card.
QPixmap glyphPixmap(const QString &name, qreal dpr)
{
    // The key joins name and pixel ratio, such as "mail@2", because the same glyph needs another
    // drawing on a screen of different density. Colour and size are the same for every entry and
    // so are not part of the key; if either becomes variable, it must be added.
    static QHash<QString, QPixmap> cache;
    const QString key = name + QLatin1Char('@') + QString::number(dpr);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, iconPixmap(name, QColor(0x6B, 0x70, 0x94), 14, dpr));
    return it.value();
}

void shrinkableName(QLabel *label)
{
    adminui::shrinkable(label);
}

// The button has no text, so the tip doubles as its accessible name; without it a screen reader
// would have nothing to announce.
QPushButton *iconButton(const QString &iconName, const QString &tip, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setIcon(icon(iconName));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setProperty("cardAction", true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}
} // namespace

// Keeps its own copy of the record, because the reference passed in need not outlive the
// constructor while the signals are sent much later. Without mayAct the edit, reset and status
// buttons are not created and their getters return null, so callers must check before using them.
StaffCard::StaffCard(const StaffMember &member, bool mayAct, QWidget *parent) : Card(parent), m_member(member)
{
    setObjectName(QStringLiteral("staffCard"));
    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    auto *initials = plain(member.initials(), QStringLiteral("staffInitials"), this);
    initials->setFixedSize(44, 44);
    initials->setAlignment(Qt::AlignCenter);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    auto *name = plain(member.fullName(), QStringLiteral("staffName"), this);
    name->setProperty("cardTitle", true);
    shrinkableName(name);
    auto *roleRow = new QHBoxLayout;
    auto *role = plain(roleLabel(member.staffType), QStringLiteral("staffRole"), this);
    role->setProperty("badge", QStringLiteral("neutral"));
    auto *status = plain(member.status, QStringLiteral("staffStatus"), this);
    status->setProperty("badge", member.isActive() ? QStringLiteral("good") : QStringLiteral("bad"));
    // An account still to be created has no status at the service yet.
    status->setVisible(!member.status.isEmpty());
    roleRow->addWidget(role);
    roleRow->addWidget(status);
    roleRow->addStretch();
    names->addWidget(name);
    names->addLayout(roleRow);
    // A write of this computer waiting for the member says so on the card.
    auto *mark = new WaitingMark(this);
    mark->setMark(member.waitingMark);
    names->addWidget(mark, 0, Qt::AlignLeft);
    top->addWidget(initials, 0, Qt::AlignTop);
    top->addLayout(names, 1);

    auto *facts = new QGridLayout;
    facts->setHorizontalSpacing(8);
    facts->setVerticalSpacing(4);
    // Adds one line of the facts grid, glyph in column 0 and value in column 1. It captures the
    // constructor's locals by reference, so it must not be stored or called after the constructor
    // ends.
    auto addFact = [&](int row, const QString &iconName, QWidget *value) {
        auto *glyph = new QLabel(this);
        glyph->setPixmap(glyphPixmap(iconName, glyph->devicePixelRatioF()));
        value->setProperty("cardMuted", true);
        facts->addWidget(glyph, row, 0, Qt::AlignVCenter);
        facts->addWidget(value, row, 1);
    };
    // A missing address gets a placeholder, while a missing phone number below leaves its line
    // empty. This is an ElidedLabel and not a plain label, which is why text() has a second
    // lookup.
    auto *email = new adminui::ElidedLabel(member.email.isEmpty() ? QStringLiteral("No email") : member.email, this);
    email->setObjectName(QStringLiteral("staffEmail"));
    addFact(0, QStringLiteral("mail"), email);
    addFact(1, QStringLiteral("phone"), plain(member.phoneNumber, QStringLiteral("staffPhone"), this));
    // Gives spare width to the values, so the glyph column stays as narrow as its icons.
    facts->setColumnStretch(1, 1);
    auto *subjectsRow = new QHBoxLayout;
    auto *subjectsCaption = new QLabel(QStringLiteral("Subjects:"), this);
    subjectsCaption->setProperty("cardCaption", true);
    auto *subjects = plain(member.subjects.isEmpty() ? QStringLiteral("General") : member.subjectsText(),
                           QStringLiteral("staffSubjects"), this);
    adminui::shrinkable(subjects);
    subjectsRow->addWidget(subjectsCaption, 0, Qt::AlignTop);
    subjectsRow->addWidget(subjects, 1);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(4);
    m_profile = new QPushButton(icon(QStringLiteral("eye")), QStringLiteral("View Full Profile"), this);
    m_profile->setObjectName(QStringLiteral("viewProfile"));
    m_profile->setProperty("cardAction", true);
    actions->addWidget(m_profile);
    actions->addStretch();
    if (mayAct) {
        m_edit = iconButton(QStringLiteral("pencil"), QStringLiteral("Edit Staff Member"), this);
        m_reset = iconButton(QStringLiteral("key-round"), QStringLiteral("Reset Password"), this);
        // The icon shows what a click would lead to, "user-x" for an active member and
        // "user-check" for an inactive one; the tip is the same for both.
        m_status = iconButton(member.isActive() ? QStringLiteral("user-x") : QStringLiteral("user-check"),
                              QStringLiteral("Toggle Active Status"), this);
        for (QPushButton *b : {m_edit, m_reset, m_status}) {
            b->setFixedSize(32, 30);
            actions->addWidget(b);
        }
        // The lambdas capture this and send m_member. Capturing the constructor's member parameter
        // by reference would leave it dangling by the time of a click.
        connect(m_edit, &QPushButton::clicked, this, [this] { Q_EMIT editRequested(m_member); });
        connect(m_reset, &QPushButton::clicked, this, [this] { Q_EMIT resetRequested(m_member); });
        connect(m_status, &QPushButton::clicked, this, [this] { Q_EMIT statusToggleRequested(m_member); });
    }
    connect(m_profile, &QPushButton::clicked, this, [this] { Q_EMIT profileRequested(m_member); });

    contentLayout()->setSpacing(10);
    contentLayout()->addLayout(top);
    contentLayout()->addLayout(facts);
    contentLayout()->addLayout(subjectsRow);
    // Takes up spare height above the actions, so the buttons sit at the bottom edge even when a
    // card is stretched taller than its contents.
    contentLayout()->addStretch();
    contentLayout()->addLayout(actions);
}

// Searches all descendants, first for a QLabel of that name and then for an ElidedLabel. An
// unknown name gives an empty string, the same as a label without text.
QString StaffCard::text(const QString &objectName) const
{
    if (const auto *label = findChild<QLabel *>(objectName))
        return label->text();
    const auto *elided = findChild<adminui::ElidedLabel *>(objectName);
    return elided ? elided->text() : QString();
}

} // namespace korvex
