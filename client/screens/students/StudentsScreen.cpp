/*
 * Shows a school's students as a filtered, paged table, and starts the enrolments, edits,
 * promotions, graduations, imports and password resets made from it. A load fills m_students with
 * the service's list; showStudents lays the waiting writes over it and hands the result to the
 * model, whose paging signal leads to refreshBody. The dialogs are built together on first use and
 * then fed from whatever has loaded. Finished actions come back as a RunOutcome, set a notice or
 * show sign-in details, and reload the list. The network work runs in coroutines that check
 * whether the screen still exists after each wait that precedes use of a member.
 */
#include "StudentsScreen.h"
#include "data/RoleRules.h"
#include "data/SessionStore.h"
#include "shell/TabStore.h"

#include "data/MutationQueue.h"
#include "kit/ErrorText.h"
#include "kit/QueuedInList.h"

#include <algorithm>

#include "BulkAdmissionDialog.h"
#include "EditStudentDialog.h"
#include "EnrolStudentDialog.h"
#include "GraduationDialog.h"
#include "PromotionDialog.h"
#include "QueuedStudents.h"
#include "StudentFilter.h"
#include "StudentForms.h"
#include "StudentMessages.h"
#include "StudentProfileDialog.h"
#include "StudentRoster.h"
#include "StudentTableModel.h"
#include "StudentTableView.h"
#include "screens/academic-common/StudentFields.h"

#include "data/ApiClient.h"
#include "data/HeapTrim.h"
#include "data/Json.h"
#include "data/OfflineCache.h"
#include "data/Paging.h"
#include "data/SchoolStore.h"
#include "data/SyncService.h"
#include "kit/Card.h"
#include "kit/CredentialsDialog.h"
#include "kit/EmptyState.h"
#include "kit/ErrorBanner.h"
#include "kit/Icons.h"
#include "kit/LoadingState.h"
#include "kit/PageFrame.h"
#include "kit/PageHeader.h"
#include "kit/Pagination.h"
#include "kit/PendingCredentials.h"
#include "kit/SearchField.h"
#include "kit/Workbook.h"
#include "shell/QueuedOutcome.h"
#include "shell/ScreenContext.h"
#include "shell/ScreenFreshness.h"
#include "shell/ScreenRegistry.h"
#include "shell/ShellSync.h"
#include "shell/StartupTrace.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QResizeEvent>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {

// Hands the label back through text, so the caller can change the wording later while the frame
// alone is shown or hidden. Callers that need a button add it to the frame's layout afterwards,
// which puts it to the right of the text.
QFrame *noticeFrame(QWidget *parent, const QString &kind, QLabel **text)
{
    auto *frame = new QFrame(parent);
    frame->setProperty("banner", kind);
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(14, 10, 10, 10);
    *text = new QLabel(frame);
    (*text)->setTextFormat(Qt::PlainText);
    (*text)->setWordWrap(true);
    // The stretch gives the label all the spare width, so a button added later keeps its own size
    // at the right edge.
    row->addWidget(*text, 1);
    return frame;
}

} // namespace

void StudentsScreen::registerIn(ScreenRegistry &registry)
{
    registry.add(kScreenName, {u"students"_s},
                 [](const ScreenContext &context, QWidget *parent) { return new StudentsScreen(context, parent); });
}

// The order matters: refreshCredentialsNotice and open both touch widgets that build creates. open
// runs as far as its first wait inside this constructor, so the loading state is already set when
// the constructor returns.
StudentsScreen::StudentsScreen(Services services, QWidget *parent) : QWidget(parent), m_services(services)
{
    setObjectName(u"studentsScreen"_s);
    // The seven dialogs wait for their first use: built here they made up a third of the time the
    // restored directory took to reach the screen, and were polished with it while hidden.
    build();
    if (PendingCredentials *inbox = PendingCredentials::attach(m_services.queue))
        connect(inbox, &PendingCredentials::changed, this, &StudentsScreen::refreshCredentialsNotice);
    refreshCredentialsNotice();
    if (m_services.queue) {
        connect(m_services.queue, &MutationQueue::replayAnswered, this, [this](const QueuedMutation &entry) {
            if (entry.descriptor.feature == u"students"_s)
                m_replayedSinceLoad = true;
        });
    }
    open();
}

// The delegated constructor has finished before this body runs, so the model and the header's
// buttons exist and the first load is already under way when the role is applied below.
StudentsScreen::StudentsScreen(const ScreenContext &context, QWidget *parent)
    : StudentsScreen(Services{context.api, context.queue, context.school, context.cache,
                              context.sync ? context.sync->service() : nullptr},
                     parent)
{
    if (context.queue)
        connect(context.queue, &MutationQueue::changed, this, [this] {
            // Until a first list has arrived there is nothing to lay the queue over. setStudents
            // calls showStudents itself and reads the queue then, so a change that came earlier is
            // still picked up.
            if (m_studentsShown)
                showStudents();
        });
    ScreenFreshness::watch(this, context, {u"/student"_s, u"/class"_s, u"/session"_s},
                           [this](ScreenFreshness::Reason reason) {
                               (void)reason;
                               // A reload during the first load would raise m_loadSeq and have the
                               // first answer thrown away, only to ask for the same list again.
                               if (!m_loading)
                                   quietReload();
                           });
    // A role the service refuses student changes to reads the directory without the buttons that make
    // them.
    if (context.session && context.session->state().user &&
        !roles::allows(*context.session->state().user, roles::Action::WriteStudents)) {
        for (QPushButton *b : std::as_const(m_writeActions))
            b->setVisible(false);
        m_model->setChangesOffered(false);
        // Kept for the profile dialog, which is normally built after this point: wireDialogs reads
        // it and withdraws the password reset there.
        m_mayWrite = false;
        if (m_profile) // the dialogs are built when first needed
            m_profile->setResetOffered(false);
    }
    // A student chosen in the command palette opens in their profile, whether the directory was open
    // already or is built for it.
    if (context.tabs)
        context.tabs->followOpenRequests(this, u"students"_s, u"student"_s,
                                         [this](const QJsonObject &student) { openProfile(student); });
}

