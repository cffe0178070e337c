#include "TabStrip.h"

#include "ElidedLabel.h"
#include "ShellStyle.h"
#include "TabStore.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <cstdlib>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {

// A tab: a frame that activates its tab when pressed anywhere outside its close button. The strip is
// one Tab stop, the active tab (reached only from the keyboard, so its frame always means the
// keyboard); Left, Right, Home and End activate a neighbour as tab bars do.
class TabButton : public QFrame {
public:
    TabButton(TabStore *tabs, QString id, QWidget *parent) : QFrame(parent), m_tabs(tabs), m_id(std::move(id))
    {
        setObjectName(u"tab"_s);
        setProperty("tabId", m_id);
        setAttribute(Qt::WA_StyledBackground);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_tabs->setActiveTab(m_id);
        QFrame::mousePressEvent(event);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        const QList<Tab> &tabs = m_tabs->openTabs();
        qsizetype at = -1;
        for (qsizetype i = 0; i < tabs.size(); ++i) {
            if (tabs[i].id == m_id)
                at = i;
        }
        qsizetype next = -1;
        if (at >= 0 && !(event->modifiers() & ~Qt::KeypadModifier)) {
            switch (event->key()) {
            case Qt::Key_Left:
                next = qMax<qsizetype>(0, at - 1);
                break;
            case Qt::Key_Right:
                next = qMin(tabs.size() - 1, at + 1);
                break;
            case Qt::Key_Home:
                next = 0;
                break;
            case Qt::Key_End:
                next = tabs.size() - 1;
                break;
            default:
                break;
            }
        }
        if (next < 0) {
            QFrame::keyPressEvent(event);
            return;
        }
        if (next != at)
            m_tabs->setActiveTab(tabs[next].id);
    }

private:
    TabStore *m_tabs;
    QString m_id;
};

} // namespace

TabStrip::TabStrip(TabStore *tabs, QWidget *parent) : QFrame(parent), m_tabs(tabs), m_scroll(new QScrollArea(this))
{
    setObjectName(u"tabStrip"_s);
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(46);
    auto *row = new QWidget;
    row->setObjectName(u"tabRow"_s);
    m_row = new QHBoxLayout(row);
    // No top margin: the tabs stand on the bottom edge, so the thin sideways bar that appears when they do
    // not fit takes the room above them instead of covering their lower part.
    m_row->setContentsMargins(12, 0, 12, 0);
    m_row->setSpacing(4);
    m_row->addStretch(1);
    m_scroll->setWidget(row);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    shellstyle::restyleScrollBars(m_scroll);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);

    // The wheel scrolls the strip sideways, whichever way the wheel turns.
    m_scroll->viewport()->installEventFilter(this);
    // The row widens only after its tabs were laid out; the active tab is looked for again then.
    row->installEventFilter(this);

    connect(m_tabs, &TabStore::tabsChanged, this, &TabStrip::rebuild);
    connect(m_tabs, &TabStore::activeTabChanged, this, &TabStrip::highlight);
    rebuild();
}

QWidget *TabStrip::tabWidget(const QString &id) const
{
    for (QWidget *w : m_tabWidgets) {
        if (w->property("tabId").toString() == id)
            return w;
    }
    return nullptr;
}

QWidget *TabStrip::makeTab(const QString &id, const QString &title, bool closable)
{
    // Built inside the row it stands in, so the style sheet is worked out for it once.
    auto *tab = new TabButton(m_tabs, id, m_row->parentWidget());
    auto *layout = new QHBoxLayout(tab);
    layout->setContentsMargins(14, 0, closable ? 6 : 14, 0);
    layout->setSpacing(6);
    // Shortened in the font the style sheet gives it, which is known only once it is polished.
    auto *label = new ElidedLabel(title, tab);
    label->setObjectName(u"tabTitle"_s);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setProperty("fullTitle", title);
    label->setMaximumWidth(kTitleWidth);
    // Tabs keep their width (up to the cap) and the strip scrolls, rather than squeezing every title.
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    tab->setToolTip(title);
    tab->setAccessibleName(title);
    layout->addWidget(label);
    if (closable) {
        auto *close = new QPushButton(tab);
        close->setObjectName(u"tabClose"_s);
        close->setToolTip(u"Close tab"_s);
        close->setAccessibleName(u"Close tab "_s + title);
        close->setFixedSize(20, 20);
        close->setCursor(Qt::PointingHandCursor);
        // Not a Tab stop of its own: Control+W closes the tab the keyboard is on.
        close->setFocusPolicy(Qt::NoFocus);
        shellstyle::setTintedIcon(close, u"x"_s, 14);
        // Closing does not activate the tab first.
        connect(close, &QPushButton::clicked, m_tabs, [this, id] { m_tabs->closeTab(id); });
        layout->addWidget(close);
    }
    tab->setFixedHeight(40);
    return tab;
}

