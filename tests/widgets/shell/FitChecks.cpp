#include "FitChecks.h"

#include "kit/Modal.h"
#include "shell/TabStrip.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QTableView>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace korvex::test::fit {

namespace {

bool insideTabStrip(const QWidget *w)
{
    for (const QWidget *p = w; p; p = p->parentWidget()) {
        if (qobject_cast<const TabStrip *>(p))
            return true;
    }
    return false;
}

// The widget that the page scrolls in, and inside which a widget must be reachable: the nearest
// scroll area's content, or the window.
const QWidget *reachArea(const QWidget *w, bool *inItemView)
{
    *inItemView = false;
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        if (const auto *view = qobject_cast<const QAbstractItemView *>(p->parentWidget());
            view && p == view->viewport()) {
            *inItemView = true;
            return p;
        }
        if (const auto *area = qobject_cast<const QScrollArea *>(p->parentWidget()); area && p == area->viewport())
            return area->widget();
        if (p->isWindow())
            return p;
    }
    return w->window();
}

// What holds the page wide: the widgets that need more width than the page shows from where they
// start, and of which no child does (the parts to fix, rather than every widget holding them).
QString widestParts(QWidget *page, int room)
{
    QStringList parts;
    const std::function<bool(QWidget *)> tooWide = [&](QWidget *w) {
        const int need = std::max(w->minimumSizeHint().width(), w->minimumWidth());
        const int at = w->mapTo(page, QPoint(0, 0)).x();
        if (!w->isVisible() || at + need <= room)
            return false;
        bool child = false;
        for (QWidget *c : w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            child = tooWide(c) || child;
        if (!child)
            parts.append(u"%1 (%2 px from %3)"_s.arg(describe(w)).arg(need).arg(at));
        return true;
    };
    for (QWidget *c : page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        tooWide(c);
    return parts.join(u"; "_s);
}

bool looksLikeBadge(const QLabel *label)
{
    const QString name = label->objectName();
    return label->property("badge").isValid() || name.contains(u"badge"_s, Qt::CaseInsensitive) ||
           name.contains(u"pill"_s, Qt::CaseInsensitive);
}

// The width at which a column is taken to give its text real room (a full name, a short title).
constexpr int kRoomForText = 200;

// The tables that hold wide data and may scroll inside themselves at the laptop sizes, by object name,
// with why (a score sheet's assessments, a broadsheet's subjects). A list of records is never among
// them: its names, dates and actions fit the window. No screen as it opens holds one yet.
const QHash<QString, QString> &wideDataTables()
{
    static const QHash<QString, QString> tables{};
    return tables;
}

// A column of row actions: its heading says so, or its cells hold buttons.
bool isActionColumn(QTableView *view, int column)
{
    const QString heading = view->model()->headerData(column, Qt::Horizontal).toString().trimmed();
    if (heading.compare(u"Actions"_s, Qt::CaseInsensitive) == 0 ||
        heading.compare(u"Action"_s, Qt::CaseInsensitive) == 0)
        return true;
    const int rows = std::min(view->model()->rowCount(view->rootIndex()), 5);
    for (int row = 0; row < rows; ++row) {
        if (QWidget *cell = view->indexWidget(view->model()->index(row, column, view->rootIndex()));
            cell && (qobject_cast<QAbstractButton *>(cell) || cell->findChild<QAbstractButton *>()))
            return true;
    }
    return false;
}

struct ViewAccess : QAbstractItemView {
    using QAbstractItemView::initViewItemOption;
};

} // namespace

// Where a widget sits, for a failure message: its class and name, and its text when it has one.
QString describe(const QWidget *w)
{
    QString out = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        out += u"#"_s + w->objectName();
    if (const auto *b = qobject_cast<const QAbstractButton *>(w); b && !b->text().isEmpty())
        out += u" \""_s + b->text() + u"\""_s;
    if (const auto *l = qobject_cast<const QLabel *>(w); l && !l->text().isEmpty())
        out += u" \""_s + l->text().left(40) + u"\""_s;
    return out;
}

// The buttons under root (the whole window, or a dialog's panel).
void checkButtons(QWidget *root, QStringList &problems)
{
    QWidget *window = root->window();
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
        if (!button->isVisible() || insideTabStrip(button) || button->window() != window)
            continue;
        bool inItemView = false;
        const QWidget *area = reachArea(button, &inItemView);
        if (inItemView)
            continue; // a table scrolls inside itself
        if (button->width() <= 0 || button->height() <= 0) {
            problems.append(describe(button) + u" is squeezed to nothing"_s);
            continue;
        }
        // Every widget between the button and the area must show it whole.
        const QWidget *child = button;
        QRect rect(QPoint(0, 0), button->size());
        bool cut = false;
        for (const QWidget *p = button->parentWidget(); p && !cut; p = p->parentWidget()) {
            rect.translate(child->pos());
            if (!p->rect().contains(rect)) {
                problems.append(u"%1 is cut by %2 (%3,%4 %5x%6 in %7x%8)"_s.arg(describe(button), describe(p))
                                    .arg(rect.x())
                                    .arg(rect.y())
                                    .arg(rect.width())
                                    .arg(rect.height())
                                    .arg(p->width())
                                    .arg(p->height()));
                cut = true;
            }
            if (p == area)
                break;
            child = p;
        }
        if (cut)
            continue;
        // Inside a scroll area it must also lie within the width the viewport shows.
        if (const auto *areaWidget = area; areaWidget != window) {
            const QRect inArea(button->mapTo(areaWidget, QPoint(0, 0)), button->size());
            const QWidget *viewport = areaWidget->parentWidget();
            if (viewport && inArea.right() >= viewport->width())
                problems.append(u"%1 lies beyond the page's right edge (%2 > %3)"_s.arg(describe(button))
                                    .arg(inArea.right())
                                    .arg(viewport->width()));
        }
    }
}

