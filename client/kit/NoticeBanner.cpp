/*
 * Keeps the frame's visibility in step with its label's text, and stores the tone as a dynamic
 * property that tone() reads back.
 */
#include "NoticeBanner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>

namespace korvex {

NoticeBanner::NoticeBanner(const QString &tone, QWidget *parent) : QFrame(parent), m_text(new QLabel)
{
    setProperty("banner", tone);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    m_text->setObjectName(QStringLiteral("noticeBannerText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    row->addWidget(m_text, 1);
    hide();
}

void NoticeBanner::setNotice(const QString &text)
{
    m_text->setText(text);
    setVisible(!text.isEmpty());
}

void NoticeBanner::setNotice(const QString &text, const QString &tone)
{
    if (property("banner").toString() != tone) {
        setProperty("banner", tone);
        // The kind is read by the style sheet: polished again so the new one shows.
        style()->unpolish(this);
        style()->polish(this);
        // The label is polished as well, since a style rule may select it through the frame's
        // property.
        style()->unpolish(m_text);
        style()->polish(m_text);
    }
    setNotice(text);
}

QString NoticeBanner::tone() const
{
    return property("banner").toString();
}

QString NoticeBanner::notice() const
{
    // isHidden(), unlike !isVisible(), stays false while only a parent is unshown, so a notice set
    // before the screen appears is still reported.
    return isHidden() ? QString() : m_text->text();
}

} // namespace korvex
