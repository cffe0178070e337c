/*
 * Shows the admission cycles and the applicants of one chosen cycle as two pages of a stack, and
 * sends the user's changes. Loads fill m_cycles and m_applications, from which tables, page bars
 * and button counts are redrawn; search and status filter work on the loaded applicants without a
 * new request. Writes go through the mutation queue, which may keep them while offline, and a
 * successful one rereads its list. m_cycleId says whose applicants are read, and the applicants
 * page stays shut until it is set. Each coroutine checks after its wait that the screen still
 * exists.
 */
#include "AdmissionsScreen.h"

#include "kit/ColumnFitter.h"

#include "AdmissionDialogs.h"
#include "AdmissionModels.h"
#include "AdmissionRecords.h"

#include "data/ApiClient.h"
#include "data/Json.h"
#include "data/MutationQueue.h"
#include "data/Paging.h"
#include "data/ReplayCheck.h"
#include "data/SchoolStore.h"
#include "data/SessionStore.h"
#include "kit/Card.h"
#include "kit/ChoiceBar.h"
#include "kit/ColumnFitter.h"
#include "kit/ErrorBanner.h"
#include "kit/ErrorText.h"
#include "kit/Icons.h"
#include "kit/ListQuery.h"
#include "kit/ListStateStack.h"
#include "kit/PageFrame.h"
#include "kit/PageHeader.h"
#include "kit/Pagination.h"
#include "shell/ScreenContext.h"
#include "shell/ScreenFreshness.h"
#include "shell/ScreenRegistry.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {

// The cycle and applicant lists keep their items under `data`.
PageShape dataList()
{
    PageShape shape;
    shape.listKey = u"data"_s;
    return shape;
}

QTableView *tableFor(QAbstractItemModel *model, RowActionsDelegate *delegate, int actionColumn,
                     const QList<int> &giveWay)
{
    auto *table = new RowActionsTable(model, delegate, actionColumn);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(50);
    table->setShowGrid(false);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    // This only keeps editors from opening. Mouse events still reach the delegate's editorEvent,
    // so the drawn buttons keep working.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every column as wide as what it shows, the row's actions included, the first taking the room
    // left; where the window is too narrow for all of them the columns given give way (the record
    // shows them), so that the row's name and its actions stay in view.
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    auto *fitter = new ColumnFitter(table, 0);
    fitter->setColumnsThatGiveWay(giveWay);
    table->setMinimumHeight(300);
    return table;
}

QString idOf(const QJsonObject &o)
{
    return json::toText(o.value(u"_id"_s));
}

} // namespace

void AdmissionsScreen::registerIn(ScreenRegistry &registry)
{
    registry.add(kScreenName, {u"admission"_s},
                 [](const ScreenContext &context, QWidget *parent) { return new AdmissionsScreen(context, parent); });
}

AdmissionsScreen::AdmissionsScreen(Services services, QWidget *parent) : QWidget(parent), m_services(services)
{
    setObjectName(u"admissionsScreen"_s);
    // The widgets must exist before the loads start: a QCoro task runs at once up to its first
    // co_await, and loadCycles(false) already sets the state of m_cyclesState in that stretch.
    build();
    loadCycles(false);
    loadSessions();
}

AdmissionsScreen::AdmissionsScreen(const ScreenContext &context, QWidget *parent)
    : AdmissionsScreen(Services{context.api, context.queue, context.session, context.school}, parent)
{
    // The first loads have been started by the constructor delegated to; this covers later
    // changes. Cycles are reread quietly, so their table stays in view, and loadApplications
    // returns at once while no cycle is chosen.
    ScreenFreshness::watch(this, context, {u"/application"_s, u"/admission"_s, u"/session"_s},
                           [this](ScreenFreshness::Reason) {
                               loadCycles(true);
                               QCoro::connect(loadApplications(), this, [] {});
                           });
}

