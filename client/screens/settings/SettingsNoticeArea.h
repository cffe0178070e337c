#pragma once

#include "SettingsNotices.h"

#include <QFrame>
#include <QList>
#include <QPointer>

class QLabel;
class QTimer;

namespace korvex {

// The settings screen's one notice: green with a check for a success, red for a failure. Each notice
// schedules the area to be emptied a fixed time after it was shown; a newer notice replaces the text
// but leaves the older schedules running, so it can be emptied sooner than its own time. A save that
// got no answer is the exception: its sentence (the typed values are still in the form) stays until
// the user acts, a newer notice or another section.
class SettingsNoticeArea : public QFrame, public SettingsNotices {
    Q_OBJECT
public:
    static constexpr int kShownMs = 3500;

    explicit SettingsNoticeArea(QWidget *parent = nullptr);

    void showSuccess(const QString &text) override;
    void showError(const QString &text) override;
    void clear();

    enum class Kind { None, Success, Error };
    Kind kind() const { return m_kind; }
    // The notice stays until the user acts: no schedule empties it.
    bool isKept() const { return m_kind != Kind::None && m_kept; }
    QString text() const;
    // The emptying schedules not yet run, oldest first (tests run them instead of waiting).
    QList<QTimer *> pendingClears() const;

Q_SIGNALS:
    void noticeChanged();

private:
    void present(Kind kind, const QString &text);

    QLabel *m_icon;
    QLabel *m_text;
    Kind m_kind = Kind::None;
    bool m_kept = false;
    QList<QPointer<QTimer>> m_clears;
};

} // namespace korvex
