/*
 * Lays cards out row by row in equal columns and reflows them when the width, the column limit or
 * the cards' own minimum widths change. The widest card decides how many columns fit, up to the
 * limit, and the existing cards are placed again only when that number differs. Rebuilding the
 * content is a clear() followed by addCard() calls: clear() notes which control had the keyboard
 * and parks the focus on the grid, and each addCard() then tries to hand it back to the matching
 * control.
 */
#include "CardGrid.h"

#include <QEvent>
#include <QGridLayout>

namespace korvex {

CardGrid::CardGrid(int columns, QWidget *parent)
    : QWidget(parent), m_maxColumns(std::max(1, columns)), m_columns(m_maxColumns), m_layout(new QGridLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(16);
    for (int c = 0; c < m_columns; ++c)
        m_layout->setColumnStretch(c, 1);
}

void CardGrid::setColumns(int columns)
{
    m_maxColumns = std::max(1, columns);
    layOut(columnsThatFit(width()));
}

void CardGrid::layOut(int columns)
{
    columns = std::max(1, columns);
    // Placing cards again asks for another layout, which comes back here through event(); stopping
    // at an unchanged count ends that cycle.
    if (columns == m_columns)
        return;
    QList<QWidget *> cards;
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        if (QWidget *card = item->widget())
            cards.append(card);
        delete item;
    }
    // Runs over the old columns too: going from 3 to 2, column 2 must lose its stretch or it would
    // stay as an empty third of the width.
    for (int c = 0; c < std::max(columns, m_columns); ++c)
        m_layout->setColumnStretch(c, c < columns ? 1 : 0);
    m_columns = columns;
    for (QWidget *card : std::as_const(cards))
        place(card);
}

int CardGrid::widestCard() const
{
    int widest = 0;
    for (int i = 0; i < m_layout->count(); ++i) {
        if (QWidget *card = m_layout->itemAt(i)->widget())
            widest = std::max({widest, card->minimumSizeHint().width(), card->minimumWidth()});
    }
    return widest;
}

int CardGrid::columnsThatFit(int width) const
{
    const int card = widestCard();
    if (card <= 0 || width <= 0)
        return m_maxColumns;
    const int spacing = m_layout->spacing();
    // A row of n cards has only n - 1 gaps, hence the added spacing: two 300 px cards need 616 px,
    // and (616 + 16) / 316 gives 2.
    return std::clamp((width + spacing) / (card + spacing), 1, m_maxColumns);
}

QSize CardGrid::minimumSizeHint() const
{
    // Asks for one card's width only; the width of all current columns would keep a parent layout
    // from shrinking the grid far enough to drop a column.
    const QSize laidOut = QWidget::minimumSizeHint();
    const int card = widestCard();
    return {card > 0 ? card : laidOut.width(), laidOut.height()};
}

// Cards added or restyled change how many fit.
bool CardGrid::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest)
        layOut(columnsThatFit(width()));
    return QWidget::event(event);
}

void CardGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut(columnsThatFit(width()));
}

namespace {
constexpr char kKeyProperty[] = "korvexCardKey";

QList<QWidget *> controlsLike(QWidget *card, const QString &name, const QByteArray &className)
{
    QList<QWidget *> out;
    if (card->objectName() == name && className == card->metaObject()->className())
        out.append(card);
    for (QWidget *w : card->findChildren<QWidget *>())
        if (w->objectName() == name && className == w->metaObject()->className())
            out.append(w);
    return out;
}
} // namespace

// Set the key before addCard(), which compares it at once when focus is to be restored.
void CardGrid::setCardKey(QWidget *card, const QString &key)
{
    card->setProperty(kKeyProperty, key);
}

QString CardGrid::cardKey(const QWidget *card)
{
    return card->property(kKeyProperty).toString();
}

void CardGrid::rememberFocus()
{
    m_refocus.reset();
    QWidget *focused = window()->focusWidget();
    if (!focused || !isAncestorOf(focused))
        return;
    for (int i = 0; i < m_layout->count(); ++i) {
        QWidget *card = m_layout->itemAt(i)->widget();
        if (!card || (card != focused && !card->isAncestorOf(focused)))
            continue;
        Refocus r;
        r.key = cardKey(card);
        r.index = i;
        r.control = focused->objectName();
        r.className = focused->metaObject()->className();
        // Rows in a card may repeat a control's name and class, so its position among its likes is
        // kept too.
        r.ordinal = int(controlsLike(card, r.control, r.className).indexOf(focused));
        m_refocus = r;
        break;
    }
    // Parked here while the cards are remade: destroying the focused control would hand the focus
    // to whatever comes next in the window.
    if (m_refocus)
        setFocus(Qt::OtherFocusReason);
}

void CardGrid::giveFocusBack(QWidget *card, int index)
{
    QWidget *focused = window()->focusWidget();
    // The user moved the focus on meanwhile: it is theirs.
    if (focused != this && (!m_refocus->tentative || focused != m_refocus->tentative)) {
        m_refocus.reset();
        return;
    }
    const bool same = m_refocus->key.isEmpty() ? index == m_refocus->index : cardKey(card) == m_refocus->key;
    // Without a match, cards up to the old position take the focus provisionally, each replacing
    // the last. With old index 2, cards 0 to 2 may hold it in turn, while card 3 gets it only by
    // its key.
    if (!same && index > m_refocus->index)
        return;
    // The layout would show the card only once the event loop runs again, and a key pressed before
    // that would miss the hidden control.
    if (isVisible() && !(card->isHidden() && card->testAttribute(Qt::WA_WState_ExplicitShowHide)))
        card->show();
    QList<QWidget *> controls = controlsLike(card, m_refocus->control, m_refocus->className);
    controls.removeIf([card](const QWidget *w) { return !w->isEnabled() || !w->isVisibleTo(card); });
    if (controls.isEmpty())
        return;
    // If the card now has fewer such controls, the last one is used: ordinal 2 among two becomes
    // 1.
    QWidget *control = controls.at(std::clamp(m_refocus->ordinal, 0, int(controls.size()) - 1));
    control->setFocus(Qt::OtherFocusReason);
    if (same)
        m_refocus.reset();
    else
        m_refocus->tentative = control;
}

void CardGrid::clear()
{
    rememberFocus();
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Taking items out of a grid layout keeps the size it worked out for them: an empty grid would
    // go on asking for the height of the cards it held.
    m_layout->invalidate();
}

void CardGrid::place(QWidget *card)
{
    const int n = m_layout->count();
    m_layout->addWidget(card, n / m_columns, n % m_columns);
}

void CardGrid::addCard(QWidget *card)
{
    const int n = m_layout->count();
    place(card);
    if (m_refocus)
        giveFocusBack(card, n);
}

} // namespace korvex