StudentsScreen::~StudentsScreen() = default;

void StudentsScreen::build()
{
    // The model comes first because buildFilters connects the search field and both filter boxes
    // to it, and the table is given it further down.
    m_model = new StudentTableModel(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new PageFrame(this);
    // The scroll bar's width is always kept, so the page does not shift sideways (and a click land
    // on the wrong control) when a longer list makes it appear.
    frame->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    outer->addWidget(frame);

    // Every block is built inside the page's column, where it stays: a block built on its own and
    // then moved in would have the style sheet worked out for each of its widgets once more.
    QWidget *column = frame->column();
    frame->addWidget(buildHeader(column));

    QLabel *cachedText = nullptr;
    m_cachedBanner = noticeFrame(column, u"waiting"_s, &cachedText);
    m_cachedBanner->setObjectName(u"studentsCachedBanner"_s);
    cachedText->setText(u"Showing cached student records. Any new student registrations will automatically sync "
                        "when connected."_s);
    m_cachedBanner->hide();
    frame->addWidget(m_cachedBanner);

    m_partialBanner = noticeFrame(column, u"waiting"_s, &m_partialText);
    m_partialBanner->setObjectName(u"studentsPartialBanner"_s);
    m_partialBanner->hide();
    frame->addWidget(m_partialBanner);

    m_credentialsBox = noticeFrame(column, u"waiting"_s, &m_credentialsText);
    m_credentialsBox->setObjectName(u"studentsCredentialsNotice"_s);
    m_showCredentials = new QPushButton(icon(u"key-round"_s), u"Show sign-in details"_s, m_credentialsBox);
    m_showCredentials->setProperty("secondary", true);
    m_credentialsBox->layout()->addWidget(m_showCredentials);
    connect(m_showCredentials, &QPushButton::clicked, this, &StudentsScreen::showReplayedCredentials);
    m_credentialsBox->hide();
    frame->addWidget(m_credentialsBox);

    m_noticeBox = noticeFrame(column, u"good"_s, &m_noticeText);
    m_noticeBox->setObjectName(u"studentsNotice"_s);
    auto *dismiss = new QToolButton(m_noticeBox);
    dismiss->setIcon(icon(u"x"_s));
    dismiss->setAutoRaise(true);
    dismiss->setToolTip(u"Dismiss"_s);
    connect(dismiss, &QToolButton::clicked, this, &StudentsScreen::dismissNotice);
    m_noticeBox->layout()->addWidget(dismiss);
    m_noticeBox->hide();
    frame->addWidget(m_noticeBox);

    m_error = new ErrorBanner(column);
    frame->addWidget(m_error);

    auto *card = new Card(column);
    card->setObjectName(u"studentsCard"_s);
    card->contentLayout()->setSpacing(14);
    card->addWidget(buildFilters(card));

    m_body = new QStackedWidget(card);
    m_loadingState = new LoadingState(u"Loading student directory…"_s, m_body);
    m_empty = new EmptyState(u"No students match your query. Try resetting filters."_s, {}, u"users"_s, m_body);
    m_table = new StudentTableView(m_body);
    m_table->setStudentModel(m_model);
    m_body->addWidget(m_loadingState);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_table);
    card->addWidget(m_body);

    m_pagination = new Pagination(card);
    m_pagination->setPageSizeChoiceVisible(true);
    card->addWidget(m_pagination);
    frame->addWidget(card);
    frame->addStretch();

    // Ctrl+N enrols, as in the rest of the desktop: the office enrols far more often than it edits.
    auto *enrolKey = new QShortcut(QKeySequence::New, this);
    // With the window as its context, the shortcut works whichever widget of the window has the
    // keyboard, the search field included.
    enrolKey->setContext(Qt::WindowShortcut);
    connect(enrolKey, &QShortcut::activated, this, &StudentsScreen::openEnrol);
    // Texts the development build's status dump reports to end-to-end runs.
    m_noticeText->setProperty("statusDump", u"studentsNotice"_s);
    if (auto *badge = m_header->findChild<QLabel *>(u"pageHeaderBadge"_s))
        badge->setProperty("statusDump", u"studentsTotal"_s);

    // The pagination bar and the filters only change the model. Its pagingChanged signal then
    // brings the bar, the visible page of the stack and the height up to date in refreshBody, so
    // there is one place that decides what is shown.
    connect(m_model, &StudentTableModel::pagingChanged, this, &StudentsScreen::refreshBody);
    connect(m_pagination, &Pagination::pageChanged, m_model, &StudentTableModel::setPage);
    connect(m_pagination, &Pagination::pageSizeChanged, m_model, &StudentTableModel::setPageSize);
    connect(m_table, &StudentTableView::profileRequested, this, &StudentsScreen::openProfile);
    connect(m_table, &StudentTableView::editRequested, this, &StudentsScreen::openEdit);
    connect(m_table, &StudentTableView::resetPasswordRequested, this, &StudentsScreen::resetPassword);
    connect(m_table, &StudentTableView::statusToggleRequested, this, &StudentsScreen::toggleStatus);
    // A sideways scroll bar takes height away from the rows, so the fixed height that refreshBody
    // gave the table has to be worked out again when the bar comes or goes.
    connect(m_table, &StudentTableView::heightNeedChanged, this, &StudentsScreen::refreshBody);
    refreshBody();
}

