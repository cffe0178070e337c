#include "ChoiceKeys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPointer>

namespace korvex::choicekeys {

namespace {

bool steps(const QKeyEvent *key)
{
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        // A typed letter finds the next choice starting with it.
        return !key->text().isEmpty() && key->text().at(0).isPrint() && !key->text().at(0).isSpace();
    }
}

// The choice box whose open list the widget belongs to.
QComboBox *boxOfOpenList(QObject *watched)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *box = qobject_cast<QComboBox *>(w)) {
            const bool inList = box->view() == widget || box->view()->isAncestorOf(widget);
            return inList && box->view()->isVisible() ? box : nullptr;
        }
    }
    return nullptr;
}

class ListOpener : public QObject {
public:
    using QObject::QObject;

private:
    // Tab in an open list closes it as Escape does, the choice left as it was, and goes on to the next
    // control as from the box: the keys typed after it reach that control, not the list.
    static bool leavesOpenList(QObject *watched, const QKeyEvent *key)
    {
        const bool back =
            key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && key->modifiers() & Qt::ShiftModifier);
        if ((key->key() != Qt::Key_Tab && !back) || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        QComboBox *box = boxOfOpenList(watched);
        if (!box)
            return false;
        // Closed the way Escape closes it, so the window gets the keyboard back as it does then.
        QKeyEvent cancel(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(box->view(), &cancel);
        if (box->view()->isVisible())
            box->hidePopup();
        QKeyEvent again(QEvent::KeyPress, back ? Qt::Key_Backtab : Qt::Key_Tab,
                        back ? Qt::ShiftModifier : Qt::NoModifier);
        QApplication::sendEvent(box, &again);
        return true;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        if (leavesOpenList(watched, static_cast<QKeyEvent *>(event)))
            return true;
        auto *box = qobject_cast<QComboBox *>(watched);
        if (!box || !box->isEnabled() || box->view()->isVisible())
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (!steps(key))
            return false;
        // In an editable box letters, Home and End belong to the typed text.
        const bool typing = !key->text().isEmpty() || key->key() == Qt::Key_Home || key->key() == Qt::Key_End;
        if (box->isEditable() && typing)
            return false;
        box->showPopup();
        // A letter goes on to the open list, which finds the choice without making it.
        if (!key->text().isEmpty() && box->view()->isVisible())
            box->view()->keyboardSearch(key->text());
        return true;
    }
};

} // namespace

void openListsInsteadOfStepping()
{
    static QPointer<ListOpener> opener;
    if (opener || !qApp)
        return;
    opener = new ListOpener(qApp);
    qApp->installEventFilter(opener);
}

} // namespace korvex::choicekeys
