/*
 * Shows a searchable overlay of commands and school records and carries out the chosen one. The
 * tab store's palette flag is the single switch: Escape, the close button, a backdrop press and
 * run() clear it, and follow() reacts to the change by showing or hiding the widget. Opening
 * rebuilds the record index and then calls refilter(), which fills the list from the typed text,
 * as each later edit of the text does. The rows, m_shown and m_hits are rebuilt together there,
 * because runRow() finds a command by its row number and run() finds a record by its command id.
 */
#include "CommandPalette.h"

#include "data/HeapTrim.h"

#include "ShellStyle.h"
#include "ShellSync.h"
#include "TabStore.h"
#include "data/SessionStore.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr int kPanelWidth = 620;
constexpr int kTopOffset = 96;
} // namespace

CommandPalette::CommandPalette(TabStore *tabs, ShellSync *sync, QWidget *parent)
    : QWidget(parent), m_tabs(tabs), m_sync(sync), m_panel(new QFrame(this)), m_search(new QLineEdit(m_panel)),
      m_list(new QListWidget(m_panel)), m_empty(new QLabel(u"No matching pages or commands found."_s, m_panel))
{
    setObjectName(u"paletteOverlay"_s);
    setAttribute(Qt::WA_StyledBackground);
    m_panel->setObjectName(u"palettePanel"_s);
    m_panel->setAttribute(Qt::WA_StyledBackground);

    auto *searchIcon = new QLabel(m_panel);
    searchIcon->setObjectName(u"paletteSearchIcon"_s);
    shellstyle::setTintedIcon(searchIcon, u"search"_s, 18);
    m_search->setObjectName(u"paletteSearch"_s);
    m_search->setPlaceholderText(u"Type a command or search page..."_s);
    // The field has the keyboard while the palette is open, so the list's keys have to be caught
    // here, before the field handles them.
    m_search->installEventFilter(this);
    auto *close = new QPushButton(m_panel);
    close->setObjectName(u"paletteClose"_s);
    close->setToolTip(u"Close"_s);
    close->setFixedSize(30, 30);
    shellstyle::setTintedIcon(close, u"x"_s, 16);
    connect(close, &QPushButton::clicked, this, [this] { m_tabs->setCommandPaletteOpen(false); });
    auto *searchRow = new QWidget(m_panel);
    searchRow->setObjectName(u"paletteSearchRow"_s);
    auto *searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(16, 10, 12, 10);
    searchLayout->addWidget(searchIcon);
    searchLayout->addWidget(m_search, 1);
    searchLayout->addWidget(close);

    m_list->setObjectName(u"paletteList"_s);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without this a click in the list would take the keyboard away from the search field.
    m_list->setFocusPolicy(Qt::NoFocus);
    shellstyle::restyleScrollBars(m_list);
    connect(m_list, &QListWidget::itemClicked, this, &CommandPalette::runRow);
    m_empty->setObjectName(u"paletteEmpty"_s);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setMinimumHeight(80);

    auto *footer = new QWidget(m_panel);
    footer->setObjectName(u"paletteFooter"_s);
    auto *footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(16, 8, 16, 8);
    auto *navigate = new QLabel(u"Navigate with mouse or keyboard"_s, footer);
    navigate->setObjectName(u"paletteFooterText"_s);
    auto *esc = new QLabel(u"ESC to close"_s, footer);
    esc->setObjectName(u"paletteHint"_s);
    footerLayout->addWidget(navigate);
    footerLayout->addStretch(1);
    footerLayout->addWidget(esc);

    auto *layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(searchRow);
    layout->addWidget(m_list);
    layout->addWidget(m_empty);
    layout->addWidget(footer);

    connect(m_search, &QLineEdit::textChanged, this, &CommandPalette::refilter);
    connect(m_tabs, &TabStore::commandPaletteChanged, this, &CommandPalette::follow);
    // The rows are built when the palette first opens, so the workspace appears sooner.
    hide();
    // The flag may already be set when the palette is constructed, and then no change signal would
    // come to open it.
    follow(m_tabs->isCommandPaletteOpen());
}

void CommandPalette::setSearchSource(const OfflineCache *cache)
{
    m_cache = cache;
    if (m_tabs->isCommandPaletteOpen()) { // opened before it was handed the copy
        m_records.rebuild(m_cache);
        refilter();
    }
}

QStringList CommandPalette::shownTitles() const
{
    // Before the first opening no rows exist. Afterwards the last list is kept while the palette
    // is hidden, so the titles are still returned.
    if (!m_built)
        return {};
    QStringList titles;
    for (const PaletteCommand &command : m_shown)
        titles.append(command.title);
    return titles;
}

