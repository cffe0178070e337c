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

class ListOpener : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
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
