#pragma once

#include <QFrame>
#include <QList>

class QHBoxLayout;
class QPushButton;
class QScrollArea;

namespace korvex {

class TabStore;

// One button per open tab, in strip order, scrolling sideways when they do not fit. Titles past
// about 160 px end in an ellipsis; closable tabs carry a small close button; the active tab is raised.
class TabStrip : public QFrame {
    Q_OBJECT
public:
    static constexpr int kTitleWidth = 160;

    explicit TabStrip(TabStore *tabs, QWidget *parent = nullptr);

    // The tab buttons in order; each carries "tabId". Close buttons are children named "tabClose".
    QList<QWidget *> tabWidgets() const { return m_tabWidgets; }
    QWidget *tabWidget(const QString &id) const;
    // The keyboard is on the strip's tab.
    bool hasKeyboard() const;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void highlight();
    // Brings the active tab into the visible part of the strip, once the row has its new geometry.
    void scrollToActive();
    QWidget *makeTab(const QString &id, const QString &title, bool closable);

    TabStore *m_tabs;
    QScrollArea *m_scroll;
    QHBoxLayout *m_row;
    QList<QWidget *> m_tabWidgets;
    bool m_keepKeyboard = false; // the strip had the keyboard when its tabs were made again
};

} // namespace korvex
