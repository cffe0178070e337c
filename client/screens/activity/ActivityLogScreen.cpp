/*
 * Shows the school's activity log a page at a time, grouped by day. Module, status and page are
 * sent to the server by load(), while the search text only narrows the entries already loaded. An
 * answer goes through showEntries() into m_entries and m_total, and regroup() then brings the
 * list, total, pagination and empty or loading state in line with them. Requests can overlap, so
 * each takes a ticket from m_guard and only the latest may change the screen.
 */
#include "ActivityLogScreen.h"

#include "ActivityDelegate.h"
#include "ActivityListModel.h"

#include "data/ApiClient.h"
#include "data/Json.h"
#include "kit/ErrorBanner.h"
#include "kit/Icons.h"
#include "kit/ListStateStack.h"
#include "kit/PageFrame.h"
#include "kit/PageHeader.h"
#include "kit/Pagination.h"
#include "kit/PlainText.h"
#include "kit/SearchField.h"
#include "shell/BusyButton.h"
#include "shell/ScreenFreshness.h"
#include "shell/ScreenRegistry.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

void ActivityLogScreen::registerIn(ScreenRegistry &registry)
{
    registry.add(kScreenName, {u"activity_log"_s}, [](const ScreenContext &context, QWidget *parent) {
        return new ActivityLogScreen(context, parent);
    });
}

