/*
 * Fills a dashboard card with two short lists for the signed-in teacher or finance officer, each
 * row a button that opens the matching tab. A reload takes a ticket and starts a coroutine that
 * gathers its answers in local variables, giving up after any wait if the card is gone or a newer
 * reload has begun. Finished results are compared with the members, stored, and drawn only when
 * something differs, so a quiet refresh leaves the rows alone. Lists without an exact answer raise
 * one shared gap flag, which shows the note under the title. When rows are redrawn, keyboard focus
 * is carried over by a key stored on each button.
 */
#include "RoleHome.h"

#include "ScreenFreshness.h"
#include "ShellStyle.h"
#include "TabStore.h"

#include "data/ApiClient.h"
#include "data/Json.h"
#include "data/Paging.h"
#include "data/SessionStore.h"
#include "kit/Money.h"
#include "kit/PlainText.h"

#include <QApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {

// Joins the class code and its subclass with a space: "JSS1" and "A" give "JSS1 A", while an empty
// or missing subclass gives "JSS1" with no trailing space.
QString armLabel(const QJsonObject &arm)
{
    const QString code = arm.value("code"_L1).toString().trimmed();
    const QString sub = arm.value("subclass"_L1).toString().trimmed();
    return sub.isEmpty() ? code : code + u" "_s + sub;
}

// The list inside an answer: the body when it is a list, else its `data` list.
QJsonArray listOf(const ApiResult &result)
{
    // A failed request gives an empty list, the same as an answer with no entries, so callers test
    // exact() as well to tell the two apart.
    if (!result)
        return {};
    const QJsonValue body = result.response().data;
    return body.isArray() ? body.toArray() : json::member(body, u"data"_s).toArray();
}

// An answer this computer holds for exactly this request (online, or its own copy offline).
bool exact(const ApiResult &result)
{
    return result && !result.response().offlineApproximate();
}

PageShape listAt(const QString &key)
{
    PageShape shape;
    shape.listKey = key;
    return shape;
}

// The day is judged in local time: a stamp of 23:30 UTC belongs to the next day on a computer one
// hour ahead. A missing or unreadable stamp matches no day.
bool onDay(const QJsonValue &stamp, const QDate &day)
{
    const QDateTime at = QDateTime::fromString(stamp.toString(), Qt::ISODateWithMs);
    return at.isValid() && at.toLocalTime().date() == day;
}

} // namespace

// Compared in lower case, so "Teacher" and "teacher" are the same role. A missing or different
// staffType gives None, for which reload() requests nothing.
RoleHome::Kind RoleHome::kindFor(const QJsonObject &user)
{
    const QString role = user.value("staffType"_L1).toString().toLower();
    if (role == u"teacher"_s)
        return Kind::Teacher;
    if (role == u"finance-officer"_s)
        return Kind::Finance;
    return Kind::None;
}

RoleHome::RoleHome(const ScreenContext &context, Kind kind, QWidget *parent)
    : QFrame(parent), m_ctx(context), m_kind(kind)
{
    setObjectName(u"roleHome"_s);
    setProperty("card", true);
    setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(10);
    auto *title = plainLabel(u"My Work Today"_s, this);
    title->setObjectName(u"panelTitle"_s);
    layout->addWidget(title);
    m_note = plainLabel({}, this);
    m_note->setObjectName(u"roleHomeNote"_s);
    m_note->setProperty("hint", true);
    m_note->setWordWrap(true);
    m_note->setVisible(false);
    layout->addWidget(m_note);
    const bool teacher = kind == Kind::Teacher;
    addSection(teacher ? u"My classes · today's register"_s : u"Today's collections"_s, &m_first);
    addSection(teacher ? u"My score sheets with missing marks"_s : u"Expenses waiting for a decision"_s, &m_second);
    // Both row layouts must exist before this call, since the load ends by filling them. The
    // coroutine runs at once up to its first wait, so a teacher's register date is taken here, and
    // a later setToday() reaches those requests at the next reload.
    reload();
    // Read again, quietly, after every sync pass, a replayed write of these lists and reconnection,
    // with the same requests as on opening (the device copy answers them offline).
    const QStringList endpoints = teacher ? QStringList{u"/attendance/my-classes"_s, u"/attendance/register"_s,
                                                        u"/subject-class/get"_s, u"/result/get-assignment"_s}
                                          : QStringList{u"/payment/get-all-school-fees-transaction"_s, u"/expenses"_s};
    if (kind != Kind::None)
        ScreenFreshness::watch(this, context, endpoints, [this](ScreenFreshness::Reason) { reload(); });
}