QWidget *CommandPalette::makeRow(const PaletteCommand &command)
{
    auto *row = new QWidget;
    row->setObjectName(u"paletteRow"_s);
    // Lets mouse events pass through the row widget to the list beneath it; otherwise the row
    // would take the click and itemClicked, which runs the command, would not fire.
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(12);
    auto *icon = new QLabel(row);
    icon->setObjectName(u"paletteRowIcon"_s);
    icon->setFixedSize(34, 34);
    icon->setAlignment(Qt::AlignCenter);
    shellstyle::setTintedIcon(icon, command.icon, 18);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    // Names and numbers found in the school's records are shown as written, never as markup.
    auto *title = new QLabel(row);
    title->setTextFormat(Qt::PlainText);
    title->setText(command.title);
    title->setObjectName(u"paletteRowTitle"_s);
    auto *category = new QLabel(row);
    category->setTextFormat(Qt::PlainText);
    category->setText(command.category);
    category->setObjectName(u"paletteRowCategory"_s);
    texts->addWidget(title);
    texts->addWidget(category);
    auto *jump = new QLabel(u"Jump ↵"_s, row);
    jump->setObjectName(u"paletteRowHint"_s);
    layout->addWidget(icon);
    layout->addLayout(texts, 1);
    layout->addWidget(jump);
    return row;
}

namespace {

// Makes a palette row out of a record hit. A student with id 42 gets the command id "student:42",
// the request {"open": "student"} and the students tab. The category prefix keeps records of
// different kinds with the same id apart in m_hits.
PaletteCommand commandFor(const PaletteSearch::Hit &hit)
{
    static const struct {
        const char *category, *icon, *tab;
    } kinds[] = {{"Student", "graduation-cap", "students"},
                 {"Staff", "users", "staffs"},
                 {"Class", "school", "classes"},
                 {"Subject", "book-open", "subjects"}};
    // The kind's numeric value is the index, so the table must keep the order of the Kind
    // enumeration and gain an entry whenever a kind is added.
    const auto &k = kinds[int(hit.kind)];
    const QString category = QString::fromLatin1(k.category);
    PaletteCommand c;
    c.id = category.toLower() + u':' + hit.id;
    c.title = hit.title;
    c.category = hit.detail.isEmpty() ? category : category + u" · "_s + hit.detail;
    c.icon = QString::fromLatin1(k.icon);
    c.tabId = QString::fromLatin1(k.tab);
    // The record itself is read from the device's copy when the row is chosen (run).
    c.request = QJsonObject{{u"open"_s, category.toLower()}};
    return c;
}

} // namespace

void CommandPalette::refilter()
{
    m_shown.clear();
    // Without a session, or with nobody signed in, offeredTo() is asked with no user.
    const std::optional<QJsonObject> staff = m_session ? m_session->state().user : std::nullopt;
    for (const PaletteCommand &command : palette::filter(m_search->text()))
        if (palette::offeredTo(command, staff))
            m_shown.append(command);
    // Records only for a typed text: an empty palette lists the commands, as before.
    const PaletteSearch::Found found = m_records.find(m_search->text());
    m_hits.clear();
    for (const PaletteSearch::Hit &hit : found.hits) {
        m_shown.append(commandFor(hit));
        m_hits.insert(m_shown.last().id, hit);
    }
    // Matches left out of the hits are summed up in one last row. It gets no tab id, the mark by
    // which run() tells a note from a destination.
    if (found.more > 0) {
        PaletteCommand more;
        more.id = u"more"_s;
        more.title = found.more == 1 ? u"1 more record matches"_s : u"%1 more records match"_s.arg(found.more);
        more.category = u"Type more of the name or number to narrow the list"_s;
        more.icon = u"search"_s;
        m_shown.append(more);
    }
    // Clearing also deletes the old items and their row widgets. The loop then adds items in the
    // order of m_shown, so row i of the list is m_shown[i].
    m_list->clear();
    for (const PaletteCommand &command : std::as_const(m_shown)) {
        auto *item = new QListWidgetItem(m_list);
        item->setData(Qt::UserRole, command.id);
        QWidget *row = makeRow(command);
        // The width follows the list, so just the height matters. It must match the 52 in the
        // list's height below: 7 rows give 7 * 52 + 14 = 378, while 8 would give 430 and are held
        // at 380, where the list scrolls.
        item->setSizeHint(QSize(0, 52));
        m_list->setItemWidget(item, row);
    }
    // A selected first row lets Enter run the best placed entry without an arrow key first.
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    // As tall as its rows, up to the limit, so a short list leaves no blank panel under it.
    m_list->setFixedHeight(qMin(380, int(m_shown.size()) * 52 + 14));
    m_list->setVisible(!m_shown.isEmpty());
    m_empty->setVisible(m_shown.isEmpty());
    // The list's height has changed, so the panel has to be sized and positioned again.
    place();
}

