/*
 * Builds a centred placeholder from an icon label, a title label and a description label. The
 * constructor draws its icon through setIcon, so creation and later changes follow one path. The
 * labels hold the only copy of the texts: title() and description() read them back, and each place
 * that sets the description also updates its visibility.
 */
#include "EmptyState.h"

#include "Icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace korvex {

namespace {
constexpr int kIconSize = 40;
constexpr int kTextWidth = 360;
const QColor kMutedIcon(0xA0, 0xA4, 0xC4);
} // namespace

EmptyState::EmptyState(const QString &title, const QString &description, const QString &iconName, QWidget *parent)
    : QWidget(parent), m_icon(new QLabel(this)), m_title(new QLabel(title, this)),
      m_description(new QLabel(description, this))
{
    setObjectName(QStringLiteral("emptyState"));
    m_icon->setObjectName(QStringLiteral("emptyStateIcon"));
    m_icon->setFixedSize(72, 72);
    m_icon->setAlignment(Qt::AlignCenter);
    m_title->setObjectName(QStringLiteral("emptyStateTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    m_description->setObjectName(QStringLiteral("emptyStateDescription"));
    m_description->setTextFormat(Qt::PlainText);
    m_description->setAlignment(Qt::AlignCenter);
    m_description->setWordWrap(true);
    // A hidden label takes no room in its layout, so an absent description leaves no gap under the
    // title.
    m_description->setVisible(!description.isEmpty());
    setIcon(iconName);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 40, 24, 40);
    layout->setSpacing(8);
    layout->addWidget(m_icon, 0, Qt::AlignHCenter);
    layout->addSpacing(4);
    // The texts wrap inside a narrow centred column rather than shrinking to their first word.
    auto *column = new QWidget(this);
    column->setMaximumWidth(kTextWidth);
    auto *texts = new QVBoxLayout(column);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(6);
    texts->addWidget(m_title);
    texts->addWidget(m_description);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    // Stretch 100 against 1 on each side gives the column about 98% of the row until it reaches
    // kTextWidth; the side stretches then split what is left and keep it centred.
    row->addWidget(column, 100);
    row->addStretch(1);
    layout->addLayout(row);
}

void EmptyState::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString EmptyState::title() const
{
    return m_title->text();
}

void EmptyState::setDescription(const QString &description)
{
    m_description->setText(description);
    m_description->setVisible(!description.isEmpty());
}

QString EmptyState::description() const
{
    return m_description->text();
}

void EmptyState::setIcon(const QString &iconName)
{
    // The pixmap is drawn for the ratio at the time of the call: 40 logical pixels at ratio 2 make
    // 80 device pixels.
    m_icon->setPixmap(iconPixmap(iconName.isEmpty() ? QStringLiteral("inbox") : iconName, kMutedIcon, kIconSize,
                                 devicePixelRatioF()));
}

} // namespace korvex