QWidget *StudentsScreen::buildHeader(QWidget *parent)
{
    m_header = new PageHeader(u"users"_s, u"Student Directory"_s,
                              u"Comprehensive student profiles, admissions, and academic placements"_s, parent);
    m_header->setBadge(u"0 Total"_s);
    // Two rows of actions, so the header keeps to the width of the page beside the sidebar.
    auto *actions = new QWidget(m_header);
    using Kind = PageAction::Kind;
    auto make = [actions](const PageAction &action) { return PageHeader::makeButton(action, actions); };
    QPushButton *exportButton = make({Kind::Secondary, u"download"_s, u"Export XLSX"_s});
    QPushButton *bulk = make({Kind::Secondary, u"upload"_s, u"Bulk Upload"_s});
    QPushButton *promote = make({Kind::Secondary, u"trending-up"_s, u"Promote / Demote"_s});
    QPushButton *graduate = make({Kind::Secondary, u"graduation-cap"_s, u"Graduate"_s});
    QPushButton *enrol = make({Kind::Primary, u"user-plus"_s, u"Enroll New Student"_s});
    QPushButton *refresh = make({Kind::Refresh, {}, {}, u"studentsRefresh"_s, u"Refresh Directory"_s});
    auto *grid = new QGridLayout(actions);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    top->addStretch();
    for (QPushButton *b : {exportButton, bulk, refresh})
        top->addWidget(b);
    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    bottom->addStretch();
    for (QPushButton *b : {promote, graduate, enrol})
        bottom->addWidget(b);
    grid->addLayout(top, 0, 0);
    grid->addLayout(bottom, 1, 0);
    m_header->addAction(actions);
    connect(exportButton, &QPushButton::clicked, this, &StudentsScreen::exportRoster);
    connect(bulk, &QPushButton::clicked, this, &StudentsScreen::openBulkUpload);
    connect(promote, &QPushButton::clicked, this, &StudentsScreen::openPromotion);
    connect(graduate, &QPushButton::clicked, this, &StudentsScreen::openGraduation);
    connect(enrol, &QPushButton::clicked, this, &StudentsScreen::openEnrol);
    // These are the buttons hidden from a role that may not change students. Export and refresh
    // are left out because they only read. A new header button that writes belongs in this list.
    m_writeActions = {bulk, promote, graduate, enrol};
    connect(refresh, &QPushButton::clicked, this, &StudentsScreen::quietReload);
    return m_header;
}

void StudentsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The event arrives after the widget has its new size, so width() is the new width. Below
    // kNarrowWidth the two rows of actions go under the title.
    if (m_header)
        m_header->setActionsBelow(width() < kNarrowWidth);
}

QWidget *StudentsScreen::buildFilters(QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    m_search = makeSearchField(u"studentsSearch"_s, u"Search by student name or reg #..."_s, row);
    m_classFilter = new QComboBox(row);
    m_classFilter->setObjectName(u"studentsClassFilter"_s);
    m_classFilter->setMinimumWidth(170);
    m_genderFilter = new QComboBox(row);
    m_genderFilter->setObjectName(u"studentsGenderFilter"_s);
    m_genderFilter->addItem(u"All Genders"_s, StudentFilter::kAll);
    m_genderFilter->addItem(u"Male"_s, u"male"_s);
    m_genderFilter->addItem(u"Female"_s, u"female"_s);
    m_genderFilter->setMinimumWidth(140);
    layout->addWidget(m_search, 1);
    layout->addWidget(m_classFilter);
    layout->addWidget(m_genderFilter);
    refreshFilters();

    connect(m_search, &QLineEdit::textChanged, m_model, &StudentTableModel::setSearch);
    // The activated signal comes only from a choice the user makes. With currentIndexChanged, the
    // clearing and refilling in refreshFilters would send passing values to the model as well.
    connect(m_classFilter, &QComboBox::activated, this,
            [this] { m_model->setClassFilter(m_classFilter->currentData().toString()); });
    connect(m_genderFilter, &QComboBox::activated, this,
            [this] { m_model->setGenderFilter(m_genderFilter->currentData().toString()); });
    return row;
}

