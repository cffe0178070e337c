#include "NoticeBanner.h"

#include <QHBoxLayout>
#include <QLabel>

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

QString NoticeBanner::notice() const
{
    return isHidden() ? QString() : m_text->text();
}

} // namespace korvex
