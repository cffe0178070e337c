#pragma once

#include <QScrollArea>

class QVBoxLayout;

namespace korvex {

// The frame of a screen's page: a centred column at most 1,280 px wide with inner margins and even
// vertical spacing between its blocks. The page scrolls when its content is taller than the tab.
class PageFrame : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 1280;
    static constexpr int kSpacing = 24;

    explicit PageFrame(QWidget *parent = nullptr);

    void addWidget(QWidget *widget, int stretch = 0);
    void addLayout(QLayout *layout, int stretch = 0);
    // Pushes the blocks added so far to the top when the page is taller than they are.
    void addStretch(int stretch = 1);
    QVBoxLayout *contentLayout() const { return m_layout; }
    QWidget *column() const { return m_column; }

private:
    QWidget *m_column;
    QVBoxLayout *m_layout;
};

} // namespace korvex
