/*
 * Puts a fixed-size warning triangle beside a wrapping text label and shows or hides the whole
 * frame according to that text, which is stored only in the label.
 */
#include "ErrorBanner.h"

#include "Icons.h"

#include <QHBoxLayout>
#include <QLabel>

namespace korvex {

namespace {
const QColor kBadColor(0xDC, 0x26, 0x26);
}

ErrorBanner::ErrorBanner(QWidget *parent) : QFrame(parent), m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("errorBanner"));
    setProperty("banner", QStringLiteral("bad"));
    auto *mark = new QLabel(this);
    mark->setObjectName(QStringLiteral("errorBannerIcon"));
    mark->setPixmap(iconPixmap(QStringLiteral("triangle-alert"), kBadColor, 18, devicePixelRatioF()));
    mark->setFixedSize(18, 18);
    m_text->setObjectName(QStringLiteral("errorBannerText"));
    // Service messages are outside text: "<b>" in one shows as typed.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(10);
    // Top alignment keeps the triangle beside the first line when a long message wraps.
    layout->addWidget(mark, 0, Qt::AlignTop);
    layout->addWidget(m_text, 1);
    // Matches the empty text at the start; otherwise the box would appear with its parent before
    // any message was set.
    setVisible(false);
}

void ErrorBanner::setMessage(const QString &message)
{
    m_text->setText(message);
    setVisible(!message.isEmpty());
}

QString ErrorBanner::message() const
{
    return m_text->text();
}

} // namespace korvex
