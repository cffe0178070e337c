/*
 * Shows the portal windows of the terms in a table and sends the user's writes to the service.
 * load() fills the model, showRecords() derives the footer, the visible page and the table height
 * from it, and placeActions() rebuilds the buttons of the rows. A click leads by record id to a
 * dialog, a toggle or a delete, and the outcome goes to the settings notices and out through
 * writeFinished(). m_busyIds holds the ids with a toggle or delete under way, so placeActions()
 * has to run after it changes. The coroutines hold a QPointer to the section and check it after a
 * co_await before they touch a member.
 */
#include "ExamSettingsSection.h"

#include "data/SchoolStore.h"

#include "ExamSettingsDelegate.h"
#include "ExamSettingsDialog.h"
#include "ExamSettingsModel.h"
#include "screens/settings/SettingsNotices.h"

#include "data/ApiClient.h"
#include "data/Json.h"
#include "kit/ErrorBanner.h"
#include "kit/ErrorText.h"
#include "kit/Icons.h"
#include "kit/PlainText.h"

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {

// Serves as the fixed row height and as the factor in showRecords() that sizes the table. The two
// must agree: with the scroll bars off, a taller row would be cut off at the bottom.
constexpr int kRowHeight = 86;

QPushButton *actionButton(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(objectName);
    b->setProperty("secondary", true);
    b->setCursor(Qt::PointingHandCursor);
    // Room for both wordings, so a row's buttons keep their place when a portal opens or closes.
    b->setMinimumWidth(std::max(b->sizeHint().width(), b->fontMetrics().horizontalAdvance(u"Close Exam"_s) + 32));
    return b;
}

// The button has no text, so the tip doubles as the accessible name; without it a screen reader
// would have nothing to read out.
QPushButton *iconButton(const QString &iconName, const QString &tip, const QString &objectName, QWidget *parent)
{
    auto *b = new QPushButton(icon(iconName), QString(), parent);
    b->setObjectName(objectName);
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setProperty("secondary", true);
    b->setFixedWidth(38);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

// Builds the widgets but sends no request; that waits for reload(). The closing showRecords()
// gives the footer, the page and the table height a valid state for zero rows.
ExamSettingsSection::ExamSettingsSection(const ScreenContext &context, SettingsNotices &notices, QWidget *parent)
    : QWidget(parent), m_context(context), m_notices(notices), m_model(new ExamSettingsModel(this))
{
    setObjectName(u"ExamSettingsSection"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(12);

    auto *card = new QFrame(this);
    card->setProperty("card", true);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(20, 18, 20, 14);
    layout->setSpacing(12);
    outer->addWidget(card);
    outer->addStretch();

    auto *head = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = new QLabel(u"Exam Settings"_s, card);
    title->setProperty("cardTitle", true);
    auto *line = new QLabel(u"Opening and closing times of the CA and examination portals, per term."_s, card);
    line->setProperty("cardMuted", true);
    line->setWordWrap(true);
    titles->addWidget(title);
    titles->addWidget(line);
    head->addLayout(titles, 1);
    m_create = new QPushButton(icon(u"plus"_s, Qt::white), u"Create Exam Settings"_s, card);
    m_create->setObjectName(u"createExamSettings"_s);
    m_create->setProperty("primary", true);
    head->addWidget(m_create, 0, Qt::AlignTop);
    layout->addLayout(head);
    connect(m_create, &QPushButton::clicked, this, &ExamSettingsSection::openCreate);

    m_error = new ErrorBanner(card);
    layout->addWidget(m_error);

    m_table = new QTableView(card);
    m_table->setObjectName(u"examSettingsTable"_s);
    // The model must be set before the columns are configured below, because resize modes and
    // widths of single columns need sections that already exist.
    m_table->setModel(m_model);
    // A view does not take ownership of its delegate; the parent passed here is what deletes it.
    m_table->setItemDelegate(new ExamSettingsDelegate(m_table));
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setShowGrid(false);
    m_table->setWordWrap(true);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView *columns = m_table->horizontalHeader();
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Without a column index this sets the mode of the whole header, so it comes first and the
    // three fixed columns override it afterwards. The portal columns share the width that is left.
    columns->setSectionResizeMode(QHeaderView::Stretch);
    columns->setSectionResizeMode(ExamSettingsModel::Term, QHeaderView::Fixed);
    columns->setSectionResizeMode(ExamSettingsModel::Session, QHeaderView::Fixed);
    columns->setSectionResizeMode(ExamSettingsModel::Actions, QHeaderView::Fixed);
    columns->resizeSection(ExamSettingsModel::Term, 64);
    columns->resizeSection(ExamSettingsModel::Session, 92);
    columns->resizeSection(ExamSettingsModel::Actions, 180);
    // The table is as tall as its rows; the settings screen scrolls when they pass the window.
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_empty = new QLabel(u"No exam portal settings configured yet. Click \"+ Create Exam Settings\" to setup."_s, card);
    m_empty->setObjectName(u"examSettingsEmpty"_s);
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setProperty("cardMuted", true);
    auto *loading = new QLabel(u"Loading exam settings…"_s, card);
    loading->setAlignment(Qt::AlignCenter);
    loading->setProperty("cardMuted", true);
    // load() and showRecords() pick the pages by number, so the order of adding matters: 0 is
    // loading, 1 the empty text, 2 the table.
    m_states = new QStackedWidget(card);
    m_states->addWidget(loading);
    m_states->addWidget(m_empty);
    m_states->addWidget(m_table);
    layout->addWidget(m_states);

    auto *foot = new QHBoxLayout;
    m_footer = new QLabel(card);
    m_footer->setObjectName(u"examSettingsFooter"_s);
    m_footer->setProperty("cardMuted", true);
    // The marker stays at 1 because the whole list is shown at once, as the footer's "1-n from n"
    // also says.
    auto *page = new QLabel(u"1"_s, card);
    page->setObjectName(u"examSettingsPage"_s);
    page->setProperty("pageMarker", true);
    page->setAlignment(Qt::AlignCenter);
    page->setMinimumWidth(28);
    foot->addWidget(m_footer, 1);
    foot->addWidget(page);
    layout->addLayout(foot);
    showRecords();
}

// Starts load() and returns at once. The callback is empty because load() updates the widgets
// itself and tells listeners through loaded().
void ExamSettingsSection::reload()
{
    QCoro::connect(load(), this, [] {});
}

QString ExamSettingsSection::footerText() const
{
    return m_footer->text();
}

QString ExamSettingsSection::loadError() const
{
    return m_error->message();
}

QCoro::Task<void> ExamSettingsSection::load()
{
    QPointer<ExamSettingsSection> self(this);
    // Loads may overlap, for example a reload() during the one that follows a toggle. Only the
    // latest ticket may change the model; an overtaken load ends without touching m_loading or
    // emitting loaded().
    const quint64 ticket = m_loads.next();
    m_loading = true;
    // The loading page appears only while there is nothing to show; on a later reload the present
    // rows stay visible until the answer comes.
    if (m_model->rowCount() == 0)
        m_states->setCurrentIndex(0);
    QCoro::Task<ApiResult> request = m_context.api->get(u"/exam-settings"_s);
    const ApiResult result = co_await std::move(request);
    // The order of the two tests matters: m_loads is a member and may be read only once self is
    // known to be alive.
    if (!self || !m_loads.isLatest(ticket))
        co_return;
    // Cleared before showRecords() runs, which would otherwise choose the loading page again for
    // an empty list.
    m_loading = false;
    if (result) {
        m_error->clear();
        m_model->setRecords(ExamSettingsRecord::listFrom(result.response().data));
    } else {
        qWarning().noquote() << "Failed to load /exam-settings:" << result.error().message;
        // The list keeps what it showed; an empty table would claim that no portals are set up.
        m_error->setMessage(u"Could not load the exam settings: "_s +
                            serviceOrOwnMessage(result.error(), u"Failed to load exam settings"_s));
    }
    showRecords();
    Q_EMIT loaded();
}

void ExamSettingsSection::showRecords()
{
    const int n = m_model->rowCount();
    // A single arg() fills both places of %1: four records give "Showing 1-4 from 4 data".
    m_footer->setText(n == 0 ? u"Showing 0 from 0 data"_s : u"Showing 1-%1 from %1 data"_s.arg(n));
    if (m_loading && n == 0)
        m_states->setCurrentIndex(0);
    else
        m_states->setCurrentIndex(n == 0 ? 1 : 2);
    // Three rows give the header's height plus 2 plus 3 * 86 = 258 pixels. The height must be set
    // again whenever the row count changes.
    m_table->setFixedHeight(m_table->horizontalHeader()->sizeHint().height() + 2 + n * kRowHeight);
    placeActions();
}

// Rebuilds the button cell of each row from the record and m_busyIds instead of updating the old
// one; setIndexWidget() deletes the cell it replaces. Call it after a change to either source, or
// labels and enabled states stay behind.
void ExamSettingsSection::placeActions()
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const ExamSettingsRecord *r = m_model->recordAt(row);
        // The click handlers keep a copy of the id, not the record pointer, since the records may
        // be replaced before the click. The handlers look the record up again.
        const QString id = r->id;
        auto *cell = new QWidget(m_table);
        cell->setObjectName(u"examSettingsActions"_s);
        // Two by two, so the portal columns keep their room in a narrow settings frame.
        auto *layout = new QGridLayout(cell);
        layout->setContentsMargins(6, 4, 6, 4);
        layout->setSpacing(6);
        auto *ca = actionButton(r->ca.isOpen ? u"Close CA"_s : u"Open CA"_s, u"toggleCa"_s, cell);
        auto *exam = actionButton(r->exam.isOpen ? u"Close Exam"_s : u"Open Exam"_s, u"toggleExam"_s, cell);
        auto *edit = iconButton(u"pencil"_s, u"Edit dates"_s, u"editExamSettings"_s, cell);
        auto *remove = iconButton(u"trash-2"_s, u"Delete"_s, u"deleteExamSettings"_s, cell);
        // One write blocks all four buttons of its row, so a delete cannot be started from the row
        // while its toggle is under way.
        for (QPushButton *b : {ca, exam, edit, remove})
            b->setEnabled(!m_busyIds.contains(id));
        layout->addWidget(ca, 0, 0);
        layout->addWidget(edit, 0, 1);
        layout->addWidget(exam, 1, 0);
        layout->addWidget(remove, 1, 1);
        // The empty third column takes the spare width and keeps the buttons together on the left.
        layout->setColumnStretch(2, 1);
        connect(ca, &QPushButton::clicked, this, [this, id] { togglePortal(id, false); });
        connect(exam, &QPushButton::clicked, this, [this, id] { togglePortal(id, true); });
        connect(edit, &QPushButton::clicked, this, [this, id] { openEdit(id); });
        connect(remove, &QPushButton::clicked, this, [this, id] { confirmDelete(id); });
        m_table->setIndexWidget(m_model->index(row, ExamSettingsModel::Actions), cell);
    }
}

// Returns null when the id is no longer listed. Use the pointer at once: callers copy what they
// need before a co_await or a change to the model.
const ExamSettingsRecord *ExamSettingsSection::recordOf(const QString &id) const
{
    for (const ExamSettingsRecord &r : m_model->records()) {
        if (r.id == id)
            return &r;
    }
    return nullptr;
}

// Replaces a dialog that is still there. The nullopt record makes this the create form, and its
// choices are requested once the dialog is open, so it appears without waiting for them.
void ExamSettingsSection::openCreate()
{
    if (m_dialog)
        m_dialog->deleteLater();
    m_dialog = new ExamSettingsDialog(this, m_context.api, std::nullopt);
    if (m_context.school)
        m_dialog->setCurrentPeriod(m_context.school->state().currentSession, m_context.school->state().currentTerm);
    watchDialog();
    m_dialog->open();
    QCoro::connect(m_dialog->loadChoices(), m_dialog.data(), [] {});
}

void ExamSettingsSection::openEdit(const QString &id)
{
    // The record may have left the list since the button was made; then no dialog opens.
    const ExamSettingsRecord *r = recordOf(id);
    if (!r)
        return;
    if (m_dialog)
        m_dialog->deleteLater();
    m_dialog = new ExamSettingsDialog(this, m_context.api, *r);
    watchDialog();
    m_dialog->open();
}

// Must run after m_dialog is set and before the dialog opens. A successful save closes the dialog
// and reloads the list; a failed one leaves it open with what was typed.
void ExamSettingsSection::watchDialog()
{
    // The handlers capture this dialog itself, because m_dialog may point to a newer one by the
    // time a save finishes.
    ExamSettingsDialog *dialog = m_dialog;
    connect(dialog, &ExamSettingsDialog::saved, this, [this, dialog](const QString &notice) {
        m_notices.showSuccess(notice);
        dialog->close();
        reload();
        Q_EMIT writeFinished(true);
    });
    connect(dialog, &ExamSettingsDialog::saveFailed, this, [this](const QString &message) {
        m_notices.showError(message);
        Q_EMIT writeFinished(false);
    });
    // Once the dialog is deleted the QPointer m_dialog turns null, which is how dialog() comes to
    // report that none is open.
    connect(dialog, &Modal::closed, dialog, &QObject::deleteLater);
}

void ExamSettingsSection::togglePortal(const QString &id, bool examPortal)
{
    const ExamSettingsRecord *r = recordOf(id);
    if (m_busyIds.contains(id) || !r)
        return;
    // The state shown at the moment of the click is what sendToggle() later compares with the
    // service's.
    const bool sawOpen = examPortal ? r->exam.isOpen : r->ca.isOpen;
    QCoro::connect(sendToggle(id, examPortal, sawOpen), this, [] {});
}

// The id is taken by value: placeActions() replaces the button whose handler holds the original,
// so a reference would dangle after the first co_await.
QCoro::Task<void> ExamSettingsSection::sendToggle(QString id, bool examPortal, bool sawOpen)
{
    QPointer<ExamSettingsSection> self(this);
    // Marked before the first co_await, so a second click meets the check in togglePortal() or
    // confirmDelete(). Every way out that still has a living section must remove the id again.
    m_busyIds.append(id);
    placeActions();
    const QString portal = examPortal ? u"Exam Portal"_s : u"CA Portal"_s;
    // The service's endpoint flips the portal whatever it is now, so a row that went stale behind the
    // screen's back would open a portal the user meant to close. The current state is read first,
    // from the service itself, and the flip is sent only when it is what the user saw.
    RequestOptions fresh;
    fresh.bypassCache = true;
    QCoro::Task<ApiResult> reading = m_context.api->get(u"/exam-settings"_s, std::move(fresh));
    const ApiResult current = co_await std::move(reading);
    if (!self)
        co_return;
    // No flip has been sent at this point, so freeing the row and reporting the failure is enough.
    if (!current) {
        m_busyIds.removeAll(id);
        placeActions();
        m_notices.showError(u"Nothing was changed: the %1's current state could not be checked. "_s.arg(portal) +
                            failureText(current.error(), u"Failed to load exam settings"_s));
        Q_EMIT writeFinished(false);
        co_return;
    }
    const QList<ExamSettingsRecord> now = ExamSettingsRecord::listFrom(current.response().data);
    const auto held = std::find_if(now.begin(), now.end(), [&](const ExamSettingsRecord &r) { return r.id == id; });
    // The missing record is tested first, since held may be dereferenced only when it was found.
    // Example: the user saw Open and the service now says closed, so false != true and no flip is
    // sent.
    if (held == now.end() || (examPortal ? held->exam.isOpen : held->ca.isOpen) != sawOpen) {
        // Removed before showRecords(), whose placeActions() would otherwise build the row with
        // disabled buttons.
        m_busyIds.removeAll(id);
        m_model->setRecords(now);
        showRecords();
        // A mismatch of two bools means the current state is the opposite of sawOpen, hence
        // "Closed" is named when the user saw Open.
        if (held == now.end())
            m_notices.showError(u"Nothing was changed: these exam settings were deleted elsewhere."_s);
        else
            m_notices.showError(u"Nothing was changed: the %1 was already %2 (changed elsewhere). The row now shows "
                                u"it."_s.arg(portal, sawOpen ? u"Closed"_s : u"Open"_s));
        Q_EMIT writeFinished(false);
        co_return;
    }
    const QString path = u"/exam-settings/"_s + id + (examPortal ? u"/exam-portal"_s : u"/ca-portal"_s);
    QCoro::Task<ApiResult> request = m_context.api->patch(path, QJsonValue(QJsonValue::Undefined));
    const ApiResult result = co_await std::move(request);
    if (!self)
        co_return;
    // The id is free from here on, but after a success the buttons stay disabled until the load
    // below rebuilds them.
    m_busyIds.removeAll(id);
    if (!result) {
        placeActions();
        m_notices.showError(saveFailureText(result.error(), examPortal ? u"Toggle Exam portal failed"_s
                                                                       : u"Toggle CA portal failed"_s));
        Q_EMIT writeFinished(false);
        co_return;
    }
    // The state the service answers, not a flip of a row that may be stale; without a readable
    // answer the reloaded list says it.
    const QJsonValue answered = json::payload(result.response().data);
    const QJsonValue isOpen = json::member(json::member(answered, examPortal ? u"exam"_s : u"ca"_s), u"isOpen"_s);
    // Stays empty when the answer holds no bool, which keeps "unknown" apart from "closed". An
    // isOpen of true under "exam" ends in "Exam Portal is now Open".
    std::optional<bool> open;
    if (isOpen.isBool())
        open = isOpen.toBool();
    QCoro::Task<void> reloading = load();
    // Awaited, not just started, so that recordOf() below looks at the list after the reload.
    co_await std::move(reloading);
    if (!self)
        co_return;
    if (!open) {
        if (const ExamSettingsRecord *r = recordOf(id))
            open = examPortal ? r->exam.isOpen : r->ca.isOpen;
    }
    // Still empty when the answer was unreadable and the row is gone; the notice then claims no
    // state.
    if (open)
        m_notices.showSuccess(portal + u" is now "_s + (*open ? u"Open"_s : u"Closed"_s));
    else
        m_notices.showSuccess(portal + u" updated"_s);
    Q_EMIT writeFinished(true);
}

void ExamSettingsSection::confirmDelete(const QString &id)
{
    const ExamSettingsRecord *r = recordOf(id);
    if (!r || m_busyIds.contains(id))
        return;
    // Passing both names to one arg() call replaces them together, so a "%2" inside a term name is
    // not taken for a placeholder. A full record reads "for 1st 2025/2026?".
    const QString question = u"Delete the exam portal settings for %1 %2?"_s.arg(
        r->termName.isEmpty() ? u"this term"_s : r->termName, r->sessionName);
    auto *box = new QMessageBox(QMessageBox::Question, u"Delete exam settings"_s, question,
                                QMessageBox::Yes | QMessageBox::Cancel, this);
    box->setObjectName(u"deleteExamSettingsConfirm"_s);
    // The question contains names from the service; as plain text, markup in them is shown and not
    // rendered.
    box->setTextFormat(Qt::PlainText);
    // Enter pressed by habit cancels instead of deleting.
    box->setDefaultButton(QMessageBox::Cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // open() does not block, so the answer arrives here later. Closing the box or pressing Escape
    // counts as Cancel, and only Yes sends the delete.
    connect(box, &QMessageBox::finished, this, [this, id, box] {
        if (box->clickedButton() == box->button(QMessageBox::Yes))
            QCoro::connect(sendDelete(id), this, [] {});
    });
    box->open();
}

// Works like sendToggle() with one request: id by value, row marked busy, then freed on success
// and on failure.
QCoro::Task<void> ExamSettingsSection::sendDelete(QString id)
{
    QPointer<ExamSettingsSection> self(this);
    m_busyIds.append(id);
    placeActions();
    QCoro::Task<ApiResult> request = m_context.api->del(u"/exam-settings/"_s + id);
    const ApiResult result = co_await std::move(request);
    if (!self)
        co_return;
    m_busyIds.removeAll(id);
    if (!result) {
        placeActions();
        m_notices.showError(saveFailureText(result.error(), u"Failed to delete exam settings"_s));
        Q_EMIT writeFinished(false);
        co_return;
    }
    // The row is taken out locally without a reload; showRecords() then corrects the footer, the
    // height and the buttons for the remaining rows.
    m_model->removeRecord(id);
    showRecords();
    m_notices.showSuccess(u"Exam settings deleted"_s);
    Q_EMIT writeFinished(true);
}

} // namespace korvex
