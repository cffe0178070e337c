#pragma once

#include <QFrame>
#include <QJsonValue>
#include <QString>

#include <optional>

class QLabel;

namespace korvex {

// The amber notice a screen shows when its data came from the offline cache.
class OfflineBanner : public QFrame {
    Q_OBJECT
public:
    explicit OfflineBanner(QWidget *parent = nullptr);

    // Shown only when `show`; cachedAt is the ISO 8601 time the data was saved, when known.
    void setState(bool show, const QString &cachedAt = {});
    // Reads the offline answer markers (_fromOfflineCache, _cachedAt) of a response body.
    void setFromResponse(const QJsonValue &body);
    QString text() const;

    // "You're offline. Showing data saved at <local date and time>; changes sync when you're back
    // online." or "... saved earlier; ..." when cachedAt is empty or unreadable.
    static QString offlineText(const QString &cachedAt);

private:
    QLabel *m_text;
};

} // namespace korvex
