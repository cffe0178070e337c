/*
 * Small display widgets: a notice that can be dismissed, a one-line label that shortens its text
 * to fit, and a card with an icon, a caption, a value and a note. The notice and the card's note
 * are shown only while they have text. Constructors set dynamic properties and object names, which
 * style sheets can select on, so renaming one can change the look.
 */
#include "SmallBlocks.h"

#include "kit/Icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvex::adminui {

NoticeBar::NoticeBar(QWidget *parent) : QFrame(parent), m_text(new QLabel(this)), m_dismiss(new QToolButton(this))
{
    setProperty("adminNotice", true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 10, 10);
    // Plain text keeps a message that contains markup characters from being drawn as rich text.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setObjectName(QStringLiteral("noticeText"));
    m_dismiss->setIcon(icon(QStringLiteral("x")));
    m_dismiss->setToolTip(QStringLiteral("Dismiss"));
    m_dismiss->setAccessibleName(QStringLiteral("Dismiss"));
    row->addWidget(m_text, 1);
    row->addWidget(m_dismiss, 0, Qt::AlignTop);
    // Dismissing goes through setNotice, so the text is cleared and the bar hidden together.
    connect(m_dismiss, &QToolButton::clicked, this, [this] { setNotice({}); });
    hide();
}

void NoticeBar::setNotice(const QString &text)
{
    m_text->setText(text);
    setVisible(!text.isEmpty());
}

QString NoticeBar::notice() const
{
    // isHidden is used because isVisible is also false while a parent window is not shown, and a
    // notice set before then would read as empty.
    return isHidden() ? QString() : m_text->text();
}

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent) : QFrame(parent)
{
    // Ignoring the width hint lets a layout make the label narrower than its text, so a long text
    // does not widen the row.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setText(text);
}

void ElidedLabel::setText(const QString &text)
{
    m_text = text;
    setToolTip(text);
    // The size hint depends on the text, so the layout must be told; the text is painted here by
    // hand, so a repaint must be asked for too.
    updateGeometry();
    update();
}

QSize ElidedLabel::sizeHint() const
{
    return QSize(fontMetrics().horizontalAdvance(m_text) + 2, fontMetrics().height() + 2);
}

QSize ElidedLabel::minimumSizeHint() const
{
    return QSize(20, fontMetrics().height() + 2);
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(palette().color(foregroundRole()));
    // Shortened at each paint from the full text, so the label follows a resize without further
    // code.
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(m_text, Qt::ElideRight, width()));
}

// Wrapping alone still asks for room for the longest word; the explicit minimum of 1 lifts that,
// so a narrow layout can squeeze the label.
void shrinkable(QLabel *label)
{
    label->setWordWrap(true);
    label->setMinimumWidth(1);
}

StatCard::StatCard(const QString &iconName, const QString &caption, QWidget *parent)
    : QFrame(parent), m_value(new QLabel(this)), m_note(new QLabel(this))
{
    setProperty("card", true);
    setProperty("adminStat", true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    auto *tile = new QLabel(this);
    tile->setObjectName(QStringLiteral("statIcon"));
    tile->setFixedSize(40, 40);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(icon(iconName, QColor(0x00, 0x12, 0xBF), 20).pixmap(20, 20));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new QLabel(caption, this);
    title->setObjectName(QStringLiteral("statCaption"));
    m_value->setObjectName(QStringLiteral("statValue"));
    m_value->setTextFormat(Qt::PlainText);
    m_note->setObjectName(QStringLiteral("statNote"));
    m_note->setTextFormat(Qt::PlainText);
    shrinkable(m_note);
    shrinkable(title);
    // A hidden label takes no room in the layout, so a card without a note stays compact until
    // setNote gives it text.
    m_note->hide();
    texts->addWidget(title);
    texts->addWidget(m_value);
    texts->addWidget(m_note);
    row->addWidget(tile, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
}

void StatCard::setValue(const QString &value)
{
    m_value->setText(value);
}

void StatCard::setNote(const QString &note)
{
    m_note->setText(note);
    m_note->setVisible(!note.isEmpty());
}

QString StatCard::value() const
{
    return m_value->text();
}

QString StatCard::note() const
{
    return m_note->text();
}

} // namespace korvex::adminui
