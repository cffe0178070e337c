#pragma once

#include <QFrame>

class QHBoxLayout;
class QVBoxLayout;
class QLabel;

namespace korvex {

// The header card of a screen: an icon tile, the title with an optional badge beside it, an optional
// subtitle under it, and the screen's actions at the right.
class PageHeader : public QFrame {
    Q_OBJECT
public:
    explicit PageHeader(const QString &iconName, const QString &title, const QString &subtitle = {},
                        QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    void setSubtitle(const QString &subtitle); // hidden when empty
    QString subtitle() const;
    void setIcon(const QString &iconName);
    // A small pill beside the title (e.g. a count); hidden when empty.
    void setBadge(const QString &text);
    QString badge() const;
    // Any widget as the badge; the header takes ownership. nullptr removes it.
    void setBadgeWidget(QWidget *widget);
    // Actions in the order added, at the right; the header takes ownership.
    void addAction(QWidget *action);
    QHBoxLayout *actionsLayout() const { return m_actions; }
    // Puts the actions on their own row under the title, for screens with more actions than fit beside
    // it in the smallest window.
    void setActionsBelow(bool below);

private:
    QLabel *m_iconTile;
    QLabel *m_title;
    QLabel *m_badge;
    QWidget *m_badgeWidget = nullptr;
    QHBoxLayout *m_titleRow;
    QLabel *m_subtitle;
    QHBoxLayout *m_actions;
    QHBoxLayout *m_top = nullptr;
    QVBoxLayout *m_outer = nullptr;
    bool m_actionsBelow = false;
};

} // namespace korvex