QLabel *RoleHome::addSection(const QString &title, QVBoxLayout **rows)
{
    auto *heading = plainLabel(title, this);
    heading->setObjectName(u"roleHomeSection"_s);
    heading->setProperty("fieldLabel", true);
    // The cast holds because the constructor installs a QVBoxLayout on the card before it adds a
    // section. The inner rows layout is made once and kept; later redraws replace just its
    // contents.
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    layout->addWidget(heading);
    *rows = new QVBoxLayout;
    (*rows)->setSpacing(6);
    layout->addLayout(*rows);
    return heading;
}

// takeAt() hands the item over to the caller, so both the widget and its layout item are deleted
// here. They go at once, not through deleteLater, because rebuildRows() then searches the card's
// buttons and must not find the old ones.
void RoleHome::clearRows(QVBoxLayout *rows)
{
    while (QLayoutItem *item = rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

void RoleHome::rebuildRows(const std::function<void()> &build)
{
    QString key;
    bool byKeyboard = false;
    if (QWidget *at = QApplication::focusWidget(); at && isAncestorOf(at)) {
        // Focus may sit on a child of a row, so the search climbs towards the card until it meets
        // a homeKey. The key and the keyboardFocus property are copied now because the widget is
        // deleted below.
        for (QWidget *w = at; w && w != this; w = w->parentWidget())
            if (const QString k = w->property("homeKey").toString(); !k.isEmpty()) {
                key = k;
                byKeyboard = w->property("keyboardFocus").toBool();
                break;
            }
        // Held by the home while its rows are replaced, so the keyboard is not sent elsewhere.
        if (!key.isEmpty())
            setFocus(Qt::OtherFocusReason);
    }
    clearRows(m_first);
    clearRows(m_second);
    build();
    // No row had the focus before, so the redraw must not pull it away from wherever the user is.
    if (key.isEmpty())
        return;
    QPushButton *again = nullptr;
    const QList<QPushButton *> rows = findChildren<QPushButton *>();
    // The new button is recognised by its key, not its position, so a class keeps the focus even
    // if rows above it came or went. Buttons are found in the order they were made, which makes
    // the first one the topmost row.
    for (QPushButton *b : rows)
        if (b->property("homeKey").toString() == key)
            again = b;
    // The row is gone (its sheet got all its marks): the keyboard goes to the first row left.
    if (!again && !rows.isEmpty())
        again = rows.first();
    // With no button left, the focus stays on the card itself, where it was put before the rows
    // were cleared.
    if (!again)
        return;
    // A widget added to a shown layout appears only at the next turn of the event loop, and a hidden
    // one cannot take the keyboard.
    if (isVisible())
        again->show();
    // The reason is restored along with the focus: a row reached by keyboard gets it back as if by
    // Tab, others with a neutral reason.
    again->setFocus(byKeyboard ? Qt::TabFocusReason : Qt::OtherFocusReason);
}

void RoleHome::reload()
{
    if (!m_ctx.api || m_kind == Kind::None)
        return;
    // Taking a new ticket makes any load still under way stale; it stops at its next check without
    // touching the members. The empty callbacks below are enough because each load stores its
    // results and emits loaded() itself.
    const quint64 ticket = m_guard.next();
    if (m_kind == Kind::Teacher)
        QCoro::connect(loadTeacher(ticket), this, [] {});
    else
        QCoro::connect(loadFinance(ticket), this, [] {});
}

QCoro::Task<void> RoleHome::loadTeacher(quint64 ticket)
{
    // The card can be destroyed while a request is pending, so self is tested after each wait and
    // before any member is used. The test comes before the ticket check, which reads a member.
    QPointer<RoleHome> self(this);
    QPointer<ApiClient> api = m_ctx.api;
    const QString me = m_ctx.session && m_ctx.session->state().user
                           ? m_ctx.session->state().user->value("_id"_L1).toString()
                           : QString();
    const QString today = m_today.toString(Qt::ISODate);
    bool gap = false;

    // The same request as the attendance screen and the sync's prefetch, so the device has a copy.
    const ApiResult mine = co_await api->get(u"/attendance/my-classes"_s);
    if (!self || !m_guard.isLatest(ticket))
        co_return;
    gap = gap || !exact(mine);
    QList<ClassRow> classes;
    // Each class starts with taken unset, meaning unknown, and keeps that unless an exact register
    // answer arrives below. An exact answer lacking the flag counts as not taken.
    for (const QJsonValue &v : listOf(mine)) {
        const QJsonObject arm = v.toObject();
        classes.append({arm.value("_id"_L1).toString(), armLabel(arm), std::nullopt});
    }
    // Registers are requested one after another. Holding a reference to the row across the wait is
    // fine, as the list belongs to this coroutine and is not resized in the loop.
    for (ClassRow &row : classes) {
        RequestOptions options;
        options.params = {{u"classId"_s, row.id}, {u"date"_s, today}};
        const ApiResult reg = co_await api->get(u"/attendance/register"_s, options);
        if (!self || !m_guard.isLatest(ticket))
            co_return;
        // Another day's register is no answer about today.
        if (exact(reg))
            row.taken = json::member(reg.response().data, u"data"_s).toObject().value("taken"_L1).toBool();
        else
            gap = true;
    }

    QList<SheetRow> sheets;
    // Without a signed-in user id there is no teacher to ask for, so the sheet list stays empty
    // and no request goes out.
    if (!me.isEmpty()) {
        RequestOptions first;
        first.params = {{u"teacher"_s, me}, {u"limit"_s, u"200"_s}};
        const AllPages pages = co_await readAllPages(api, u"/subject-class/get"_s, first, listAt(u"data"_s));
        if (!self || !m_guard.isLatest(ticket))
            co_return;
        if (pages.error || pages.offlineApproximate)
            gap = true;
        else
            for (const QJsonValue &group : pages.items)
                for (const QJsonValue &c : json::member(group, u"classes"_s).toArray()) {
                    // Each returned group carries its own list of classes, and each of those
                    // becomes one sheet. The counts start at zero with known false until the
                    // sheet's own answer is read.
                    const QJsonObject sc = c.toObject();
                    const QString subject = json::member(sc.value("subject"_L1), u"subjectName"_s).toString().trimmed();
                    sheets.append({sc.value("_id"_L1).toString(),
                                   subject + u" · "_s + armLabel(sc.value("class"_L1).toObject()), 0, 0, false});
                }
    }
    for (SheetRow &sheet : sheets) {
        RequestOptions options;
        options.params = {{u"subjectClass"_s, sheet.subjectClassId}};
        // The score sheet's own request, so a sheet opened once is counted offline too.
        const ApiResult result = co_await api->get(u"/result/get-assignment"_s, options);
        if (!self || !m_guard.isLatest(ticket))
            co_return;
        // The sheet stays in the list with known false, so its row reads as unknown instead of
        // passing for complete with zero missing.
        if (!exact(result)) {
            gap = true;
            continue;
        }
        const QJsonValue data = json::member(result.response().data, u"data"_s);
        QSet<QString> marked;
        for (const QJsonValue &a : json::member(data, u"assignments"_s).toArray()) {
            const QJsonObject mark = a.toObject();
            // A mark of 0 counts as marked; an absent or null exam does not. The set holds student
            // ids, so two assignments for one student count once.
            if (mark.contains("exam"_L1) && !mark.value("exam"_L1).isNull())
                marked.insert(json::member(mark.value("studentId"_L1), u"_id"_s).toString());
        }
        const QJsonArray students = json::member(data, u"students"_s).toArray();
        // Missing marks are counted from the student list: with students a, b and c and marks for
        // a and c, students is 3 and missing is 1. A mark for someone not on the list changes
        // nothing.
        sheet.students = int(students.size());
        for (const QJsonValue &s : students)
            sheet.missing += marked.contains(s.toObject().value("_id"_L1).toString()) ? 0 : 1;
        sheet.known = true;
    }
    // m_loaded is part of the test so that the first load draws even when its results equal the
    // empty defaults; otherwise the "nothing assigned" texts would not appear.
    const bool same = m_loaded && classes == m_classes && sheets == m_sheets && gap == m_offlineGap;
    m_classes = classes;
    m_sheets = sheets;
    m_offlineGap = gap;
    m_loaded = true;
    if (!same)
        showTeacher();
    // Emitted even when nothing was redrawn, so a listener learns that the load finished, not that
    // the figures changed.
    Q_EMIT loaded();
}

QCoro::Task<void> RoleHome::loadFinance(quint64 ticket)
{
    QPointer<RoleHome> self(this);
    QPointer<ApiClient> api = m_ctx.api;
    bool gap = false;
    // The fees screen's and the sync's requests, so the device copy answers them offline.
    RequestOptions payments;
    payments.params = {{u"limit"_s, 200}};
    const AllPages paid =
        co_await readAllPages(api, u"/payment/get-all-school-fees-transaction"_s, payments, listAt(u"data"_s));
    if (!self || !m_guard.isLatest(ticket))
        co_return;
    qint64 collected = 0;
    int count = 0;
    // A failed or approximate list adds nothing to the sums; the gap flag brings up the note that
    // some data is not here.
    if (paid.error || paid.offlineApproximate)
        gap = true;
    else
        for (const QJsonValue &v : paid.items) {
            const QJsonObject p = v.toObject();
            if (p.value("status"_L1).toString() != u"successful"_s || !onDay(p.value("createdAt"_L1), m_today))
                continue;
            // Sums are whole kobo in 64-bit integers, so no rounding builds up. Amounts read as
            // 500000 and 250000 give 750000 from 2 payments; one that cannot be read adds 0 but is
            // still counted.
            collected += koboFromJson(p.value("amount"_L1)).value_or(0);
            ++count;
        }
    RequestOptions expenses;
    expenses.params = {{u"limit"_s, 200}};
    const AllPages spent = co_await readAllPages(api, u"/expenses"_s, expenses, listAt(u"expenses"_s));
    if (!self || !m_guard.isLatest(ticket))
        co_return;
    int pending = 0;
    qint64 pendingAmount = 0;
    if (spent.error || spent.offlineApproximate)
        gap = true;
    else
        for (const QJsonValue &v : spent.items) {
            const QJsonObject e = v.toObject();
            // Other statuses are left out of both the count and the amount, so the two figures
            // describe the same expenses.
            if (e.value("status"_L1).toString() != u"pending"_s)
                continue;
            ++pending;
            pendingAmount += koboFromJson(e.value("amountSpent"_L1)).value_or(0);
        }
    const bool same = m_loaded && collected == m_collectedToday && count == m_paymentsToday &&
                      pending == m_pendingExpenses && pendingAmount == m_pendingAmount && gap == m_offlineGap;
    m_collectedToday = collected;
    m_paymentsToday = count;
    m_pendingExpenses = pending;
    m_pendingAmount = pendingAmount;
    m_offlineGap = gap;
    m_loaded = true;
    if (!same)
        showFinance();
    Q_EMIT loaded();
}

namespace {

QPushButton *rowButton(const QString &text, const QString &status, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setProperty("secondary", true);
    button->setCursor(Qt::PointingHandCursor);
    // The button has no text of its own, the words being in child labels, so a screen reader needs
    // this name.
    button->setAccessibleName(text + u", "_s + status);
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(12, 6, 12, 6);
    auto *what = plainLabel(text, button);
    // The status label must be made last: buildTeacherRows() finds it as the button's last QLabel
    // in order to set its style.
    auto *state = plainLabel(status, button);
    state->setProperty("badge", true);
    // Clicks on the words pass through the labels to the button beneath.
    for (QLabel *l : {what, state})
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(what, 1);
    row->addWidget(state);
    // A push button sizes itself from its own text and icon, not from a layout inside it, so the
    // height for the labels is set by hand.
    button->setMinimumHeight(38);
    return button;
}

} // namespace

void RoleHome::showTeacher()
{
    rebuildRows([this] { buildTeacherRows(); });
    m_note->setText(u"Some of this is not on this computer yet; it appears once you are online."_s);
    m_note->setVisible(m_offlineGap);
}

void RoleHome::buildTeacherRows()
{
    for (const ClassRow &c : std::as_const(m_classes)) {
        // Three states: no exact answer, taken, and not taken. The style has just two, with
        // unknown and not taken both shown as waiting.
        const QString status = !c.taken   ? u"Not known offline"_s
                               : *c.taken ? u"Register taken"_s
                                          : u"Register not yet taken"_s;
        auto *b = rowButton(c.label, status, u"homeClass"_s, this);
        b->setProperty("homeKey", u"class:"_s + c.id);
        shellstyle::setStyleProperty(b->findChildren<QLabel *>().last(), "status",
                                     c.taken && *c.taken ? u"good"_s : u"waiting"_s);
        // The id is captured by value because c refers into m_classes, which the next load
        // replaces while the button may still be there.
        connect(b, &QPushButton::clicked, this, [this, id = c.id] {
            if (!m_ctx.tabs)
                return;
            // That class's register for today, not the screen's first question.
            m_ctx.tabs->postRequest(u"attendance"_s, QJsonObject{{u"open"_s, u"class"_s},
                                                                 {u"record"_s, QJsonObject{{u"_id"_s, id}}}});
            m_ctx.tabs->openTab(u"attendance"_s);
        });
        m_first->addWidget(b);
    }
    if (m_classes.isEmpty())
        m_first->addWidget(plainLabel(u"No class is assigned to you as class teacher."_s, this));
    // Counts the rows really drawn. If it stays 0 while m_sheets has entries, each of them is
    // known and complete, which decides between the two texts below.
    int shown = 0;
    for (const SheetRow &s : std::as_const(m_sheets)) {
        if (s.known && s.missing == 0)
            continue; // complete sheets need nothing today
        const QString status =
            !s.known ? u"Not known offline"_s : u"%1 of %2 without exam marks"_s.arg(s.missing).arg(s.students);
        auto *b = rowButton(s.label, status, u"homeSheet"_s, this);
        b->setProperty("homeKey", u"sheet:"_s + s.subjectClassId);
        connect(b, &QPushButton::clicked, this, [this, id = s.subjectClassId] {
            if (m_ctx.tabs)
                m_ctx.tabs->openTab(u"results"_s, {{}, QJsonObject{{u"subjectClassId"_s, id}}});
        });
        m_second->addWidget(b);
        ++shown;
    }
    if (shown == 0)
        m_second->addWidget(plainLabel(m_sheets.isEmpty() ? u"No score sheet is allocated to you."_s
                                                          : u"Every score sheet of yours has its marks."_s,
                                       this));
}

void RoleHome::showFinance()
{
    rebuildRows([this] { buildFinanceRows(); });
    m_note->setText(u"Some of this is not on this computer yet; it appears once you are online."_s);
    m_note->setVisible(m_offlineGap);
}

// Both rows are built whatever the figures, zero included, and their keys are fixed, so focus
// returns to the same figure after a redraw.
void RoleHome::buildFinanceRows()
{
    auto *collected = rowButton(formatNairaKobo(m_collectedToday),
                                m_paymentsToday == 1 ? u"1 payment"_s : u"%1 payments"_s.arg(m_paymentsToday),
                                u"homeCollections"_s, this);
    collected->setProperty("homeKey", u"collections"_s);
    connect(collected, &QPushButton::clicked, this, [this] {
        if (m_ctx.tabs)
            m_ctx.tabs->openTab(u"payments"_s);
    });
    m_first->addWidget(collected);
    auto *pending = rowButton(formatNairaKobo(m_pendingAmount),
                              m_pendingExpenses == 1 ? u"1 pending"_s : u"%1 pending"_s.arg(m_pendingExpenses),
                              u"homePendingExpenses"_s, this);
    pending->setProperty("homeKey", u"pending"_s);
    connect(pending, &QPushButton::clicked, this, [this] {
        if (m_ctx.tabs)
            m_ctx.tabs->openTab(u"expenses"_s);
    });
    m_second->addWidget(pending);
}

} // namespace korvex
