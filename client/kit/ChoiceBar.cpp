#include "ChoiceBar.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>

namespace korvex::choicebar {

namespace {

class Row : public QObject {
public:
    Row(const QList<QAbstractButton *> &buttons, QObject *parent) : QObject(parent)
    {
        for (QAbstractButton *b : buttons) {
            m_buttons.append(b);
            b->installEventFilter(this);
            connect(b, &QAbstractButton::toggled, this, &Row::keepOneStop);
        }
        keepOneStop();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide || event->type() == QEvent::EnabledChange) {
            keepOneStop();
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier))
            return false;
        const QList<QAbstractButton *> open = reachable();
        const qsizetype at = open.indexOf(static_cast<QAbstractButton *>(watched));
        if (at < 0)
            return false;
        const bool reversed = open.at(at)->layoutDirection() == Qt::RightToLeft;
        qsizetype to = at;
        switch (key->key()) {
        case Qt::Key_Left:
            to = reversed ? at + 1 : at - 1;
            break;
        case Qt::Key_Right:
            to = reversed ? at - 1 : at + 1;
            break;
        case Qt::Key_Home:
            to = 0;
            break;
        case Qt::Key_End:
            to = open.size() - 1;
            break;
        default:
            return false;
        }
        // At either end the key stays in the row, as in a tab bar.
        if (to >= 0 && to < open.size() && to != at)
            reach(open.at(to), to < at);
        return true;
    }

private:
    QList<QAbstractButton *> reachable() const
    {
        QList<QAbstractButton *> open;
        for (const QPointer<QAbstractButton> &b : m_buttons) {
            if (b && b->isEnabled() && !b->isHidden())
                open.append(b);
        }
        return open;
    }

    void reach(QAbstractButton *button, bool backwards)
    {
        QPointer<QAbstractButton> guard(button);
        if (button->isCheckable() && !button->isChecked())
            button->click();
        // Focus by a keyboard reason, so that the button shows it has the keyboard.
        if (guard && guard->isVisible())
            guard->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    }

    // Only the chosen button (the first one while none is chosen) is a Tab stop; the others still
    // take a click, and the arrows reach them.
    void keepOneStop()
    {
        const QList<QAbstractButton *> open = reachable();
        QAbstractButton *stop = open.isEmpty() ? nullptr : open.first();
        for (QAbstractButton *b : open) {
            if (b->isChecked()) {
                stop = b;
                break;
            }
        }
        for (const QPointer<QAbstractButton> &b : m_buttons) {
            if (!b)
                continue;
            const Qt::FocusPolicy policy = b == stop ? Qt::StrongFocus : Qt::ClickFocus;
            if (b->focusPolicy() != policy)
                b->setFocusPolicy(policy);
        }
    }

    QList<QPointer<QAbstractButton>> m_buttons;
};

} // namespace

void join(const QList<QAbstractButton *> &buttons)
{
    if (buttons.isEmpty())
        return;
    new Row(buttons, buttons.first());
}

} // namespace korvex::choicebar
