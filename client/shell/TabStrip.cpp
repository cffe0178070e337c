#include "TabStrip.h"

#include "ShellStyle.h"
#include "TabStore.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {

// A tab: a frame that activates its tab when pressed anywhere outside its close button.
class TabButton : public QFrame {
public:
    TabButton(TabStore *tabs, QString id, QWidget *parent) : QFrame(parent), m_tabs(tabs), m_id(std::move(id))
    {
        setObjectName(u"tab"_s);
        setProperty("tabId", m_id);
        setAttribute(Qt::WA_StyledBackground);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_tabs->setActiveTab(m_id);
        QFrame::mousePressEvent(event);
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
    m_row->setContentsMargins(12, 6, 12, 0);
    m_row->setSpacing(4);
    m_row->addStretch(1);
    m_scroll->setWidget(row);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    shellstyle::restyleScrollBars(m_scroll);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);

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
    auto *tab = new TabButton(m_tabs, id, nullptr);
    auto *layout = new QHBoxLayout(tab);
    layout->setContentsMargins(14, 0, closable ? 6 : 14, 0);
    layout->setSpacing(6);
    auto *label = new QLabel(tab);
    label->setObjectName(u"tabTitle"_s);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setToolTip(title);
    label->setProperty("fullTitle", title);
    label->setText(label->fontMetrics().elidedText(title, Qt::ElideRight, kTitleWidth));
    label->setMaximumWidth(kTitleWidth);
    layout->addWidget(label);
    if (closable) {
        auto *close = new QPushButton(tab);
        close->setObjectName(u"tabClose"_s);
        close->setToolTip(u"Close tab"_s);
        close->setFixedSize(20, 20);
        close->setCursor(Qt::PointingHandCursor);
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
    // Later, not now: the close button that led here is still inside its click handler.
    for (QWidget *w : std::as_const(m_tabWidgets)) {
        w->hide();
        w->deleteLater();
    }
    m_tabWidgets.clear();
    for (const Tab &tab : m_tabs->openTabs()) {
        QWidget *w = makeTab(tab.id, tab.title, tab.closable);
        m_row->insertWidget(m_row->count() - 1, w);
        m_tabWidgets.append(w);
    }
    highlight();
}

void TabStrip::highlight()
{
    for (QWidget *w : m_tabWidgets) {
        const bool active = w->property("tabId").toString() == m_tabs->activeTabId();
        shellstyle::setStyleProperty(w, "active", active);
        for (QWidget *child : w->findChildren<QWidget *>())
            shellstyle::setStyleProperty(child, "active", active);
        if (active)
            m_scroll->ensureWidgetVisible(w, 0, 0);
    }
}

} // namespace korvex