// Builds all seven dialogs in one go, so a single pointer can tell whether they exist. They missed
// whatever was loaded before now; feedDialogs hands that over, and later loads pass their lists on
// directly.
void StudentsScreen::wireDialogs()
{
    m_enrol = new EnrolStudentDialog(this, m_services.queue);
    m_edit = new EditStudentDialog(this, m_services.queue);
    m_profile = new StudentProfileDialog(this);
    m_bulk = new BulkAdmissionDialog(this, m_services.queue);
    m_graduation = new GraduationDialog(this, m_services.queue, &m_prompts);
    m_promotion = new PromotionDialog(this, m_services.queue, &m_prompts);
    m_promotion->periods()->follow(m_services.school);
    m_credentials = new CredentialsDialog(this);
    m_credentials->setLoginLabel(u"Reg. number"_s);
    if (!m_mayWrite)
        m_profile->setResetOffered(false);
    feedDialogs();

    connect(m_enrol, &EnrolStudentDialog::enrolled, this, &StudentsScreen::onEnrolled);
    connect(m_edit, &EditStudentDialog::saved, this, &StudentsScreen::quietReload);
    connect(m_profile, &StudentProfileDialog::resetPasswordRequested, this, &StudentsScreen::resetPassword);
    connect(m_bulk, &BulkAdmissionDialog::imported, this, &StudentsScreen::onImported);
    connect(m_graduation, &GraduationDialog::graduated, this, &StudentsScreen::onGraduated);
    connect(m_promotion, &PromotionDialog::promoted, this, &StudentsScreen::onPromoted);
    // Emptied on closing, so the sign-in details do not stay behind in a dialog that is merely
    // hidden.
    connect(m_credentials, &Modal::closed, this, [this] { m_credentials->setCredentials({}); });
}

// Const because callers only ask for a dialog; building it on the first request is hidden behind
// the cast. m_enrol stands for all seven, since wireDialogs creates them together.
StudentsScreen *StudentsScreen::dialogs() const
{
    auto *self = const_cast<StudentsScreen *>(this);
    if (!m_enrol)
        self->wireDialogs();
    return self;
}

// The flags, not empty lists, tell what has arrived: a school without classes has an empty m_arms
// that is loaded all the same. What is still on its way is left out here and handed over by its
// own load.
void StudentsScreen::feedDialogs()
{
    if (m_armsLoaded) {
        m_enrol->setArms(m_arms);
        m_edit->setArms(m_arms);
        m_bulk->setArms(m_arms);
    }
    if (m_studentsShown) {
        const QString partial = partialText();
        m_graduation->setPartialNote(partial);
        m_promotion->setPartialNote(partial);
    }
    // Either list is reason enough, because setData takes both at once. The one still missing goes
    // in empty and is put right when its load ends and calls setData again.
    if (m_armsLoaded || m_studentsShown) {
        const QJsonArray students = m_students.toArray();
        m_graduation->setData(students, m_arms);
        m_promotion->setData(students, m_arms);
    }
    if (m_sessionsLoaded)
        m_promotion->setSessions(m_sessions);
}

// Matches the visible text or the tooltip, so a button that shows only an icon can be found too.
// Returns null when nothing matches.
QPushButton *StudentsScreen::headerButton(const QString &text) const
{
    for (QPushButton *b : m_header->findChildren<QPushButton *>()) {
        if (b->text() == text || b->toolTip() == text)
            return b;
    }
    return nullptr;
}

// Empty when the list is whole. With 500 rows held and 1200 announced it reads "Showing 500 of
// 1,200 students", followed by the advice to refresh. setStudents never lets m_total fall below
// the number of rows, so equality is the normal case.
QString StudentsScreen::partialText() const
{
    if (m_total <= m_students.size())
        return {};
    const QLocale grouping(QLocale::English, QLocale::Nigeria);
    return u"Showing %1 of %2 students. The rest could not be loaded; refresh to try again."_s.arg(
        grouping.toString(qint64(m_students.size())), grouping.toString(qint64(m_total)));
}

QString StudentsScreen::loadError() const
{
    return m_error->message();
}

QString StudentsScreen::notice() const
{
    // isHidden asks about the box's own state. isVisible would also be false while the screen
    // itself is not on show, and a notice that is still standing would be reported as none.
    return m_noticeBox->isHidden() ? QString() : m_noticeText->text();
}

// Calling a QCoro task starts it at once, so the class and session requests are already out when
// the students are awaited. The later waits only hold back m_loaded until all three have ended. No
// member is touched between them, so one check of self at the end is enough.
QCoro::Task<void> StudentsScreen::open()
{
    QPointer<StudentsScreen> self(this);
    // The three lists load independently; the directory shows as soon as the students are in.
    QCoro::Task<void> classes = loadClasses();
    QCoro::Task<void> sessions = loadSessions();
    co_await loadStudents(true);
    co_await classes;
    co_await sessions;
    if (self)
        m_loaded = true;
}

QCoro::Task<void> StudentsScreen::reload()
{
    co_await loadStudents(false);
}

// The form for signals and for callers that do not wait. Dropping the returned task does not stop
// it: the coroutine runs on by itself, and its result reaches the screen through setStudents.
void StudentsScreen::quietReload()
{
    loadStudents(false);
}

void StudentsScreen::refreshCredentialsNotice()
{
    const PendingCredentials *inbox = PendingCredentials::of(m_services.queue);
    const QString text = inbox ? inbox->noticeText(u"students"_s) : QString();
    m_credentialsText->setText(text);
    m_credentialsBox->setVisible(!text.isEmpty());
}

void StudentsScreen::showReplayedCredentials()
{
    // Offered once: the inbox forgets them as they are shown.
    if (PendingCredentials *inbox = PendingCredentials::of(m_services.queue)) {
        credentialsDialog()->setLoginLabel(u"Reg. number"_s);
        inbox->offer(credentialsDialog(), u"students"_s);
    }
}