void TabStrip::rebuild()
{
    m_keepKeyboard = hasKeyboard();
    // Later, not now: the close button that led here is still inside its click handler.
    for (QWidget *w : std::as_const(m_tabWidgets)) {
        w->hide();
        w->deleteLater();
    }
    m_tabWidgets.clear();
    for (const Tab &tab : m_tabs->openTabs()) {
        QWidget *w = makeTab(tab.id, tab.title, tab.closable);
        m_row->insertWidget(m_row->count() - 1, w, 0, Qt::AlignBottom);
        m_tabWidgets.append(w);
    }
    highlight();
}

bool TabStrip::hasKeyboard() const
{
    const QWidget *focused = QApplication::focusWidget();
    return focused && isAncestorOf(focused);
}

void TabStrip::highlight()
{
    const bool keyboard = m_keepKeyboard || hasKeyboard();
    m_keepKeyboard = false;
    for (QWidget *w : m_tabWidgets) {
        const bool active = w->property("tabId").toString() == m_tabs->activeTabId();
        w->setFocusPolicy(active ? Qt::TabFocus : Qt::NoFocus);
        if (active && keyboard)
            w->setFocus(Qt::TabFocusReason);
        shellstyle::setStyleProperty(w, "active", active);
        for (QWidget *child : w->findChildren<QWidget *>())
            shellstyle::setStyleProperty(child, "active", active);
    }
    scrollToActive();
    // New tabs get their place only when the row is laid out; look again once that has happened.
    QTimer::singleShot(0, this, &TabStrip::scrollToActive);
}

void TabStrip::scrollToActive()
{
    QWidget *active = tabWidget(m_tabs->activeTabId());
    if (!active || !isVisible())
        return;
    // Sideways only: the strip never scrolls up or down.
    QScrollBar *bar = m_scroll->horizontalScrollBar();
    const int visible = m_scroll->viewport()->width();
    const int left = active->x() - 12;
    const int right = active->x() + active->width() + 12;
    if (left < bar->value())
        bar->setValue(left);
    else if (right > bar->value() + visible)
        bar->setValue(right - visible);
    m_scroll->verticalScrollBar()->setValue(0);
}

void TabStrip::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    QTimer::singleShot(0, this, &TabStrip::scrollToActive);
}

void TabStrip::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    QTimer::singleShot(0, this, &TabStrip::scrollToActive);
}

bool TabStrip::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        const QPoint pixels = wheel->pixelDelta();
        const QPoint angle = wheel->angleDelta();
        // A vertical turn moves the strip as a sideways one would; a notch (120) is about half a tab.
        int delta = 0;
        if (!pixels.isNull())
            delta = std::abs(pixels.x()) > std::abs(pixels.y()) ? pixels.x() : pixels.y();
        else
            delta = (std::abs(angle.x()) > std::abs(angle.y()) ? angle.x() : angle.y()) * 2 / 3;
        QScrollBar *bar = m_scroll->horizontalScrollBar();
        bar->setValue(bar->value() - delta);
        return true;
    }
    if (watched == m_scroll->widget() && event->type() == QEvent::Resize)
        QTimer::singleShot(0, this, &TabStrip::scrollToActive);
    return QFrame::eventFilter(watched, event);
}

} // namespace korvex
