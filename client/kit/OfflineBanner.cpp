/*
 * Shows a notice with the age of the data when an answer came from the offline cache.
 * setFromResponse() reads the cache marks from an answer's body and passes them to setState(),
 * which sets text and visibility together. Calling it for each new answer also hides the banner
 * once an answer no longer carries the mark.
 */
#include "OfflineBanner.h"

#include "Icons.h"
#include "data/Json.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>

namespace korvex {

namespace {
const QColor kWaitingColor(0xD9, 0x77, 0x06);
}

OfflineBanner::OfflineBanner(QWidget *parent) : QFrame(parent), m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("offlineBanner"));
    setProperty("banner", QStringLiteral("waiting"));
    auto *mark = new QLabel(this);
    mark->setObjectName(QStringLiteral("offlineBannerIcon"));
    mark->setPixmap(iconPixmap(QStringLiteral("wifi-off"), kWaitingColor, 18, devicePixelRatioF()));
    mark->setFixedSize(18, 18);
    m_text->setObjectName(QStringLiteral("offlineBannerText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(10);
    layout->addWidget(mark, 0, Qt::AlignTop);
    layout->addWidget(m_text, 1);
    // Hidden explicitly, so showing the parent does not bring up an empty banner.
    setVisible(false);
}

QString OfflineBanner::offlineText(const QString &cachedAt)
{
    QString when = QStringLiteral("earlier");
    if (!cachedAt.isEmpty()) {
        // An empty or unreadable time keeps the word "earlier", so the sentence stays whole. A
        // valid one is converted to local time, so a stamp in UTC reads as the user's own clock,
        // in the short format of the default locale.
        const QDateTime at = QDateTime::fromString(cachedAt, Qt::ISODateWithMs);
        if (at.isValid())
            when = QStringLiteral("at ") + QLocale().toString(at.toLocalTime(), QLocale::ShortFormat);
    }
    return QStringLiteral("You're offline. Showing data saved ") + when +
           QStringLiteral("; changes sync when you're back online.");
}

void OfflineBanner::setState(bool show, const QString &cachedAt)
{
    // The text is cleared on hiding, so text() is empty whenever the banner was last switched off.
    m_text->setText(show ? offlineText(cachedAt) : QString());
    setVisible(show);
}

void OfflineBanner::setFromResponse(const QJsonValue &body)
{
    const bool fromCache = json::truthy(json::member(body, QStringLiteral("_fromOfflineCache")));
    const QJsonValue at = json::member(body, QStringLiteral("_cachedAt"));
    // A missing or non-string time does not suppress the banner; it only makes the wording fall
    // back to "earlier".
    setState(fromCache, at.isString() ? at.toString() : QString());
}

QString OfflineBanner::text() const
{
    return m_text->text();
}

} // namespace korvex
