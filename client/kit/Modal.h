#pragma once

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace korvex {

// A dialog drawn inside the main window: a dimmed overlay over the whole window holding a white
// panel (512 px wide, 768 px when wide, at most 90 % of the window height) with a header (optional
// icon, title, optional subtitle, close button), a body that scrolls on its own and an optional
// footer whose buttons sit at the right.
//
// The modal lives on its owner's window (found again at every open, so a screen may create its
// dialogs before it is placed in the window) and is deleted together with its owner. A press on the
// overlay outside the panel, the close button and Escape ask to close: the modal emits
// closeRequested() and then hides and emits closed(). With closing forbidden those three do nothing
// (the owner closes it with close()).
class Modal : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPanelWidth = 512;
    static constexpr int kWidePanelWidth = 768;

    explicit Modal(QWidget *owner, const QString &title = {});
    ~Modal() override;

    void setTitle(const QString &title);
    QString title() const;
    void setSubtitle(const QString &subtitle); // hidden when empty
    QString subtitle() const;
    void setHeaderIcon(const QString &iconName); // an icon of the embedded set; empty removes it

    // The body widget; the modal takes ownership and deletes the previous body.
    void setBody(QWidget *body);
    QWidget *body() const { return m_body; }

    // Footer buttons in the order added, aligned right; the modal takes ownership.
    void addFooterWidget(QWidget *widget);
    QPushButton *addFooterButton(const QString &text, const QString &role = {}); // role: "primary", "danger" or ""
    void clearFooter();

    void setWide(bool wide);
    bool isWide() const { return m_wide; }

    // Forbids closing by overlay press, close button and Escape (e.g. while a download runs).
    void setClosingEnabled(bool enabled);
    bool closingEnabled() const { return m_closingEnabled; }
    void setCloseButtonVisible(bool visible);

    bool isOpen() const { return isVisible(); }
    // The panel, for geometry checks and tests.
    QFrame *panel() const { return m_panel; }

public Q_SLOTS:
    virtual void open();
    void close(); // hides and emits closed() when open, whatever closingEnabled says
    void setOpen(bool open);
    // A close the user asked for: ignored while closing is forbidden.
    void requestClose();

Q_SIGNALS:
    void closeRequested();
    void closed();
    void opened();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void relayout();
    void attachToWindow();
    void captureBackdrop();
    void focusFirst();

    QPointer<QWidget> m_owner;
    QPointer<QWidget> m_window;
    QFrame *m_panel;
    QLabel *m_icon;
    QLabel *m_title;
    QLabel *m_subtitle;
    QPushButton *m_closeButton;
    QScrollArea *m_scroll;
    QWidget *m_body = nullptr;
    QWidget *m_footer;
    QHBoxLayout *m_footerLayout;
    bool m_wide = false;
    bool m_closingEnabled = true;
    bool m_closingByKey = false;     // Escape asked for the close under way
    QPixmap m_backdrop;              // the window beneath, softened, drawn under the dim
    QPointer<QWidget> m_returnFocus; // where focus goes back to when the modal closes
};

} // namespace korvex