// Only the initial load shows the loading state. Later ones leave the rows in place until the
// answer is in, so the table does not flicker at each refresh.
QCoro::Task<void> StudentsScreen::loadStudents(bool initial)
{
    if (!m_services.api)
        co_return;
    QPointer<StudentsScreen> self(this);
    // Each load takes the next number and compares it after the wait. If load 3 starts while load
    // 2 is still reading, load 2 finds 3 in m_loadSeq and leaves without touching the table, even
    // when its answer comes last.
    const int seq = ++m_loadSeq;
    if (initial) {
        m_loading = true;
        refreshBody();
    }
    // The first page goes out exactly as the prefetch sends it, so the offline copy is the same one;
    // the service pages the list, and the directory reads it to its end.
    RequestOptions options;
    options.params.append({u"limit"_s, 500});
    PageShape shape;
    shape.listKey = u"students"_s;
    const AllPages pages = co_await readAllPages(m_services.api, u"/student"_s, options, shape);
    if (!self || seq != m_loadSeq)
        co_return; // a later load owns the table now
    m_replayedSinceLoad = false;
    // There are three ways out: the service's list, the kept copy shown as cached, or an empty
    // list with an error message. The error is shown only when there is no copy to fall back on.
    if (!pages.error) {
        const int total = studentfields::announcedTotal(pages.firstPayload);
        // Only a whole list stands in for the directory offline. A list this computer answered from its
        // own copy is already there: writing it again cost a large school a second copy in memory
        // and megabytes of disk writes at every offline opening.
        if (m_services.cache && pages.complete && !pages.offlineApproximate && !pages.fromOfflineCache)
            m_services.cache->put(kSnapshotKey, pages.items, u"/student"_s);
        // The larger of the two counts is used. If the service announces nothing usable, say 0
        // with 620 rows read, the total is 620 and no partial notice appears; with 1200 announced
        // and 620 read, it does.
        setStudents(pages.items, pages.fromOfflineCache, {}, std::max<int>(total, int(pages.items.size())));
    } else if (const auto snapshot = m_services.cache ? m_services.cache->getExact(kSnapshotKey) : std::nullopt) {
        setStudents(snapshot->data.toArray(), true, {});
    } else {
        // The service's own words come first. A network failure that is neither a timeout nor a
        // redirect is taken as being offline with nothing kept. Other network failures go through
        // errorText, and the rest use the error's message, or a general sentence when that is
        // empty.
        const ApiError &e = *pages.error;
        QString message = e.serviceMessage();
        if (message.isEmpty() && e.isNetworkFailure() && !e.timedOut && !e.redirected)
            // Offline with no copy kept: what is missing, not the transport's words.
            message = u"The student list is not saved on this computer yet, so it cannot be shown offline. Connect "
                      "to the school service once to keep it."_s;
        else if (message.isEmpty())
            message = e.isNetworkFailure() ? errorText(e, u"Failed to load students."_s)
                                           : (e.message.isEmpty() ? u"Failed to load students."_s : e.message);
        setStudents({}, false, message);
    }
    // Sent after a failure as well as a success, but not by a load that a later one has overtaken.
    Q_EMIT studentsLoaded();
}

QCoro::Task<void> StudentsScreen::loadClasses()
{
    if (!m_services.api)
        co_return;
    QPointer<StudentsScreen> self(this);
    RequestOptions options;
    options.params.append({u"limit"_s, 200});
    const ApiResult result = co_await m_services.api->get(u"/class"_s, options);
    if (!self)
        co_return;
    // A failed request leaves an empty list rather than the earlier one, and still counts as
    // loaded. The class filter then offers only "All Classes", and no error is shown, since the
    // directory can be read without the class arms.
    m_arms = result.ok() ? studentfields::flattenClassGroups(result.response().data) : QJsonArray();
    refreshFilters();
    m_armsLoaded = true;
    // Waiting enrolments and edits name their class arm through this list.
    if (m_studentsShown && m_showsQueued)
        showStudents();
    // Asks whether the dialogs exist instead of calling dialogs(), which would build all of them
    // just to hand over a list. If they are built later, feedDialogs gives them the same data.
    if (areDialogsBuilt()) {
        m_enrol->setArms(m_arms);
        m_edit->setArms(m_arms);
        m_bulk->setArms(m_arms);
        const QJsonArray students = m_students.toArray();
        m_graduation->setData(students, m_arms);
        m_promotion->setData(students, m_arms);
    }
}

// The sessions serve the promotion dialog alone, so nothing on the page is redrawn here. A failure
// gives the dialog an empty list.
QCoro::Task<void> StudentsScreen::loadSessions()
{
    if (!m_services.api)
        co_return;
    QPointer<StudentsScreen> self(this);
    RequestOptions options;
    options.params.append({u"limit"_s, 100});
    const ApiResult result = co_await m_services.api->get(u"/session"_s, options);
    if (!self)
        co_return;
    m_sessions = result.ok() ? studentfields::listMember(result.response().data, u"sessions"_s) : QJsonArray();
    m_sessionsLoaded = true;
    if (areDialogsBuilt())
        m_promotion->setSessions(m_sessions);
}