// The order matters: regroup() uses the search field, total label, pagination and state stack, so
// all of them must exist before it is first called at the end.
ActivityLogScreen::ActivityLogScreen(const ScreenContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_model(new ActivityListModel(this)), m_today(QDate::currentDate())
{
    setObjectName(u"activityLogScreen"_s);
    auto *frame = new PageFrame(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    m_header = new PageHeader(u"shield"_s, u"School Audit & Activity Logs"_s,
                              u"Chronological security audit trail of staff actions and system events"_s, this);
    m_refresh = m_header->addAction({PageAction::Kind::Secondary, u"refresh-cw"_s, u"Refresh Audit"_s});
    frame->addWidget(m_header);
    m_error = new ErrorBanner(this);
    frame->addWidget(m_error);
    m_offlineNote = plainLabel({}, this);
    m_offlineNote->setObjectName(u"activityOfflineNote"_s);
    m_offlineNote->setProperty("offlineNote", true);
    m_offlineNote->setWordWrap(true);
    m_offlineNote->hide();
    frame->addWidget(m_offlineNote);
    frame->addWidget(buildFilters());

    auto *content = new QWidget(this);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    m_list = new QListView(content);
    m_list->setObjectName(u"activityList"_s);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new ActivityDelegate(m_list));
    m_list->setProperty("card", true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setMinimumHeight(ActivityDelegate::kEntryHeight * 4);
    layout->addWidget(m_list, 1);
    m_pages = new Pagination(content);
    m_pages->setPageSizeChoiceVisible(true);
    layout->addWidget(m_pages);
    m_states = new ListStateStack(u"Loading activity logs…"_s, u"No activities match your criteria"_s,
                                  u"Try resetting search query or module filters"_s, content, this);
    frame->addWidget(m_states, 1);

    connect(m_refresh, &QPushButton::clicked, this, [this] {
        // The refresh goes ahead only if start() accepts the press; load() stops the busy state
        // when the answer arrives.
        if (busybutton::start(m_refresh))
            refresh();
    });
    connect(m_pages, &Pagination::pageSizeChanged, this, [this](int size) { m_pageSize = size; });
    connect(m_pages, &Pagination::pageChanged, this, [this](int page) {
        m_page = page;
        reload(false);
    });
    regroup();
    reload(false);
    ScreenFreshness::watch(this, m_context, {u"*"_s}, [this](ScreenFreshness::Reason) { reload(true); });
}

QWidget *ActivityLogScreen::buildFilters()
{
    auto *bar = new QFrame(this);
    bar->setProperty("card", true);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(16, 12, 16, 12);
    m_search = makeSearchField(u"activitySearch"_s, u"Search actions or staff name..."_s, bar);
    m_module = new QComboBox(bar);
    m_module->setObjectName(u"activityModule"_s);
    m_module->addItem(u"All Modules"_s, u"all"_s);
    // The label is what the user sees; the value stored beside it is what load() sends as the
    // module parameter.
    for (const QString &m : activity::moduleValues())
        m_module->addItem(activity::moduleLabel(m), m);
    m_status = new QComboBox(bar);
    m_status->setObjectName(u"activityStatus"_s);
    m_status->addItem(u"All Statuses"_s, u"all"_s);
    m_status->addItem(u"Successful"_s, u"success"_s);
    m_status->addItem(u"Failed"_s, u"failed"_s);
    m_totalLabel = new QLabel(bar);
    m_totalLabel->setObjectName(u"activityTotal"_s);
    m_totalLabel->setProperty("badge", true);
    layout->addWidget(m_search, 1);
    layout->addWidget(m_module);
    layout->addWidget(m_status);
    layout->addWidget(m_totalLabel);
    // Typing sends no request and leaves the page alone, since the search works on the loaded
    // entries.
    connect(m_search, &QLineEdit::textChanged, this, [this] { regroup(); });
    // Connected only after the boxes are filled: adding the first item changes the current index,
    // which would start a reload before the rest of the screen is built.
    for (QComboBox *box : {m_module, m_status})
        connect(box, &QComboBox::currentIndexChanged, this, [this] {
            // The chosen page may not exist under the new filter, so start again from the first.
            m_page = 1;
            reload(false);
        });
    return bar;
}

QString ActivityLogScreen::loadError() const
{
    return m_error->message();
}

void ActivityLogScreen::setToday(const QDate &today)
{
    // The date only affects how the loaded entries are grouped, so nothing is fetched again.
    m_today = today;
    regroup();
}

void ActivityLogScreen::refresh()
{
    reload(true);
}

void ActivityLogScreen::reload(bool quiet)
{
    // Starts the coroutine without waiting for it; the empty callback is there because load()
    // reports its outcome through the screen itself.
    QCoro::connect(load(quiet), this, [] {});
}

void ActivityLogScreen::showEntries(const QList<QJsonObject> &entries, int total)
{
    m_entries = entries;
    m_total = total;
    regroup();
}

void ActivityLogScreen::regroup()
{
    // Only the list and its empty state follow the search. If 20 entries are loaded out of 57 and
    // the search leaves 3, the label and the pagination still go by 57.
    const QList<activity::DayGroup> groups = activity::groupByDay(activity::searched(m_entries, m_search->text()), m_today);
    m_model->setGroups(groups);
    m_totalLabel->setText(u"%1 Recorded Activities"_s.arg(m_total));
    m_pages->setState(m_page, m_total, m_pageSize);
    m_states->setStateFor(m_loading, groups.isEmpty());
}

QCoro::Task<void> ActivityLogScreen::load(bool quiet)
{
    // The screen may be destroyed while the request is under way. After the await this pointer has
    // to be tested before any member is touched, m_guard included.
    QPointer<ActivityLogScreen> self(this);
    // Taking a ticket makes every earlier request out of date, quiet ones too.
    const quint64 ticket = m_guard.next();
    if (!m_context.api) {
        m_loading = false;
        regroup();
        co_return;
    }
    // A quiet load keeps the present rows on view instead of the loading state. If it overtakes a
    // visible load, m_loading stays true until the quiet one's answer clears it.
    if (!quiet) {
        m_loading = true;
        regroup();
    }
    m_error->clear();
    RequestOptions options;
    options.params.append({u"page"_s, m_page});
    options.params.append({u"limit"_s, m_pageSize});
    // The value "all" stands for no filter, so the parameter is left out rather than sent.
    if (const QString module = m_module->currentData().toString(); module != "all"_L1)
        options.params.append({u"module"_s, module});
    if (const QString status = m_status->currentData().toString(); status != "all"_L1)
        options.params.append({u"status"_s, status});
    const ApiResult result = co_await m_context.api->get(u"/activity-logs/school"_s, std::move(options));
    // Answers to a page or filter that is no longer chosen are dropped.
    if (!self || !m_guard.isLatest(ticket))
        co_return;
    // Cleared before showEntries(), because regroup() passes this flag to the state stack and
    // would otherwise go on showing the loading state.
    m_loading = false;
    busybutton::stop(m_refresh);
    // These stay empty on failure, so a failed load, even a quiet one, replaces the earlier rows
    // with none and the total with 0, beside the error banner.
    QList<QJsonObject> entries;
    int total = 0;
    // Offline, the cache may answer with another page or filter: shown, but said so.
    const bool borrowed = result && isApproximateAnswer(result);
    m_offlineNote->setVisible(borrowed);
    if (borrowed)
        setPlainText(m_offlineNote, u"You are offline: this is a page saved earlier for other filters or another "
                                    u"page, not the one chosen."_s);
    if (result) {
        const QJsonValue data = json::member(result.response().data, u"data"_s);
        for (const QJsonValue &v : json::member(data, u"activities"_s).toArray())
            entries.append(v.toObject());
        total = json::member(data, u"totalActivities"_s).toInt();
    } else {
        const ApiError &e = result.error();
        // The service's own message comes first, then the error's general one, then a fixed
        // sentence, so the banner is never blank.
        QString text = e.serviceMessage();
        if (text.isEmpty())
            text = e.message;
        m_error->setMessage(text.isEmpty() ? u"Failed to load activity logs."_s : text);
    }
    showEntries(entries, total);
    // Emitted after success and failure alike, once the screen is up to date, but not for a
    // dropped answer or when there is no API client.
    Q_EMIT entriesLoaded();
}

} // namespace korvex