void AdmissionsScreen::build()
{
    // Both models come first, because buildCycles() and buildApplicants() hand them to the tables
    // and connect the page bars to them.
    m_cycleModel = new CycleTableModel(this);
    m_applicantModel = new ApplicantTableModel(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new PageFrame(this);
    outer->addWidget(frame);

    auto *header = new PageHeader(u"user-plus"_s, u"Admissions & Prospective Pipeline"_s,
                                  u"Application cycles, candidate review dossiers, and acceptance offers"_s);
    QPushButton *refresh = header->addAction({PageAction::Kind::Refresh, {}, {}, {}, u"Refresh"_s});
    QPushButton *create = header->addAction({PageAction::Kind::Primary, u"plus"_s, u"New Admission Cycle"_s});
    connect(refresh, &QPushButton::clicked, this, &AdmissionsScreen::refresh);
    frame->addWidget(header);

    m_error = new ErrorBanner;
    frame->addWidget(m_error);

    auto *views = new QWidget;
    auto *viewRow = new QHBoxLayout(views);
    viewRow->setContentsMargins(0, 0, 0, 0);
    m_cyclesButton = new QPushButton;
    m_applicantsButton = new QPushButton;
    auto *group = new QButtonGroup(this);
    for (QPushButton *b : {m_cyclesButton, m_applicantsButton}) {
        b->setCheckable(true);
        b->setProperty("segment", true);
        group->addButton(b);
        viewRow->addWidget(b);
    }
    viewRow->addStretch();
    m_cyclesButton->setChecked(true);
    choicebar::join({m_cyclesButton, m_applicantsButton});
    // `clicked` rather than `toggled`: refreshViewButtons() calls setChecked, which emits toggled
    // but not clicked, so updating the buttons cannot call setView again.
    connect(m_cyclesButton, &QPushButton::clicked, this, [this] { setView(View::Cycles); });
    connect(m_applicantsButton, &QPushButton::clicked, this, [this] { setView(View::Applicants); });
    frame->addWidget(views);

    m_pages = new QStackedWidget;
    // The order fixes the indexes that setView and viewApplicants rely on: 0 for the cycles, 1 for
    // the applicants.
    m_pages->addWidget(buildCycles());
    m_pages->addWidget(buildApplicants());
    frame->addWidget(m_pages);
    frame->addStretch();

    m_newCycle = new NewCycleDialog(this);
    // A refusal that comes after its form was closed while saving is shown here.
    FormModal::handRefusals(this, {m_newCycle}, [this](const QString &m) { setError(m); });
    m_dossier = new DossierDialog(this);
    m_decline = new DeclineDialog(this);
    m_letter = new AcceptanceLetterDialog(this);
    create->setObjectName(u"newAdmissionCycle"_s);
    m_newCycle->periods()->follow(m_services.school);
    connect(create, &QPushButton::clicked, m_newCycle, [this] {
        // A new cycle admits for the school's current session unless the user picks another.
        m_newCycle->periods()->chooseCurrent();
        m_newCycle->open();
    });
    connect(m_newCycle, &NewCycleDialog::submitted, this, [this](const QJsonObject &p) { createCycle(p); });
    connect(m_dossier, &DossierDialog::approveRequested, this, &AdmissionsScreen::approve);
    connect(m_dossier, &DossierDialog::declineRequested, this, &AdmissionsScreen::askDecline);
    connect(m_dossier, &DossierDialog::letterRequested, this, [this](const QJsonObject &a) {
        m_dossier->close();
        openLetter(a);
    });
    // The reason typed becomes the decision's review notes. The dialog is not closed here;
    // decide() does that once the write has succeeded, and shows a refusal in it otherwise.
    connect(m_decline, &DeclineDialog::confirmed, this,
            [this](const QJsonObject &a, const QString &reason) { decide(a, u"rejected"_s, reason); });
    refreshViewButtons();
    // A decision queued while offline reaches the service: the open dossier shows the service's record,
    // and the acceptance letter is offered from then on.
    if (m_services.queue)
        connect(m_services.queue, &MutationQueue::replayAnswered, this,
                [this](const QueuedMutation &entry, const ApiResponse &response) {
                    if (!m_dossier->isOpen())
                        return;
                    // The queue reports the answers to all its entries here, so the path is
                    // compared to pick out the status change of the application now in the
                    // dossier. Another applicant's decision must not change what is shown.
                    const QString id = idOf(m_dossier->application());
                    if (id.isEmpty() || entry.descriptor.path != u"/admission/%1/status"_s.arg(id))
                        return;
                    const QJsonObject served = json::payload(response.data).toObject();
                    // The answered record replaces the shown one only when it is the same
                    // application and carries its `decisions`; a shorter one would lose the
                    // history. Otherwise the shown record stays and only its waiting marks are
                    // removed, which is what makes acceptanceHeld true for an approval.
                    m_dossier->show(idOf(served) == id && served.contains(u"decisions"_s)
                                        ? served
                                        : admissions::decisionsSent(m_dossier->application()));
                });
}

QWidget *AdmissionsScreen::buildCycles()
{
    auto *card = new Card;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto *delegate = new RowActionsDelegate(this);
    m_cycleTable = tableFor(
        m_cycleModel, delegate, CycleTableModel::Action,
        {CycleTableModel::Fee, CycleTableModel::Session, CycleTableModel::Period, CycleTableModel::Applications});
    m_cycleTable->setObjectName(u"admissionCycleTable"_s);
    column->addWidget(m_cycleTable);
    m_cyclePages = new Pagination;
    column->addWidget(m_cyclePages);
    connect(m_cyclePages, &Pagination::pageChanged, m_cycleModel, &CycleTableModel::setPage);
    connect(delegate, &RowActionsDelegate::actionPressed, this, [this](int row, const QString &action) {
        // The row may no longer have a record when the press arrives, hence the null test.
        const QJsonObject *cycle = m_cycleModel->recordAt(row);
        if (!cycle)
            return;
        // Any text other than "View Applicants" toggles the cycle, so a further action in this
        // table needs its own branch before the else.
        if (action == u"View Applicants")
            viewApplicants(idOf(*cycle));
        else
            toggleCycle(*cycle);
    });
    m_cyclesState = new ListStateStack(u"Loading admission cycles…"_s, u"No admission cycles yet"_s,
                                       u"Create one to start accepting online applications."_s, content);
    card->addWidget(m_cyclesState);
    return card;
}

QWidget *AdmissionsScreen::buildApplicants()
{
    auto *card = new Card;
    card->contentLayout()->setSpacing(12);
    m_search = new QLineEdit;
    m_search->setObjectName(u"admissionSearch"_s);
    m_search->setPlaceholderText(u"Search candidate name, tracking no, or parent..."_s);
    m_search->setClearButtonEnabled(true);
    connect(m_search, &QLineEdit::textChanged, this, [this] {
        // Back to page 1 before filtering, in the bar and the model alike: with 35 applicants and
        // page 4 open, a search that leaves 8 has only one page. m_applicantPages is created
        // further down, but this runs only when the text changes, after the build.
        m_applicantPages->setCurrentPage(1);
        m_applicantModel->setPage(1);
        refreshApplicants();
    });
    card->addWidget(m_search);
    auto *filters = new QWidget;
    auto *filterRow = new QHBoxLayout(filters);
    filterRow->setContentsMargins(0, 0, 0, 0);
    auto *group = new QButtonGroup(this);
    QStringList values{u"all"_s};
    values += admissions::kStatuses;
    for (const QString &value : values) {
        auto *b = new QPushButton(value == u"all" ? u"All"_s : admissions::statusLabel(value));
        b->setCheckable(true);
        b->setProperty("segment", true);
        // The raw status is kept on the button because its label differs ("approved" reads
        // "Accepted"); setStatusFilter compares this property to find the button to check.
        b->setProperty("status", value);
        b->setChecked(value == u"all");
        group->addButton(b);
        filterRow->addWidget(b);
        m_filterButtons.append(b);
        connect(b, &QPushButton::clicked, this, [this, value] { setStatusFilter(value); });
    }
    choicebar::join({m_filterButtons.cbegin(), m_filterButtons.cend()});
    filterRow->addStretch();
    card->addWidget(filters);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto *delegate = new RowActionsDelegate(this);
    m_applicantTable =
        tableFor(m_applicantModel, delegate, ApplicantTableModel::Action,
                 {ApplicantTableModel::Parent, ApplicantTableModel::Payment, ApplicantTableModel::AppliedClass});
    m_applicantTable->setObjectName(u"admissionApplicantTable"_s);
    column->addWidget(m_applicantTable);
    m_applicantPages = new Pagination;
    column->addWidget(m_applicantPages);
    connect(m_applicantPages, &Pagination::pageChanged, m_applicantModel, &ApplicantTableModel::setPage);
    connect(delegate, &RowActionsDelegate::actionPressed, this, [this](int row, const QString &action) {
        const QJsonObject *a = m_applicantModel->recordAt(row);
        if (!a)
            return;
        // The letter has its own guard in openLetter; any other action text opens the dossier.
        if (action == u"Letter")
            openLetter(*a);
        else
            openDossier(*a);
    });
    m_applicantsState = new ListStateStack(u"Loading applicants…"_s, u"No applicants found"_s, QString(), content);
    card->addWidget(m_applicantsState);
    return card;
}

QString AdmissionsScreen::errorMessage() const
{
    return m_error->message();
}

void AdmissionsScreen::setError(const QString &text)
{
    m_error->setMessage(text);
}

void AdmissionsScreen::refreshViewButtons()
{
    // Both counts are of the loaded lists, so a search or status filter does not change the number
    // of applicants shown here.
    m_cyclesButton->setText(u"Admission Cycles (%1)"_s.arg(m_cycles.size()));
    // "&&": a single ampersand would be read as a keyboard mnemonic.
    m_applicantsButton->setText(u"Candidates && Applicants (%1)"_s.arg(m_applications.size()));
    m_applicantsButton->setEnabled(!m_cycleId.isEmpty());
    m_cyclesButton->setChecked(m_view == View::Cycles);
    m_applicantsButton->setChecked(m_view == View::Applicants);
}

void AdmissionsScreen::setView(View view)
{
    // Without a chosen cycle there is nothing to read applicants for; refreshViewButtons disables
    // the button on the same condition. Switching views loads nothing: the page shows what was
    // last read, and viewApplicants is the way in that starts a load.
    if (view == View::Applicants && m_cycleId.isEmpty())
        return;
    m_view = view;
    m_pages->setCurrentIndex(view == View::Cycles ? 0 : 1);
    refreshViewButtons();
}

void AdmissionsScreen::refresh()
{
    if (!m_cycleId.isEmpty())
        loadApplications();
    else
        loadCycles(false);
}

// ---- cycles -------------------------------------------------------------------------------------

QCoro::Task<void> AdmissionsScreen::loadCycles(bool quiet)
{
    if (!m_services.api)
        co_return;
    // The pointer turns null when the screen is destroyed during the wait. It must be tested
    // before any member is touched after co_await, as `this` would then dangle; the other
    // coroutines here do the same.
    QPointer<AdmissionsScreen> self(this);
    // A quiet load, used after writes and on freshness changes, leaves the present rows in view
    // until the answer arrives instead of replacing them with the loading state.
    if (!quiet) {
        m_loadingCycles = true;
        m_cyclesState->setState(ListStateStack::State::Loading);
    }
    const AllPages pages = co_await readAllPages(m_services.api, u"/application"_s, limitOf(100), dataList());
    if (!self)
        co_return;
    m_loadingCycles = false;
    // An incomplete list is still shown, with a message saying so; only an error empties it.
    if (!pages.error) {
        m_cycles = pages.items;
        if (!pages.complete)
            setError(partialListText(pages, u"admission cycles"_s));
    } else {
        m_cycles = {};
        setError(errorText(*pages.error, u"Failed to load admission cycles."_s));
    }
    // The model is filled first because the page bar then takes its current page from it. The 10
    // has to match the page size of the model: 23 cycles make three pages, the last with 3 rows.
    m_cycleModel->setCycles(m_cycles);
    m_cyclePages->setState(m_cycleModel->page(), int(m_cycles.size()), 10);
    m_cyclesState->setStateFor(false, m_cycles.isEmpty());
    refreshViewButtons();
    Q_EMIT cyclesLoaded();
}

QCoro::Task<void> AdmissionsScreen::loadSessions()
{
    if (!m_services.api)
        co_return;
    QPointer<AdmissionsScreen> self(this);
    const ApiResult result = co_await m_services.api->get(u"/session"_s, limitOf(100));
    if (!self)
        co_return;
    // A failed read hands the dialog an empty list and raises no message in the banner.
    m_sessions = result.ok() ? json::member(result.response().data, u"sessions"_s).toArray() : QJsonArray();
    m_newCycle->setSessions(m_sessions);
}

QCoro::Task<void> AdmissionsScreen::createCycle(QJsonObject payload)
{
    // While a save is running a second submit is dropped; otherwise one form could create two
    // cycles.
    if (!m_services.queue || m_newCycle->isBusy())
        co_return;
    QPointer<AdmissionsScreen> self(this);
    // The payload is followed by the record id, which is empty here because the new cycle has none
    // until the service creates it.
    MutationDescriptor d{u"general"_s, u"CREATE"_s, u"POST"_s, u"/application"_s, payload, std::nullopt, std::nullopt};
    m_newCycle->setBusy(true);
    const RunResult result = co_await m_services.queue->run(d);
    if (!self)
        co_return;
    m_newCycle->setBusy(false);
    if (result.ok()) {
        m_newCycle->clearAfterSave();
        m_newCycle->close();
        loadCycles(true);
    } else {
        // The form stays open with what was typed, so it can be corrected and sent again.
        m_newCycle->setError(errorText(result.error(), u"Could not create admission cycle."_s));
    }
    Q_EMIT writeFinished();
}

void AdmissionsScreen::toggleCycle(const QJsonObject &cycle)
{
    // A draft is neither closed nor reopened. For id 42, an "open" cycle sends
    // /application/42/close, and any other status sends /application/42/reopen.
    const QString status = cycle.value(u"status"_s).toString();
    if (status == u"draft")
        return;
    const QString id = idOf(cycle);
    sendCycleStatus(u"/application/%1/%2"_s.arg(id, status == u"open" ? u"close"_s : u"reopen"_s), id);
}

// Both texts are taken by value: the coroutine goes on after the caller has returned, when a
// reference to the caller's temporary path would be dangling.
QCoro::Task<void> AdmissionsScreen::sendCycleStatus(QString path, QString cycleId)
{
    if (!m_services.queue)
        co_return;
    QPointer<AdmissionsScreen> self(this);
    MutationDescriptor d{u"general"_s, u"UPDATE"_s, u"PATCH"_s, path, std::nullopt, cycleId, std::nullopt};
    const RunResult result = co_await m_services.queue->run(d);
    if (!self)
        co_return;
    if (!result.ok())
        setError(errorText(result.error(), u"Could not update cycle status."_s));
    // Reread after a refusal too, since the status in the table may then be out of date.
    loadCycles(true);
    Q_EMIT writeFinished();
}

// ---- applicants ---------------------------------------------------------------------------------

void AdmissionsScreen::viewApplicants(const QString &cycleId)
{
    // The id is set before the two calls below: refreshViewButtons enables the applicants button
    // by it, and loadApplications reads it for its request.
    m_cycleId = cycleId;
    m_view = View::Applicants;
    m_pages->setCurrentIndex(1);
    refreshViewButtons();
    loadApplications();
}

QCoro::Task<void> AdmissionsScreen::loadApplications()
{
    if (!m_services.api || m_cycleId.isEmpty())
        co_return;
    QPointer<AdmissionsScreen> self(this);
    // Each load takes a new ticket, and only the holder of the latest may touch the list. If cycle
    // A is still loading when B is chosen, A's late answer finds its ticket outdated and is
    // dropped, so it neither shows A's applicants under B nor ends B's loading state.
    const auto ticket = m_applicationsGuard.next();
    m_loadingApplications = true;
    m_applicantsState->setState(ListStateStack::State::Loading);
    RequestOptions options;
    // Despite its name, this parameter takes the cycle's id: cycles are read from /application and
    // their applicants from /admission. decide() writes the same query, limit included, into
    // base.readPath, so the two have to be changed together.
    options.params.append({u"applicationId"_s, m_cycleId});
    options.params.append({u"limit"_s, 200});
    const AllPages pages = co_await readAllPages(m_services.api, u"/admission"_s, options, dataList());
    if (!self || !m_applicationsGuard.isLatest(ticket))
        co_return; // another cycle was chosen meanwhile
    // Cleared before refreshApplicants() below, which passes the flag on to the state stack and
    // would otherwise leave it loading.
    m_loadingApplications = false;
    // Emptied before the outcome is looked at, so that after an error or an offline substitute the
    // applicants of the cycle chosen before do not stay in the table.
    m_applications = {};
    if (pages.error) {
        setError(errorText(*pages.error, u"Failed to load applicants."_s));
    } else if (pages.offlineApproximate) {
        // Another cycle's saved applicants are not this cycle's.
        setError(u"The applicants of this cycle have not been opened on this computer yet, so they cannot be "
                 "shown offline."_s);
    } else {
        m_applications = pages.items;
        if (!pages.complete)
            setError(partialListText(pages, u"applicants"_s));
    }
    refreshApplicants();
    refreshViewButtons();
    Q_EMIT applicationsLoaded();
}

void AdmissionsScreen::setStatusFilter(const QString &status)
{
    m_status = status;
    // Sets every button, not just the one clicked, so the bar also agrees with m_status when the
    // filter is set from code.
    for (QPushButton *b : std::as_const(m_filterButtons))
        b->setChecked(b->property("status").toString() == status);
    m_applicantPages->setCurrentPage(1);
    m_applicantModel->setPage(1);
    refreshApplicants();
}

void AdmissionsScreen::refreshApplicants()
{
    // The page bar counts the filtered rows: 23 matches out of 60 give three pages. Passing the
    // loading flag keeps a search typed during a load from showing "No applicants found" too
    // early.
    const QJsonArray shown = admissions::filtered(m_applications, m_search->text(), m_status);
    m_applicantModel->setApplications(shown);
    m_applicantPages->setState(m_applicantModel->page(), int(shown.size()), 10);
    m_applicantsState->setStateFor(m_loadingApplications, shown.isEmpty());
}

void AdmissionsScreen::openDossier(const QJsonObject &application)
{
    m_dossier->show(application);
}

void AdmissionsScreen::openLetter(const QJsonObject &application)
{
    // A letter offers a place: only for an acceptance the service holds.
    if (!admissions::acceptanceHeld(application))
        return;
    // Without a signed-in user this is an empty object, and letterSchoolName goes on to the
    // store's school and then to its fixed name.
    const QJsonObject user = m_services.session && m_services.session->state().user
                                 ? *m_services.session->state().user
                                 : QJsonObject();
    const QJsonValue school = m_services.school ? m_services.school->state().school : QJsonValue();
    m_letter->show(application, admissions::letterSchoolName(user, school));
}

void AdmissionsScreen::approve(const QJsonObject &application)
{
    // Approval asks for no reason, so a fixed note is sent. decisionsOf needs notes to show the
    // decision of an application that comes without its history.
    decide(application, u"approved"_s, u"Application approved after review"_s);
}

void AdmissionsScreen::askDecline(const QJsonObject &application)
{
    m_decline->ask(application);
}

QCoro::Task<void> AdmissionsScreen::decide(QJsonObject application, QString status, QString notes)
{
    // One decision at a time for the whole screen: a second approve or decline is dropped, not
    // queued, until the first is answered. Nothing is awaited between this test and the line that
    // sets m_busy, so no other decision can slip in between.
    if (!m_services.queue || m_busy)
        co_return;
    QPointer<AdmissionsScreen> self(this);
    const QString id = idOf(application);
    MutationDescriptor d{u"general"_s,
                         u"UPDATE"_s,
                         u"PATCH"_s,
                         u"/admission/%1/status"_s.arg(id),
                         QJsonObject{{u"applicationStatus"_s, status}, {u"reviewNotes"_s, notes}},
                         id,
                         std::nullopt};
    QString applicant = application.value(u"childFullName"_s).toString().simplified();
    if (applicant.isEmpty())
        applicant = admissions::personName(application.value(u"child"_s).toObject());
    // Gives the queued entry a readable text, such as "Admission decision · Ada Obi · Accepted".
    // arg() with two texts replaces both markers in one pass, so a "%2" inside a name is left
    // alone.
    d.displaySnapshot =
        snapshotSaying(u"Admission decision · %1 · %2"_s.arg(applicant, admissions::statusLabel(status)));
    // Based on the application as the list showed it; the service reads applications only in lists.
    BasedOn base;
    // Records what the user saw when deciding. For cycle 42 the read path becomes
    // /admission?applicationId=42&limit=200, and recordId names the item within that list. The
    // version is the `updatedAt` of the application passed in, not of a fresh read.
    base.kind = replaycheck::kListItem;
    QUrlQuery query;
    query.addQueryItem(u"applicationId"_s, m_cycleId);
    query.addQueryItem(u"limit"_s, u"200"_s);
    base.readPath = u"/admission?"_s + query.toString(QUrl::FullyEncoded);
    base.recordId = id;
    base.exists = true;
    base.version = application.value(u"updatedAt"_s).toString();
    // theirRows receives base itself, so the fields above are filled in before this call.
    base.rows = replaycheck::theirRows(base, application, d.payload->toObject());
    d.basedOn = base;
    m_busy = true;
    // Only a decline has a dialog waiting for the answer. It is marked busy for the length of the
    // run and released afterwards whatever the result.
    const bool declining = status == u"rejected";
    if (declining) {
        m_decline->setBusy(true);
        m_decline->refreshSubmit();
    }
    const RunResult result = co_await m_services.queue->run(d);
    if (!self)
        co_return;
    // Released before the result is looked at, so a refusal does not block later decisions.
    m_busy = false;
    if (declining) {
        m_decline->setBusy(false);
        m_decline->refreshSubmit();
    }
    if (result.ok()) {
        // Sent or kept on this computer: the open dossier shows the decision at once, with the
        // service's own record when it answered with one.
        if (m_dossier->isOpen() && idOf(m_dossier->application()) == id) {
            // The id test above matters because the user may have closed the dossier, or opened
            // another applicant's, during the wait.
            const RunOutcome &outcome = result.outcome();
            QJsonObject served;
            // A decision kept on this computer has no answer from the service yet, so `served`
            // stays empty and the entry is made locally below.
            if (!outcome.pending && outcome.response)
                served = json::payload(outcome.response->data).toObject();
            if (idOf(served) == id && served.contains(u"decisions"_s)) {
                m_dossier->show(served);
            } else {
                const QJsonObject user = m_services.session && m_services.session->state().user
                                             ? *m_services.session->state().user
                                             : QJsonObject();
                // Built from the signed-in user's name and this computer's clock. outcome.pending
                // becomes the waiting mark, so a queued approval shows at once while its letter is
                // held back until the replay handler set up in build() sees the answer.
                m_dossier->show(admissions::withDecision(
                    m_dossier->application(),
                    {status, notes, admissions::personName(user), QDateTime::currentDateTimeUtc(), outcome.pending}));
            }
        }
        if (declining) {
            // Emptied so that the next decline does not start with this applicant's reason.
            m_decline->reasonField()->clear();
            m_decline->close();
        }
        // The reload is started but not awaited, so writeFinished below can be emitted before the
        // list is up to date; applicationsLoaded marks that moment.
        loadApplications();
    } else {
        const QString message = errorText(result.error(), u"Could not update application status."_s);
        // A refused decline stays open with its reason, so it can be sent again without retyping.
        if (declining)
            m_decline->setError(message);
        else
            setError(message);
    }
    // Emitted after success and refusal alike, but not when the call was dropped at the top or the
    // screen has gone.
    Q_EMIT writeFinished();
}

} // namespace korvex