void checkPages(QWidget *screen, QStringList &problems)
{
    for (QScrollArea *area : screen->findChildren<QScrollArea *>()) {
        if (!area->isVisible() || insideTabStrip(area))
            continue;
        if (area->horizontalScrollBar()->maximum() > 0 ||
            (area->widget() && area->widget()->width() > area->viewport()->width()))
            problems.append(
                u"%1 scrolls sideways: content %2 px in %3 px, held by %4"_s.arg(describe(area))
                    .arg(area->widget() ? area->widget()->width() : -1)
                    .arg(area->viewport()->width())
                    .arg(area->widget() ? widestParts(area->widget(), area->viewport()->width()) : QString()));
    }
}

void checkBadges(QWidget *root, QStringList &problems)
{
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (!label->isVisible() || !looksLikeBadge(label) || label->text().isEmpty() || label->wordWrap())
            continue;
        const int needed = label->fontMetrics().horizontalAdvance(label->text());
        if (label->contentsRect().width() < needed)
            problems.append(u"badge %1 is %2 px for a word of %3 px"_s.arg(describe(label))
                                .arg(label->contentsRect().width())
                                .arg(needed));
    }
}

// A choice box narrower than its chosen entry shows it cut ("2025/202", "Second Tern").
void checkChoices(QWidget *root, QStringList &problems)
{
    for (QComboBox *box : root->findChildren<QComboBox *>()) {
        if (!box->isVisible() || box->currentText().isEmpty() || box->isEditable())
            continue;
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.currentText = box->currentText();
        const QRect field =
            box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
        const int needed = box->fontMetrics().horizontalAdvance(box->currentText());
        if (field.width() < needed)
            problems.append(u"choice %1 \"%2\" shows %3 px of %4 px"_s.arg(describe(box), box->currentText())
                                .arg(field.width())
                                .arg(needed));
    }
}

// A cell narrower than what its delegate needs cuts its text (or its badge) unless the tooltip
// carries the whole text.
void checkTables(QWidget *screen, QStringList &problems)
{
    for (QTableView *view : screen->findChildren<QTableView *>()) {
        if (!view->isVisible() || !view->model())
            continue;
        QAbstractItemModel *model = view->model();
        QStyleOptionViewItem option;
        (view->*(&ViewAccess::initViewItemOption))(&option);
        const int rows = std::min(model->rowCount(view->rootIndex()), 30);
        for (int column = 0; column < model->columnCount(view->rootIndex()); ++column) {
            if (view->isColumnHidden(column))
                continue;
            const int width = view->columnWidth(column);
            for (int row = 0; row < rows; ++row) {
                const QModelIndex index = model->index(row, column, view->rootIndex());
                const QString text = index.data(Qt::DisplayRole).toString();
                if (view->isRowHidden(row))
                    continue;
                option.rect = view->visualRect(index);
                const int needed = view->itemDelegateForIndex(index)->sizeHint(option, index).width();
                if (needed <= width)
                    continue;
                // A long text cut in a column that gives it real room is fine when the whole of it
                // shows on hover; a name squeezed to a few letters, drawn buttons and badges have no
                // such excuse.
                if (!text.isEmpty() && width >= kRoomForText && index.data(Qt::ToolTipRole).toString().contains(text))
                    continue;
                const QString shown = text.isEmpty() ? index.data(Qt::AccessibleTextRole).toString() : text;
                problems.append(
                    u"%1: cell \"%2\" (row %3, column %4) needs %5 px, has %6 px"_s.arg(describe(view), shown.left(40))
                        .arg(row)
                        .arg(column)
                        .arg(needed)
                        .arg(width));
                break; // one cut cell per column says enough
            }
        }
    }
}