void CommandPalette::runRow(QListWidgetItem *item)
{
    // row() gives -1 for an item that is not in the list; the check also guards the lookup should
    // the list and m_shown differ in length.
    const int row = m_list->row(item);
    if (row >= 0 && row < m_shown.size())
        run(m_shown[row]);
}

void CommandPalette::run(const PaletteCommand &command)
{
    if (command.kind == PaletteCommand::Kind::Navigate && command.tabId.isEmpty())
        return; // a note, not a destination
    // A copy: the command is one of the shown rows, which closing the palette may change.
    const PaletteCommand chosen = command;
    // The record is fetched before the palette closes, while m_hits still belongs to the list the
    // user chose from. Plain commands have no entry there and keep their request as it is.
    QJsonObject request = chosen.request;
    if (const auto hit = m_hits.constFind(chosen.id); hit != m_hits.cend())
        request.insert(u"record"_s, m_records.record(*hit));
    // Clearing the flag comes back through follow(false), which hides the overlay before anything
    // else opens.
    m_tabs->setCommandPaletteOpen(false);
    // A sync command opens no screen, so it returns before screenOpened() and the keyboard is not
    // sent to one. Without a sync object it just closes the palette.
    if (chosen.kind == PaletteCommand::Kind::Sync) {
        if (m_sync)
            m_sync->startPushThenSyncDown();
        return;
    }
    // Posted ahead of openTab(), so the store has been given the request by the time the screen is
    // opened.
    if (!request.isEmpty())
        m_tabs->postRequest(chosen.tabId, request);
    m_tabs->openTab(chosen.tabId, {chosen.tabTitle, {}});
    Q_EMIT screenOpened();
}

void CommandPalette::follow(bool open)
{
    // The index must be rebuilt before refilter() searches it. Closing skips all this and leaves
    // the typed text alone, so the next opening filters by the same text.
    if (open) {
        // What the device holds may have grown since the last opening (a sync, a screen's load).
        m_records.rebuild(m_cache);
        // Reading the lists parsed every cached page of them; that memory goes back to the system.
        heaptrim::soon();
        m_built = true;
        refilter();
    }
    setVisible(open);
    if (!open)
        return;
    place();
    raise();
    // Focus is set once the overlay is visible and on top. Selecting the old text lets the first
    // key typed replace it.
    m_search->setFocus(Qt::PopupFocusReason);
    m_search->selectAll();
}

// Covers the parent completely, then centres the panel in the upper part of the overlay. It runs
// after each change of size or content, since adjustSize() takes the height from the rows now
// shown.
void CommandPalette::place()
{
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    // Leaves 16 pixels on each side of a narrow window: an overlay 500 wide gives a panel of 468.
    // Below 232 the minimum of 200 takes over.
    const int width = qMin(kPanelWidth, this->width() - 32);
    m_panel->setFixedWidth(qMax(width, 200));
    m_panel->adjustSize();
    // An eighth of the height, up to 96: 600 high puts the panel at 75, and from 768 on it stays
    // at 96.
    m_panel->move((this->width() - m_panel->width()) / 2, qMin(kTopOffset, this->height() / 8));
}

void CommandPalette::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // This does not loop: once the geometry equals the parent's, setting it again causes no
    // further resize.
    place();
}

void CommandPalette::mousePressEvent(QMouseEvent *event)
{
    if (!m_panel->geometry().contains(event->position().toPoint()))
        m_tabs->setCommandPaletteOpen(false);
    // Accepted in either case, so a press does not travel on to the parent under the overlay.
    event->accept();
}

// Up, Down and Enter act on the list while the typing stays in the search field.
bool CommandPalette::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const int count = m_list->count();
        switch (key->key()) {
        case Qt::Key_Down:
            // Wraps from the last row to the first: with 3 rows, row 2 gives (2 + 1) % 3 = 0.
            if (count > 0)
                m_list->setCurrentRow((m_list->currentRow() + 1) % count);
            return true;
        case Qt::Key_Up:
            // Adding count keeps the left side from going negative, where % would give -1: from
            // row 0 of 3 it is (0 - 1 + 3) % 3 = 2.
            if (count > 0)
                m_list->setCurrentRow((m_list->currentRow() - 1 + count) % count);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // An empty list has no current item. The key is still consumed, so Enter then does
            // nothing.
            if (QListWidgetItem *item = m_list->currentItem())
                runRow(item);
            return true;
        case Qt::Key_Escape:
            m_tabs->setCommandPaletteOpen(false);
            return true;
        // Other keys go on to the search field, whose textChanged signal refilters the list.
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace korvex