// Every outcome of a load ends here. The list and the total are set first because showStudents,
// for the badge, and partialText both read them; m_loading is cleared before refreshBody chooses
// which page of the stack to show.
void StudentsScreen::setStudents(const QJsonArray &students, bool cached, const QString &error, int total)
{
    m_students = JsonRows(students);
    m_cached = cached;
    m_loading = false;
    m_total = std::max<int>(total, int(students.size()));
    showStudents();
    m_cachedBanner->setVisible(cached);
    // A list that stopped short says so, here and in the dialogs that count students of an arm.
    const QString partial = partialText();
    m_partialText->setText(partial);
    m_partialBanner->setVisible(!partial.isEmpty());
    // Benchmarks of development builds time the opening of the directory to its first painted rows.
    if (!m_studentsShown && !students.isEmpty())
        startuptrace::markAfterPaint(m_table->viewport(), "directory-shown");
    // Set after the check above, so the timing mark can be placed only by the first load. It is
    // set for a failed load too: from here on queue changes redraw the table, and dialogs built
    // later are given the list.
    m_studentsShown = true;
    if (areDialogsBuilt()) {
        m_graduation->setPartialNote(partial);
        m_promotion->setPartialNote(partial);
    }
    m_error->setMessage(error);
    if (areDialogsBuilt()) {
        m_graduation->setData(students, m_arms);
        m_promotion->setData(students, m_arms);
    }
    // Called directly because clearing m_loading also changes what is shown, whether or not the
    // model reported a paging change.
    refreshBody();
}

// The directory with the writes kept on this computer laid over it: enrolments, edits and status
// switches show where they belong, marked, until the service has them. The dialogs keep the
// service's list.
void StudentsScreen::showStudents()
{
    const QList<QueuedMutation> queue = m_services.queue ? m_services.queue->mutations() : QList<QueuedMutation>();
    // One waiting write that concerns students is enough to need the overlay. Writes of other
    // features in the same queue do not count.
    const bool waiting = std::any_of(queue.cbegin(), queue.cend(), &queuedstudents::concerns);
    // The count is the service's; enrolments still to be sent say so beside it.
    m_header->setBadge(queuedstudents::totalText(m_total, queuedstudents::waitingToBeAdded(queue)));
    if (!waiting && !m_showsQueued) {
        m_model->setStudents(m_students);
        compactLoaded();
        return;
    }
    // Remembered so that loadClasses knows whether to redo the overlay once the class arms can be
    // named, and so that the next call can tell when the last waiting write has gone.
    m_showsQueued = waiting;
    // The overlay is made from an array taken out of m_students, which itself stays as the service
    // sent it. That is why the dialogs, fed from m_students, do not see writes still waiting.
    m_model->setStudents(waiting ? JsonRows(queuedstudents::overlay(m_students.toArray(), queue, m_arms))
                                 : m_students);
    compactLoaded();
}

// The loaded rows are compacted in slices on a timer with interval 0, which fires whenever the
// event loop has dealt with what was pending. Keystrokes and painting therefore get their turn
// between two slices.
void StudentsScreen::compactLoaded()
{
    // A slice costs a few milliseconds, so keys typed meanwhile are not held up.
    constexpr qsizetype kSlice = 500;
    if (!m_compaction) {
        m_compaction = new QTimer(this);
        m_compaction->setInterval(0);
        connect(m_compaction, &QTimer::timeout, this, [this] {
            // Asked for again on each tick, because a filter change or a reload may have given the
            // model another list since the last one.
            JsonRows shown = m_model->studentIndex().rows();
            // The && keeps a tick to one list while there is work left in the first: the rows
            // shown get their slice only once m_students reports that it is done.
            const bool done = m_students.compactSome(kSlice) && shown.compactSome(kSlice);
            if (!done)
                return;
            m_compaction->stop();
            // The parsed lists are gone now: their memory goes back to the system.
            heaptrim::soon();
        });
    }
    // A timer already running needs no restart. It reads both lists afresh on every tick, so it
    // carries on with the new ones.
    if (!m_compaction->isActive())
        m_compaction->start();
}

void StudentsScreen::refreshFilters()
{
    // The choice is remembered by the arm's id, not by its position, since a reloaded list may be
    // longer, shorter or in another order.
    const QString kept = m_classFilter->currentData().toString();
    m_classFilter->clear();
    m_classFilter->addItem(u"All Classes"_s, StudentFilter::kAll);
    for (const QJsonValue &v : m_arms) {
        const QJsonObject arm = v.toObject();
        m_classFilter->addItem(studentfields::armLabel(arm), studentfields::text(arm, u"_id"_s));
    }
    const int at = m_classFilter->findData(kept);
    // findData gives -1 when the chosen arm is no longer in the list; the box then goes back to
    // its first entry, "All Classes".
    m_classFilter->setCurrentIndex(at < 0 ? 0 : at);
}

void StudentsScreen::refreshBody()
{
    // A keystroke that leaves the count and the page as they were leaves the page buttons alone.
    const int filtered = int(m_model->filteredCount());
    if (m_pagination->currentPage() != m_model->page() || m_pagination->totalItems() != filtered ||
        m_pagination->pageSize() != m_model->pageSize())
        m_pagination->setState(m_model->page(), filtered, m_model->pageSize());
    m_pagination->setVisible(!m_loading);
    // The height is left as it was while loading; it is set once it is known whether there are
    // rows.
    if (m_loading) {
        m_body->setCurrentWidget(m_loadingState);
        return;
    }
    const int rows = m_model->rowCount();
    if (rows == 0) {
        m_body->setCurrentWidget(m_empty);
        m_body->setFixedHeight(m_empty->sizeHint().height() + 40);
        return;
    }
    m_body->setCurrentWidget(m_table);
    // The page grows with its rows; the page frame scrolls, the table never does.
    const int height = m_table->heightFor(rows);
    m_table->setFixedHeight(height);
    // A stacked widget asks for room for its largest page, so without a fixed height a short list
    // could leave a gap above the pagination bar. Table and stack get the same height and must
    // change together.
    m_body->setFixedHeight(height);
}

