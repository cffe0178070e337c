#pragma once

#include <QFrame>

class QHBoxLayout;
class QPushButton;

namespace korvex {

class ShellSync;
class TabStore;

// The row under the tab strip whose buttons follow the active tab.
class TabActionBar : public QFrame {
    Q_OBJECT
public:
    TabActionBar(TabStore *tabs, ShellSync *sync, QWidget *parent = nullptr);

    // The texts of the buttons shown now, in order.
    QStringList buttonTexts() const;
    QPushButton *button(const QString &text) const;

Q_SIGNALS:
    // A placeholder action of the students or fee tabs: the text of its message box.
    void messageShown(const QString &text);

private:
    void rebuild();
    QPushButton *add(const QString &text, const QString &icon, bool primary = false);
    void showMessage(const QString &text);
    void printWindow();

    TabStore *m_tabs;
    ShellSync *m_sync;
    QHBoxLayout *m_row;
    QList<QWidget *> m_items;
};

} // namespace korvex
