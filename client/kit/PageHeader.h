#pragma once

#include <QFrame>
#include <QString>

class QHBoxLayout;
class QVBoxLayout;
class QLabel;
class QPushButton;

namespace korvex {

class FlowLayout;

// One button of a page header, described as data so every screen's header buttons look, read and are
// named the same way.
struct PageAction {
    enum class Kind {
        Refresh,   // icon only ("refresh-cw" unless another icon is named), secondary
        Secondary, // outlined
        Primary,   // filled, white icon
    };
    PageAction(Kind kind, const QString &iconName, const QString &text, const QString &objectName = {},
               const QString &accessibleName = {})
        : kind(kind), iconName(iconName), text(text), objectName(objectName), accessibleName(accessibleName)
    {
    }

    Kind kind;
    QString iconName; // empty: no icon (a refresh takes "refresh-cw")
    QString text;     // empty for an icon-only button
    QString objectName;
    // For an icon-only button: its tooltip and the name a screen reader says.
    QString accessibleName;
};

// The header card of a screen: an icon tile, the title with an optional badge beside it, an optional
// subtitle under it, and the screen's actions at the right.
class PageHeader : public QFrame {
    Q_OBJECT
public:
    explicit PageHeader(const QString &iconName, const QString &title, const QString &subtitle = {},
                        QWidget *parent = nullptr);

    // A button styled and named as a header action, for actions a screen places elsewhere (beside a
    // list's search, in a row of its own).
    static QPushButton *makeButton(const PageAction &action, QWidget *parent);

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
    // Actions in the order added, at the right; the header takes ownership. Those that do not fit beside
    // the title wrap onto further rows, so the header keeps to the width it is given.
    QPushButton *addAction(const PageAction &action);
    void addAction(QWidget *action);
    // Puts the actions on their own row under the title, for screens with more actions than fit beside
    // it in the smallest window.
    void setActionsBelow(bool below);

private:
    QLabel *m_iconTile;
    QLabel *m_title;
    QLabel *m_badge;
    QWidget *m_badgeWidget = nullptr;
    FlowLayout *m_titleRow;
    QLabel *m_subtitle;
    FlowLayout *m_actions;
    QHBoxLayout *m_top = nullptr;
    QVBoxLayout *m_outer = nullptr;
    bool m_actionsBelow = false;
};

} // namespace korvex