void StudentsScreen::setNotice(const QString &text)
{
    m_noticeText->setText(text);
    m_noticeBox->setVisible(!text.isEmpty());
}

void StudentsScreen::dismissNotice()
{
    setNotice({});
}

// An answer without credentials opens nothing, so callers can pass on whatever extractCredentials
// found without checking it first.
void StudentsScreen::showCredentials(const QList<SignInCredential> &credentials)
{
    if (credentials.isEmpty())
        return;
    credentialsDialog()->setCredentials(credentials);
    credentialsDialog()->open();
}

// Run before a dialog is opened, so these six are never stacked on one another. The credentials
// dialog is left out on purpose of this list's use: it closes only by itself, so sign-in details
// are not taken away before they are read. Dialogs not built yet are not built just to be closed.
void StudentsScreen::closeDialogs()
{
    if (!areDialogsBuilt())
        return;
    for (Modal *m : std::initializer_list<Modal *>{m_enrol, m_edit, m_profile, m_bulk, m_graduation, m_promotion})
        m->close();
}

void StudentsScreen::openEnrol()
{
    closeDialogs();
    enrolDialog()->open();
}

// A student whose enrolment is still queued is not known to the service, so an edit, status switch
// or password reset would have nothing to act on. Returns true after saying so in the notice, and
// the caller then stops. openProfile does not ask, because it only shows the row's data.
bool StudentsScreen::refusedAsWaiting(const QJsonObject &student)
{
    if (!queuedinlist::isQueuedCreate(student))
        return false;
    setNotice(queuedstudents::kWaitingToBeAdded);
    return true;
}

void StudentsScreen::openEdit(const QJsonObject &student)
{
    if (refusedAsWaiting(student))
        return;
    closeDialogs();
    editDialog()->edit(student);
    editDialog()->open();
}

void StudentsScreen::openProfile(const QJsonObject &student)
{
    if (student.isEmpty())
        return;
    closeDialogs();
    profileDialog()->setStudent(student);
    profileDialog()->open();
}

void StudentsScreen::openBulkUpload()
{
    closeDialogs();
    bulkDialog()->open();
}

void StudentsScreen::openPromotion()
{
    closeDialogs();
    // Chosen again at every opening, since the dialog is kept and may still hold the session
    // picked last time.
    promotionDialog()->chooseCurrentSession();
    promotionDialog()->open();
}

void StudentsScreen::openGraduation()
{
    closeDialogs();
    graduationDialog()->open();
}

// Exports the model's filtered students, so the search, class and gender in force decide what goes
// into the workbook. Only a failed save is reported; any other outcome, such as a cancelled one,
// passes without a message.
void StudentsScreen::exportRoster()
{
    const fileDialogs::SaveOutcome outcome = exportWorkbook(studentroster::rows(m_model->filteredStudents()),
                                                            studentroster::kSheetName, studentroster::kFileName, this);
    if (outcome.status == fileDialogs::SaveOutcome::Status::Failed)
        m_prompts.alert(this, outcome.error);
}

// Shows queuedText at once, then leaves the entry with this localId to followNotice. The helper
// gets a way to read the notice as well as to set it, so it can tell whether queuedText is still
// the one standing.
void StudentsScreen::followQueued(const RunOutcome &outcome, const QString &queuedText, const QString &sentText)
{
    setNotice(queuedText);
    queuedoutcome::followNotice(
        this, m_services.queue, outcome.localId, [this] { return notice(); },
        [this](const QString &text) { setNotice(text); }, queuedText, sentText);
}

void StudentsScreen::onEnrolled(const RunOutcome &outcome, const QString &fallbackName,
                                const QString &registrationNumber)
{
    // The dashboard's counts rise at once, also for an enrolment still waiting on this computer.
    if (m_services.school)
        m_services.school->incrementStudentCount(true);
    if (outcome.pending) {
        followQueued(outcome,
                     u"Saved on this computer. The student is enrolled, and login details sent, when you are back "
                     "online."_s,
                     u"The student was enrolled."_s);
    } else if (outcome.response) {
        showCredentials(extractCredentials(outcome.response->data, {fallbackName, registrationNumber}));
    }
    // Reached in every case: sent, waiting, or neither. The reload brings in the service's own
    // record of the student in place of what the dialog knew.
    quietReload();
}

void StudentsScreen::onImported(const RunOutcome &outcome, int rowsSent)
{
    if (outcome.pending) {
        followQueued(outcome, u"Import saved on this computer. It will run when you are back online."_s,
                     u"The student import has run."_s);
    } else if (outcome.response) {
        const QJsonValue body = outcome.response->data;
        const QJsonValue created = json::member(body, u"createdCount"_s);
        // The service's count wins over the number sent. With 40 rows sent and a createdCount of
        // 38 the notice says 38 students were admitted; without that member it says 40.
        const QString count = json::present(created) ? json::toText(created) : QString::number(rowsSent);
        setNotice(u"%1 students admitted."_s.arg(count));
        showCredentials(extractCredentials(body));
    }
    quietReload();
}

void StudentsScreen::onGraduated(const RunOutcome &outcome, int count)
{
    if (outcome.pending)
        followQueued(outcome, u"Graduation saved on this computer; it will sync when online."_s,
                     u"%1 student(s) graduated."_s.arg(count));
    else
        setNotice(u"%1 student(s) graduated."_s.arg(count));
    quietReload();
}