void checkTableReach(QWidget *root, QStringList &problems)
{
    for (QTableView *view : root->findChildren<QTableView *>()) {
        if (!view->isVisible() || !view->model() || view->window() != root->window())
            continue;
        QHeaderView *header = view->horizontalHeader();
        const int room = view->viewport()->width();
        const QString wide = wideDataTables().value(view->objectName());
        if (wide.isEmpty() && header->length() > room) {
            QStringList past;
            QStringList widths;
            for (int visual = 0; visual < header->count(); ++visual) {
                const int column = header->logicalIndex(visual);
                if (header->isSectionHidden(column))
                    continue;
                widths.append(u"\"%1\" %2"_s.arg(view->model()->headerData(column, Qt::Horizontal).toString())
                                  .arg(header->sectionSize(column)));
                if (header->sectionPosition(column) + header->sectionSize(column) > room)
                    past.append(u"\"%1\""_s.arg(view->model()->headerData(column, Qt::Horizontal).toString()));
            }
            problems.append(
                u"%1 scrolls sideways: its columns need %2 px in %3 px, past its edge: %4 (%5)"_s.arg(describe(view))
                    .arg(header->length())
                    .arg(room)
                    .arg(past.join(u", "_s), widths.join(u", "_s)));
            continue;
        }
        // Scrolled to its start, as it opens: the column that names the row and the row's actions show.
        for (int visual = 0, first = -1; visual < header->count(); ++visual) {
            const int column = header->logicalIndex(visual);
            if (header->isSectionHidden(column))
                continue;
            const bool key = first < 0;
            first = column;
            if (!key && !isActionColumn(view, column))
                continue;
            if (header->sectionPosition(column) + header->sectionSize(column) > room)
                problems.append(u"%1: the %2 column \"%3\" lies past the table's edge (%4 px of %5 px)"_s
                                    .arg(describe(view), key ? u"first"_s : u"actions"_s,
                                         view->model()->headerData(column, Qt::Horizontal).toString())
                                    .arg(header->sectionPosition(column) + header->sectionSize(column))
                                    .arg(room));
        }
        // Buttons put in the rows: inside the table's width.
        for (QAbstractButton *button : view->viewport()->findChildren<QAbstractButton *>()) {
            if (!button->isVisible())
                continue;
            const QRect at(button->mapTo(view->viewport(), QPoint(0, 0)), button->size());
            if (at.left() < 0 || at.right() >= room)
                problems.append(
                    u"%1 in %2 lies past the table's edge (%3..%4 in %5 px)"_s.arg(describe(button), describe(view))
                        .arg(at.left())
                        .arg(at.right())
                        .arg(room));
        }
    }
}

// A dialog open over the window: its panel inside the window, its body never scrolling sideways, no
// button cut or out of reach, no badge or cell clipped.
void checkDialog(Modal *dialog, QWidget *window, const QString &what, QStringList &problems)
{
    QStringList here;
    const QRect panel(dialog->panel()->mapTo(window, QPoint(0, 0)), dialog->panel()->size());
    if (!window->rect().contains(panel))
        here.append(u"the panel lies outside the window"_s);
    checkPages(dialog, here);
    checkButtons(dialog->panel(), here);
    checkBadges(dialog, here);
    checkChoices(dialog, here);
    checkTables(dialog, here);
    const QString name = QString::fromLatin1(dialog->metaObject()->className()) + what;
    for (const QString &p : here)
        problems.append(name + u": "_s + p);
}

void checkTopLevel(QWidget *window, QSize screen, QStringList &problems)
{
    QStringList here;
    const QSize wants = window->sizeHint().expandedTo(window->minimumSizeHint()).expandedTo(window->minimumSize());
    const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
    if (least.width() > screen.width() || least.height() > screen.height())
        here.append(u"needs at least %1x%2 on a %3x%4 screen"_s.arg(least.width())
                        .arg(least.height())
                        .arg(screen.width())
                        .arg(screen.height()));
    // At the size it was shown at (or, not shown yet, the size it asks for), but no larger than the
    // screen, as a window manager would place it.
    window->resize((window->isVisible() ? window->size() : wants).boundedTo(screen));
    if (QLayout *layout = window->layout())
        layout->activate();
    QApplication::processEvents();
    if (window->width() > screen.width() || window->height() > screen.height())
        here.append(u"is %1x%2 on a %3x%4 screen"_s.arg(window->width())
                        .arg(window->height())
                        .arg(screen.width())
                        .arg(screen.height()));
    checkButtons(window, here);
    checkPages(window, here);
    checkChoices(window, here);
    for (const QString &p : here)
        problems.append(describe(window) + u": "_s + p);
}

} // namespace korvex::test::fit
