/*
 * Shows one outcome message at a time in a frame that stays hidden while it has nothing to say.
 * Both show calls end in present(), which sets text, tone and icon, then either starts a timer
 * that calls clear() or, for an error opening with the offline-save sentence, keeps the notice and
 * drops the pending timers. The kind is the state the rest reads: None means hidden, with an empty
 * text().
 */
#include "SettingsNoticeArea.h"

#include "kit/ErrorText.h"
#include "kit/Icons.h"
#include "kit/PlainText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

SettingsNoticeArea::SettingsNoticeArea(QWidget *parent) : QFrame(parent)
{
    setObjectName(u"settingsNotice"_s);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(10);
    m_icon = new QLabel(this);
    m_icon->setObjectName(u"settingsNoticeIcon"_s);
    m_icon->setFixedSize(18, 18);
    m_text = plainLabel({}, this);
    m_text->setObjectName(u"settingsNoticeText"_s);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_icon, 0, Qt::AlignTop);
    layout->addWidget(m_text, 1);
    setVisible(false);
}

void SettingsNoticeArea::showSuccess(const QString &text)
{
    present(Kind::Success, text);
}

void SettingsNoticeArea::showError(const QString &text)
{
    present(Kind::Error, text);
}

void SettingsNoticeArea::present(Kind kind, const QString &text)
{
    m_kind = kind;
    setPlainText(m_text, text);
    setProperty("tone", kind == Kind::Success ? u"good"_s : u"bad"_s);
    m_icon->setVisible(kind == Kind::Success);
    if (kind == Kind::Success)
        m_icon->setPixmap(iconPixmap(u"circle-check"_s, QColor(0x15, 0x80, 0x3D), 18, devicePixelRatioF()));
    // Style sheet rules that select on a property are matched when the widget is polished, so a
    // changed tone needs this second pass to show.
    style()->unpolish(this);
    style()->polish(this);
    setVisible(true);
    setAccessibleName(text);
    m_kept = kind == Kind::Error && text.startsWith(QString::fromUtf8(kSaveOfflineSentence));
    if (m_kept) {
        // Read where the form is: the page scrolls back to the notice, which no earlier schedule empties.
        for (const QPointer<QTimer> &t : std::as_const(m_clears))
            if (t)
                t->deleteLater();
        m_clears.clear();
        for (QWidget *w = parentWidget(); w; w = w->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(w)) {
                area->ensureWidgetVisible(this);
                break;
            }
        Q_EMIT noticeChanged();
        return;
    }
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setInterval(kShownMs);
    // The timer clears whatever is showing when it fires. With notices at 0 and 2000 ms, the first
    // timer empties the second notice at 3500 ms, after 1500 ms on screen.
    connect(timer, &QTimer::timeout, this, [this, timer] {
        m_clears.removeAll(timer);
        timer->deleteLater();
        clear();
    });
    m_clears.append(timer);
    timer->start();
    Q_EMIT noticeChanged();
}

void SettingsNoticeArea::clear()
{
    // A timer that fires after the area is already empty stops here, so noticeChanged() is not
    // sent twice.
    if (m_kind == Kind::None)
        return;
    m_kind = Kind::None;
    m_text->clear();
    setVisible(false);
    Q_EMIT noticeChanged();
}

QString SettingsNoticeArea::text() const
{
    return m_kind == Kind::None ? QString() : m_text->text();
}

QList<QTimer *> SettingsNoticeArea::pendingClears() const
{
    QList<QTimer *> out;
    for (const QPointer<QTimer> &t : m_clears)
        if (t && t->isActive())
            out.append(t);
    return out;
}

} // namespace korvex