void StudentsScreen::onPromoted(const RunOutcome &outcome, int sent, const QString &target)
{
    if (outcome.pending) {
        followQueued(outcome, u"Promotion saved on this computer; it will run when you are back online."_s,
                     u"The promotion has run."_s);
    } else if (outcome.response) {
        setNotice(studentmessages::promotionResult(outcome.response->data, sent, target));
    }
    quietReload();
}

void StudentsScreen::toggleStatus(const QJsonObject &student)
{
    const QString id = studentfields::text(student, u"_id"_s);
    // The in-flight set holds ids, so a second click on the same student is ignored while other
    // students can still be switched. The waiting check stands last because it also sets a notice,
    // which a click ignored for another reason should not do.
    if (id.isEmpty() || m_statusInFlight.contains(id) || refusedAsWaiting(student))
        return;
    sendStatus(student);
}

// Takes the student by value: a coroutine keeps its parameters across a wait, while a reference
// could point at an object that is gone by then.
QCoro::Task<void> StudentsScreen::sendStatus(QJsonObject student)
{
    if (!m_services.queue || !m_services.api)
        co_return;
    QPointer<StudentsScreen> self(this);
    const QString id = studentfields::text(student, u"_id"_s);
    const QString status = studentforms::toggledStatus(studentfields::text(student, u"status"_s));
    // Runs before the first wait, so the id is in the set by the time toggleStatus returns and a
    // quick second click already finds it.
    m_statusInFlight.insert(id);
    MutationDescriptor d;
    d.feature = u"students"_s;
    d.operation = u"UPDATE"_s;
    d.method = u"PATCH"_s;
    // The descriptor must be enough to repeat the write later without this screen, so the status
    // stands in the path itself, as in /student/deactivate/ID?status=active.
    d.path = u"/student/deactivate/"_s + id + u"?status="_s + status;
    d.entityId = id;
    // The words a person sees for this entry: what is being done, then the name. trimmed drops the
    // space left over when the first name or the surname is missing.
    d.displaySnapshot = snapshotSaying(
        (status == u"active"_s ? u"Switch on student · "_s : u"Switch off student · "_s) +
        (studentfields::text(student, u"firstName"_s) + u' ' + studentfields::text(student, u"surname"_s)).trimmed());
    QPointer<ApiClient> api = m_services.api;
    // The live request carries the status as a query and an empty body; the replay sends the path as stored.
    MutationQueue::Send send = [api, id, status](HeaderPairs headers) -> QCoro::Task<ApiResult> {
        RequestOptions options;
        options.params.append({u"status"_s, status});
        options.headers = std::move(headers);
        return api->patch(u"/student/deactivate/"_s + id, QJsonValue(QJsonObject()), std::move(options));
    };
    const RunResult result = co_await m_services.queue->run(d, std::move(send));
    if (!self)
        co_return;
    // Taken out after success and failure alike, or the student could not be switched again while
    // this screen lives.
    m_statusInFlight.remove(id);
    if (!result.ok())
        m_prompts.alert(this, studentmessages::serviceOr(result.error(), u"Could not update student status."_s));
    else
        quietReload();
    Q_EMIT actionFinished();
}

void StudentsScreen::resetPassword(const QJsonObject &student)
{
    // One flag serves all students, unlike the set used for status switches: only one reset can be
    // on its way at a time.
    if (m_resetInFlight || refusedAsWaiting(student))
        return;
    // A new password must come from the service itself, so this write is never queued.
    if (m_services.school && m_services.school->isOfflineMode()) {
        m_prompts.alert(this, u"Resetting a password needs an internet connection."_s);
        return;
    }
    if (!m_prompts.confirm(this, u"Reset the portal password for %1?"_s.arg(studentfields::shortName(student))))
        return;
    sendPasswordReset(student);
}

QCoro::Task<void> StudentsScreen::sendPasswordReset(QJsonObject student)
{
    if (!m_services.api)
        co_return;
    QPointer<StudentsScreen> self(this);
    // Set only after the check for the service above; leaving there with the flag set would block
    // every later reset.
    m_resetInFlight = true;
    ApiRequest request;
    request.method = u"POST"_s;
    request.url = u"/student/"_s + studentfields::text(student, u"_id"_s) + u"/reset-password"_s;
    const ApiResult result = co_await m_services.api->request(request);
    if (!self)
        co_return;
    m_resetInFlight = false;
    if (!result.ok()) {
        // The connection can fail even though the offline check in resetPassword passed, so a
        // network failure gets the same words as that check.
        m_prompts.alert(this, result.error().isNetworkFailure()
                                  ? u"Resetting a password needs an internet connection."_s
                                  : studentmessages::serviceOr(result.error(), u"Could not reset the password."_s));
        Q_EMIT actionFinished();
        co_return;
    }
    const QJsonValue body = result.response().data;
    const QList<SignInCredential> credentials = extractCredentials(
        body, {studentfields::shortName(student), studentfields::text(student, u"registrationNumber"_s)});
    // Sign-in details in the answer open the credentials dialog. Without any, the service's
    // message becomes the notice, and if that is missing or empty too, the notice is "Password
    // reset."
    if (!credentials.isEmpty()) {
        showCredentials(credentials);
    } else {
        const QJsonValue message = json::member(body, u"message"_s);
        setNotice(json::truthy(message) ? json::toText(message) : u"Password reset."_s);
    }
    Q_EMIT actionFinished();
}

} // namespace korvex
