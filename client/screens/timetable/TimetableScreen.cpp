/*
 * Shows the timetable of one section, class arm, session and term, and lets a permitted user edit,
 * save and print it. A new choice of any of the four leads to loadTimetable, which fetches the
 * list and hands it to setPeriods for the grid and the buttons. m_periods is the working list,
 * m_dirty marks edits not yet saved, and m_periodsKey names the timetable the list belongs to,
 * which can differ from the chosen ids while a load runs. Requests are coroutines, so code that
 * uses the screen after a wait first checks that it still exists.
 */
#include "TimetableScreen.h"

#include "shell/ScreenAccess.h"

#include "AddPeriodDialog.h"
#include "TimetableGrid.h"
#include "TimetablePrint.h"
#include "TimetableRecords.h"
#include "screens/academic-common/StudentFields.h"

#include "data/ApiClient.h"
#include "data/DataLayer.h"
#include "data/Json.h"
#include "data/LocalStorage.h"
#include "data/MutationQueue.h"
#include "data/SchoolStore.h"
#include "data/SessionStore.h"
#include "kit/Card.h"
#include "kit/ErrorBanner.h"
#include "kit/ErrorText.h"
#include "kit/FlowLayout.h"
#include "kit/Icons.h"
#include "kit/ListQuery.h"
#include "kit/LoadingState.h"
#include "kit/NoticeBanner.h"
#include "kit/PageFrame.h"
#include "kit/PageHeader.h"
#include "kit/PrintHost.h"
#include "kit/SchoolName.h"
#include "shell/KeptDrafts.h"
#include "shell/ScreenContext.h"
#include "shell/ScreenFreshness.h"
#include "shell/ScreenRegistry.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QJsonDocument>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kSavedMs = 3000;
const QString kSaveText = u"Save Timetable"_s;

QString idOf(const QJsonValue &v)
{
    return json::toText(json::member(v, u"_id"_s));
}

// Periods added or removed and not saved when the screen went away or another class, session or
// term was chosen, kept on local storage (for this run only without one) so that coming back to the
// same timetable offers them again, after a restart too.
keptdrafts::Shelf shelf(LocalStorage *storage)
{
    return keptdrafts::Shelf(storage, keptdrafts::kTimetablePrefix, u"periods"_s);
}

// An id that is not in the list gives empty text, and keepEdits then leaves that part out of its
// title.
QString labelOf(const QJsonArray &items, const QString &id, const std::function<QString(const QJsonObject &)> &label)
{
    for (const QJsonValue &v : items)
        if (idOf(v) == id)
            return label(v.toObject());
    return {};
}

QWidget *labelled(const QString &text, QWidget *field)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto *label = new QLabel(text);
    label->setProperty("fieldLabel", true);
    label->setBuddy(field);
    row->addWidget(label);
    row->addWidget(field, 1);
    return box;
}

void fill(QComboBox *combo, const QJsonArray &items, const std::function<QString(const QJsonObject &)> &label,
          const QString &chosen)
{
    // Without the block, the first item added to an emptied combo would become current and be
    // reported as a choice, starting a load for an id nobody picked.
    const QSignalBlocker block(combo);
    combo->clear();
    for (const QJsonValue &v : items)
        combo->addItem(label(v.toObject()), idOf(v));
    // findData gives -1 for an id that is not in the list, so the combo then shows no selection
    // rather than the first entry.
    combo->setCurrentIndex(combo->findData(chosen));
}

QString sessionLabel(const QJsonObject &s)
{
    return s.value(u"session"_s).toString();
}

// Term "2nd" of session "2025/2026" reads "Second Term · 2025/2026". The session may come as an
// object or as plain text, and without one the term stands alone.
QString termChoiceLabel(const QJsonObject &t)
{
    const QJsonValue session = t.value(u"session"_s);
    const QString sessionName = session.isObject() ? session.toObject().value(u"session"_s).toString() : session.toString();
    const QString term = timetable::termLabel(t.value(u"term"_s).toString());
    return sessionName.isEmpty() ? term : term + u" · "_s + sessionName;
}

} // namespace

void TimetableScreen::registerIn(ScreenRegistry &registry)
{
    registry.add(kScreenName, {u"timetable"_s},
                 [](const ScreenContext &context, QWidget *parent) { return new TimetableScreen(context, parent); });
}

TimetableScreen::TimetableScreen(Services services, QWidget *parent) : QWidget(parent), m_services(services)
{
    setObjectName(u"timetableScreen"_s);
    // The widgets must exist before open runs, because it fills the combos and the grid with the
    // answers to its requests.
    build();
    open();
}

TimetableScreen::TimetableScreen(const ScreenContext &context, QWidget *parent)
    : TimetableScreen(Services{context.api, context.queue, context.school, context.session,
                               context.data ? context.data->localStorage() : nullptr},
                      parent)
{
    // The other constructor has already built the screen and begun the first load. The callback
    // treats the reasons alike: it loads the timetable again, but not the sessions, terms,
    // sections or arms.
    ScreenFreshness::watch(this, context, {u"/timetable"_s, u"/subject"_s, u"/class"_s, u"/session"_s, u"/term"_s},
                           [this](ScreenFreshness::Reason reason) {
                               (void)reason;
                               reload();
                           });
}

TimetableScreen::~TimetableScreen()
{
    // The edits are filed under the timetable they were made on, which m_periodsKey names. An
    // empty key means that no load has finished, so there is nothing to file them under.
    if (m_dirty && !m_periodsKey.isEmpty())
        keepEdits(m_periodsKey, m_periods);
}

// The key is split by the order draftKey gives it, so part 2 is the term and part 3 the arm.
// Labels are looked up by these ids and not read from the combos, which can already show the next
// choice when loadTimetable calls this.
void TimetableScreen::keepEdits(const QString &key, const QJsonArray &periods)
{
    // The words name the timetable as the user chose it: class arm, then term and session.
    const QStringList parts = key.split(u'|');
    QStringList words{u"Timetable"_s};
    const QString arm = labelOf(m_allArms, parts.value(3), studentfields::armLabel);
    if (!arm.isEmpty())
        words.append(arm);
    const QString term = labelOf(m_terms, parts.value(2), termChoiceLabel);
    if (!term.isEmpty())
        words.append(term);
    words.append(keptdrafts::count(periods.size(), u"period"_s, u"periods"_s) + u", changes not saved"_s);
    shelf(m_services.storage).keep(key, words.join(u" · "_s), u"timetable"_s, {}, periods);
}

// Nothing kept and a kept empty list are different answers: nullopt lets the loaded periods stand,
// while an empty array replaces them, as when the user had removed the last period.
std::optional<QJsonArray> TimetableScreen::takeEdits(const QString &key)
{
    const std::optional<QJsonValue> kept = shelf(m_services.storage).take(key);
    if (!kept)
        return std::nullopt;
    return kept->toArray();
}

void TimetableScreen::dropEdits(const QString &key)
{
    shelf(m_services.storage).drop(key);
}

void TimetableScreen::build()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new PageFrame(this);
    outer->addWidget(frame);

    auto *header = new PageHeader(u"calendar-days"_s, u"Class Timetable & Daily Schedule"_s,
                                  u"Weekly class routines and period breakdown"_s);
    using Kind = PageAction::Kind;
    m_refreshButton = header->addAction({Kind::Refresh, {}, {}, {}, u"Refresh timetable"_s});
    m_printButton = header->addAction({Kind::Secondary, u"printer"_s, u"Print Schedule"_s});
    m_addButton = header->addAction({Kind::Secondary, u"plus"_s, u"Add Period Slot"_s});
    m_saveButton = header->addAction({Kind::Primary, u"check"_s, kSaveText, u"timetableSave"_s});
    connect(m_refreshButton, &QPushButton::clicked, this, &TimetableScreen::reload);
    connect(m_printButton, &QPushButton::clicked, this, &TimetableScreen::print);
    connect(m_addButton, &QPushButton::clicked, this, &TimetableScreen::openAddPeriod);
    connect(m_saveButton, &QPushButton::clicked, this, &TimetableScreen::save);
    // A role that reads timetables but may not save them sees the week without the ways to change it.
    m_mayManage = screenaccess::mayDo(m_services.session, roles::Action::ManageTimetable);
    if (!m_mayManage) {
        m_addButton->hide();
        m_saveButton->hide();
    }
    frame->addWidget(header);

    m_error = new ErrorBanner;
    frame->addWidget(m_error);
    m_notice = new NoticeBanner(u"waiting"_s);
    frame->addWidget(m_notice);
    frame->addWidget(buildChoices());

    m_body = new QStackedWidget;
    m_loadingState = new LoadingState(u"Loading timetable…"_s);
    m_grid = new TimetableGrid;
    // Has to come before the first setPeriods, because the grid reads the flag while it builds its
    // rows.
    m_grid->setReadOnly(!m_mayManage);
    connect(m_grid, &TimetableGrid::removeRequested, this, &TimetableScreen::removePeriod);
    // The first page added becomes the current one, so the grid shows until loadTimetable switches
    // to the loading page.
    m_body->addWidget(m_grid);
    m_body->addWidget(m_loadingState);
    frame->addWidget(m_body);
    frame->addStretch();

    m_addDialog = new AddPeriodDialog(this);
    // A new period goes to the end of the list. The grid sorts each day by start time for itself,
    // so the place in the list does not affect what is shown.
    connect(m_addDialog, &AddPeriodDialog::periodAdded, this, [this](const QJsonObject &period) {
        QJsonArray next = m_periods;
        next.append(period);
        setPeriods(next, true);
    });
    // While this timer runs, refreshButtons shows the text for a finished save. Its timeout calls
    // refreshButtons once more, which puts the usual text back.
    m_savedTimer = new QTimer(this);
    m_savedTimer->setSingleShot(true);
    m_savedTimer->setInterval(kSavedMs);
    connect(m_savedTimer, &QTimer::timeout, this, &TimetableScreen::refreshButtons);
    // Draws the day cards with their "No periods" text, so the page is not blank before the first
    // load.
    m_grid->setPeriods({});
    refreshButtons();
}

QWidget *TimetableScreen::buildChoices()
{
    auto *card = new Card;
    // Each choice as wide as its longest entry; those that do not fit beside the others go on a
    // further line rather than cutting "Second Term · 2025/2026" in a small window.
    auto *row = new FlowLayout(nullptr, 14);
    row->setRowsFromLeft(true);
    card->contentLayout()->addLayout(row);
    m_sectionChoice = new QComboBox;
    m_armChoice = new QComboBox;
    m_sessionChoice = new QComboBox;
    m_termChoice = new QComboBox;
    for (QComboBox *choice : {m_sectionChoice, m_armChoice, m_sessionChoice, m_termChoice})
        choice->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_sectionChoice->setObjectName(u"timetableSection"_s);
    m_armChoice->setObjectName(u"timetableArm"_s);
    m_sessionChoice->setObjectName(u"timetableSession"_s);
    m_termChoice->setObjectName(u"timetableTerm"_s);
    row->addWidget(labelled(u"Section:"_s, m_sectionChoice));
    row->addWidget(labelled(u"Class Arm:"_s, m_armChoice));
    row->addWidget(labelled(u"Session:"_s, m_sessionChoice));
    row->addWidget(labelled(u"Term:"_s, m_termChoice));
    // Only the user's own choices count as actions: refills are made with the signals blocked.
    connect(m_sectionChoice, &QComboBox::currentIndexChanged, this,
            [this](int i) { chooseSection(m_sectionChoice->itemData(i).toString()); });
    connect(m_armChoice, &QComboBox::currentIndexChanged, this,
            [this](int i) { chooseArm(m_armChoice->itemData(i).toString()); });
    connect(m_sessionChoice, &QComboBox::currentIndexChanged, this,
            [this](int i) { chooseSession(m_sessionChoice->itemData(i).toString()); });
    connect(m_termChoice, &QComboBox::currentIndexChanged, this,
            [this](int i) { chooseTerm(m_termChoice->itemData(i).toString()); });
    return card;
}

QString TimetableScreen::errorMessage() const
{
    return m_error->message();
}

QString TimetableScreen::notice() const
{
    return m_notice->notice();
}

void TimetableScreen::setError(const QString &text)
{
    m_error->setMessage(text);
}

void TimetableScreen::setNotice(const QString &text)
{
    m_notice->setNotice(text);
}

// Edits set aside for other timetables are kept on this computer and offered again when their class
// and term are opened: leaving this screen loses nothing of them (quitting and signing out list them).
bool TimetableScreen::hasUnsavedWork() const
{
    return m_dirty && !m_periodsKey.isEmpty();
}

// Accepts a key of draftKey's five parts whose first part is the current user, so a draft of
// another user is refused. Until start-up is done the key is just noted, and open picks it up;
// after that the draft is opened at once. True means that the key was accepted, not that the
// timetable has been loaded.
bool TimetableScreen::openKeptDraft(const QString &key)
{
    const QStringList parts = key.split(u'|');
    const QString user = keptdrafts::ownerOf(m_services.session);
    if (user.isEmpty() || parts.size() != 5 || parts.first() != user)
        return false;
    m_pendingDraft = key;
    if (m_ready)
        openPendingDraft();
    return true;
}

void TimetableScreen::openPendingDraft()
{
    // The member is emptied as it is read, so a draft is opened once. With the four ids taken from
    // the key, draftKey gives the same key again for this user, and that is how loadTimetable
    // finds the kept periods.
    const QStringList parts = std::exchange(m_pendingDraft, {}).split(u'|');
    m_sessionId = parts.value(1);
    m_termId = parts.value(2);
    m_armId = parts.value(3);
    m_sectionId = parts.value(4);
    refillCombos();
    if (!m_ready)
        return; // start-up goes on to load it
    refreshButtons();
    loadSubjects();
    loadTimetable();
}

QString TimetableScreen::unsavedWorkSummary() const
{
    QString out;
    if (m_dirty && !m_periodsKey.isEmpty()) {
        const QString arm = m_armChoice->currentText();
        out = arm.isEmpty()
                  ? u"The periods added to or removed from this timetable have not been saved."_s
                  : u"The periods added to or removed from the timetable of %1 have not been saved."_s.arg(arm);
    }
    return out;
}

void TimetableScreen::discardUnsavedWork()
{
    dropEdits(m_periodsKey);
    // With the mark cleared, the destructor does not put the discarded edits back on the shelf.
    m_dirty = false;
}

// Joins the chosen ids as user|session|term|arm|section. keepEdits, openKeptDraft and
// openPendingDraft rely on these places and on the count of five, and drafts kept by an earlier
// run have the same form, so the order cannot be changed here alone.
QString TimetableScreen::draftKey() const
{
    const QString user = keptdrafts::ownerOf(m_services.session);
    return QStringList{user, m_sessionId, m_termId, m_armId, m_sectionId}.join(u'|');
}

// ---- start-up and choices -----------------------------------------------------------------------

QCoro::Task<void> TimetableScreen::open()
{
    if (!m_services.api)
        co_return;
    // The screen can be closed while a request is under way; the pointer is then null and no
    // member may be touched.
    QPointer<TimetableScreen> self(this);
    // All three requests are made before the first wait, so none has to wait for the answer to
    // another.
    auto sessions = m_services.api->get(u"/session"_s, limitOf(100));
    auto terms = m_services.api->get(u"/term"_s, limitOf(100));
    auto sections = m_services.api->get(u"/section"_s, limitOf(100));
    const ApiResult sessionsResult = co_await std::move(sessions);
    const ApiResult termsResult = co_await std::move(terms);
    const ApiResult sectionsResult = co_await std::move(sections);
    if (!self)
        co_return;
    // A failed request leaves an empty list and start-up goes on. The ids chosen from empty lists
    // are empty too, and loadTimetable then returns without asking for anything.
    m_sessions = sessionsResult.ok() ? json::member(sessionsResult.response().data, u"sessions"_s).toArray() : QJsonArray();
    m_terms = termsResult.ok() ? json::member(termsResult.response().data, u"terms"_s).toArray() : QJsonArray();
    m_sections = sectionsResult.ok() ? json::member(sectionsResult.response().data, u"sections"_s).toArray() : QJsonArray();
    const ApiResult arms = co_await m_services.api->get(u"/class"_s, limitOf(200));
    if (!self)
        co_return;
    m_allArms = arms.ok() ? studentfields::flattenClassGroups(arms.response().data) : QJsonArray();

    const auto &school = m_services.school ? m_services.school->state() : SchoolStore::State();
    m_sessionId = timetable::preselectSession(m_sessions, school.currentSession.value_or(QString()));
    // Looks up m_sessionId, so that has to be set first. The terms on offer and the one
    // preselected both depend on this session.
    const QJsonObject session = chosenSession();
    m_termId = timetable::preselectTerm(timetable::termsOfSession(m_terms, session),
                                        school.currentTerm.value_or(QString()), session);
    m_sectionId = m_sections.isEmpty() ? QString() : idOf(m_sections.first());
    const QJsonArray offered = timetable::armsOfSection(m_allArms, m_sectionId);
    m_armId = offered.isEmpty() ? QString() : idOf(offered.first());
    // A draft asked for during start-up replaces the preselected ids. This has to come before
    // m_ready is set: openPendingDraft then returns after setting the ids, and the loads below run
    // once instead of twice.
    if (!m_pendingDraft.isEmpty())
        openPendingDraft();
    refillCombos();
    m_ready = true;
    refreshButtons();
    loadSubjects();
    loadTimetable();
}

// The ids are the source and the combos follow them, so callers set the ids first. The terms are
// narrowed by the chosen session and the arms by the chosen section.
void TimetableScreen::refillCombos()
{
    fill(m_sessionChoice, m_sessions, sessionLabel, m_sessionId);
    fill(m_termChoice, timetable::termsOfSession(m_terms, chosenSession()), termChoiceLabel, m_termId);
    fill(m_sectionChoice, m_sections, [](const QJsonObject &s) { return s.value(u"name"_s).toString(); },
         m_sectionId);
    refillArms();
}

void TimetableScreen::refillArms()
{
    fill(m_armChoice, timetable::armsOfSection(m_allArms, m_sectionId), studentfields::armLabel, m_armId);
}

void TimetableScreen::chooseSection(const QString &id)
{
    if (id == m_sectionId)
        return;
    m_sectionId = id;
    // A new section starts on its first class arm.
    const QJsonArray offered = timetable::armsOfSection(m_allArms, m_sectionId);
    m_armId = offered.isEmpty() ? QString() : idOf(offered.first());
    refillArms();
    refreshButtons();
    // Subjects are asked for by section, so of the four choices this is the one that loads them
    // again.
    loadSubjects();
    loadTimetable();
}

void TimetableScreen::chooseArm(const QString &id)
{
    if (id == m_armId)
        return;
    m_armId = id;
    refreshButtons();
    loadTimetable();
}

void TimetableScreen::chooseSession(const QString &id)
{
    if (id == m_sessionId)
        return;
    m_sessionId = id;
    // The term list follows the session: its current term when it is the school's current session,
    // else its first.
    const QJsonObject session = chosenSession();
    const QJsonArray terms = timetable::termsOfSession(m_terms, session);
    // A term that the new session offers too stays chosen. This happens when no term matches the
    // session and termsOfSession therefore gives the full list.
    bool offered = false;
    for (const QJsonValue &v : terms)
        offered = offered || idOf(v) == m_termId;
    if (!offered) {
        const auto &school = m_services.school ? m_services.school->state() : SchoolStore::State();
        const bool current = school.currentSession && session.value(u"session"_s).toString() == *school.currentSession;
        // For a session other than the school's current one, the current term is passed as empty
        // text. No term matches that in preselectTerm, so it falls through to the first of the
        // list.
        m_termId =
            timetable::preselectTerm(terms, current ? school.currentTerm.value_or(QString()) : QString(), session);
    }
    fill(m_termChoice, terms, termChoiceLabel, m_termId);
    loadTimetable();
}

QJsonObject TimetableScreen::chosenSession() const
{
    for (const QJsonValue &v : std::as_const(m_sessions)) {
        if (idOf(v) == m_sessionId)
            return v.toObject();
    }
    // termsOfSession takes an empty object as no session chosen and gives back the full list of
    // terms.
    return {};
}

void TimetableScreen::chooseTerm(const QString &id)
{
    if (id == m_termId)
        return;
    m_termId = id;
    loadTimetable();
}

void TimetableScreen::reload()
{
    loadTimetable();
}

QCoro::Task<void> TimetableScreen::loadSubjects()
{
    if (!m_services.api || m_sectionId.isEmpty())
        co_return;
    QPointer<TimetableScreen> self(this);
    // After two quick changes of section the answers can arrive in the other order. The ticket
    // lets just the newest request through, so the dialog is not given the subjects of the section
    // left behind.
    const auto ticket = m_subjectGuard.next();
    RequestOptions options;
    options.params.append({u"section"_s, m_sectionId});
    options.params.append({u"limit"_s, 200});
    const ApiResult result = co_await m_services.api->get(u"/subject"_s, options);
    if (!self || !m_subjectGuard.isLatest(ticket))
        co_return;
    // A failure gives an empty list, so the former section's subjects are not kept for the new
    // one.
    m_subjects = result.ok() ? json::member(result.response().data, u"data"_s).toArray() : QJsonArray();
    m_addDialog->setSubjects(m_subjects);
}

// With one of the four ids missing there is nothing to ask for, and the grid is left as it is.
// Otherwise the load settles three things together: the list, the key it belongs to, and m_known,
// which tells whether the list may be added to and saved.
QCoro::Task<void> TimetableScreen::loadTimetable()
{
    if (!m_services.api || m_sessionId.isEmpty() || m_termId.isEmpty() || m_armId.isEmpty() || m_sectionId.isEmpty())
        co_return;
    QPointer<TimetableScreen> self(this);
    // If arm A is chosen and then arm B, A's answer finds its ticket out of date and returns. It
    // must not touch m_loading either, which by then stands for B's load.
    const auto ticket = m_timetableGuard.next();
    // Fixed before the wait, so the answer is filed under the timetable that was asked for, even
    // if an id changes meanwhile.
    const QString key = draftKey();
    // Another class, session or term: this timetable's unsaved edits are set aside, not dropped.
    if (m_dirty && !m_periodsKey.isEmpty() && m_periodsKey != key) {
        // Has to run while m_periodsKey and m_periods still describe the old timetable, since both
        // are replaced when the answer comes. Clearing m_dirty then stops the destructor, or
        // another quick change of choice, from keeping the same edits twice.
        keepEdits(m_periodsKey, m_periods);
        m_dirty = false;
    }
    m_loading = true;
    setError({});
    setNotice({});
    m_body->setCurrentWidget(m_loadingState);
    refreshButtons();
    RequestOptions options;
    options.params.append({u"session"_s, m_sessionId});
    options.params.append({u"term"_s, m_termId});
    options.params.append({u"class"_s, m_armId});
    options.params.append({u"section"_s, m_sectionId});
    const ApiResult result = co_await m_services.api->get(u"/timetable/get"_s, options);
    if (!self || !m_timetableGuard.isLatest(ticket))
        co_return; // a newer choice owns the grid
    m_loading = false;
    QJsonArray periods;
    // Tested before the plain success below, because such an answer counts as ok too.
    if (result.ok() && result.response().offlineApproximate()) {
        // The cache holds another class's or term's timetable: never shown, nor saved over this one.
        m_known = false;
        setError(u"This timetable has not been opened on this computer yet, so it cannot be shown or changed "
                 "offline."_s);
    } else if (result.ok()) {
        m_known = true;
        periods = timetable::slotsOf(result.response().data);
    } else if (result.error().status() == 404) {
        m_known = true; // none yet
    } else {
        // Unknown is not the same as empty. The list set below is empty in both cases, but with
        // m_known false the save button is disabled, so the empty list cannot overwrite a
        // timetable that merely failed to load.
        m_known = false;
        setError(errorText(result, u"Failed to load timetable."_s));
    }
    m_periodsKey = key;
    bool restored = false;
    // Kept edits are asked for just when the timetable is known; after a failed load they stay on
    // the shelf for the next try.
    if (m_known) {
        if (const std::optional<QJsonArray> kept = takeEdits(key)) {
            // The kept list takes the place of the loaded one as a whole; the two are not merged.
            periods = *kept;
            restored = true;
        }
    }
    m_body->setCurrentWidget(m_grid);
    // A restored list is marked as dirty, since the edits in it still have to be saved.
    setPeriods(periods, restored);
    if (restored)
        setNotice(u"Your unsaved changes to this timetable were kept. Save the timetable to send them."_s);
    Q_EMIT timetableLoaded();
}

// Loads, additions and removals come through here, so that the list, its mark, the grid and the
// buttons change together. The grid has to be redrawn after each change because its rows carry
// positions in the list.
void TimetableScreen::setPeriods(const QJsonArray &periods, bool dirty)
{
    m_periods = periods;
    m_dirty = dirty;
    m_grid->setPeriods(m_periods);
    refreshButtons();
}

void TimetableScreen::refreshButtons()
{
    const bool armChosen = !m_armId.isEmpty();
    // Adding stays possible while a save is under way, which is why sendTimetable compares the
    // lists once the answer is there.
    m_addButton->setEnabled(armChosen && !m_loading && m_known);
    m_saveButton->setEnabled(armChosen && !m_saving && !m_loading && m_known);
    // A save kept on this computer says so: it has not reached the school yet.
    const QString saved = m_savedOnThisComputer ? u"Saved on this computer"_s : u"Saved!"_s;
    // A running save goes before the text of an earlier one, whose timer may not have run out yet.
    m_saveButton->setText(m_saving ? u"Saving…"_s : m_savedTimer->isActive() ? saved : kSaveText);
    m_printButton->setEnabled(armChosen && !m_loading);
}

// ---- editing and saving -------------------------------------------------------------------------

void TimetableScreen::openAddPeriod()
{
    // The button's state stands for the conditions set in refreshButtons. The role is tested apart
    // from it, because a hidden button can still be enabled.
    if (!m_mayManage || !m_addButton->isEnabled())
        return;
    // Handed over at each opening, because the list may have changed since the last one.
    m_addDialog->setPeriods(m_periods);
    m_addDialog->open();
}

void TimetableScreen::removePeriod(int position)
{
    // removedAt would give back the same list for a position out of range, but setPeriods would
    // still mark it as changed.
    if (!m_mayManage || position < 0 || position >= m_periods.size())
        return;
    setPeriods(timetable::removedAt(m_periods, position), true);
}

void TimetableScreen::save()
{
    // A click handler has no use for the result, so it is dropped. The user sees the outcome in
    // the error banner or in the button's text.
    QCoro::connect(saveNow(), this, [](bool) {});
}

QCoro::Task<bool> TimetableScreen::saveNow()
{
    // An enabled button means that an arm is chosen, the timetable is known, and no load or save
    // is running. A second call during a save therefore ends here, without saveFinished.
    if (!m_saveButton->isEnabled())
        co_return false;
    // Periods that clash (kept from before this check, or from another computer) are not sent.
    if (const QString problem = timetable::clashProblem(m_periods); !problem.isEmpty()) {
        setError(problem);
        Q_EMIT saveFinished();
        co_return false;
    }
    co_return co_await sendTimetable();
}

QCoro::Task<bool> TimetableScreen::sendTimetable()
{
    if (!m_services.queue)
        co_return false;
    QPointer<TimetableScreen> self(this);
    MutationDescriptor descriptor;
    descriptor.feature = u"general"_s;
    descriptor.operation = u"UPDATE"_s;
    descriptor.method = u"POST"_s;
    descriptor.path = u"/timetable/manage"_s;
    // The full list goes out each time, not the single change, and it includes periods of days
    // that the grid does not show.
    descriptor.payload = QJsonObject{{u"session"_s, m_sessionId},
                                     {u"term"_s, m_termId},
                                     {u"class"_s, m_armId},
                                     {u"section"_s, m_sectionId},
                                     {u"timeSlots"_s, m_periods}};
    descriptor.entityId = m_armId;
    descriptor.displaySnapshot = snapshotSaying(u"Timetable · %1 · %2 %3 · %4"_s.arg(
        m_armChoice->currentText(), m_sessionChoice->currentText(), m_termChoice->currentText(),
        m_periods.size() == 1 ? u"1 period"_s : u"%1 periods"_s.arg(m_periods.size())));
    // Copies from before the wait: they tell afterwards whether m_periods is still the list that
    // was sent, and still for the same timetable.
    const QString key = m_periodsKey;
    const QJsonArray sent = m_periods;
    // refreshButtons then disables the save button, so the list cannot be sent a second time while
    // this save runs.
    m_saving = true;
    setError({});
    refreshButtons();
    const RunResult result = co_await m_services.queue->run(descriptor);
    if (!self)
        co_return false;
    m_saving = false;
    const bool saved = result.ok();
    if (saved) {
        // A period added or removed while the list was on its way is still to be saved.
        if (key == m_periodsKey && m_periods == sent)
            m_dirty = false;
        // Set before refreshButtons runs below, which picks the button's text from this flag while
        // the timer is active.
        m_savedOnThisComputer = result.outcome().pending;
        m_savedTimer->start(); // "Saved!" (or "Saved on this computer") for three seconds
    } else {
        // m_dirty is left alone on failure, so edits still count as unsaved and can be sent again.
        setError(errorText(result.error(), u"Could not save timetable."_s));
    }
    refreshButtons();
    Q_EMIT saveFinished();
    co_return saved;
}

// ---- printing -----------------------------------------------------------------------------------

QCoro::Task<PrintDocument> TimetableScreen::printDocument()
{
    QPointer<TimetableScreen> self(this);
    const QString details =
        QStringList{m_sectionChoice->currentText(), m_sessionChoice->currentText(), m_termChoice->currentText()}.join(
            u"  ·  "_s);
    // Copied before the first wait. The user can choose another class or term while the weeks are
    // being fetched, and the pages would otherwise mix two choices.
    const QString session = m_sessionId, term = m_termId, section = m_sectionId, chosen = m_armId;
    const QJsonArray shown = m_periods;
    const QString school = schoolNameFor(m_services.session, m_services.school);
    QList<timetableprint::ClassWeek> weeks;
    // Every class of the section, one a page; the chosen one as it is shown, edits included.
    for (const QJsonValue &v : timetable::armsOfSection(m_allArms, section)) {
        const QJsonObject arm = v.toObject();
        timetableprint::ClassWeek week;
        week.classLabel = studentfields::armLabel(arm);
        week.details = details;
        const QString id = arm.value(u"_id"_s).toString();
        if (id == chosen) {
            week.periods = shown;
        } else {
            RequestOptions options;
            options.params.append({u"session"_s, session});
            options.params.append({u"term"_s, term});
            options.params.append({u"class"_s, id});
            options.params.append({u"section"_s, section});
            // The arms are asked for one after another, so the pages follow the order of the arm
            // list. A 404 leaves the week empty without a note, and weekDocument then prints that
            // no periods have been set.
            const ApiResult result = co_await m_services.api->get(u"/timetable/get"_s, options);
            if (!self)
                co_return PrintDocument{};
            // Another class's copy standing in offline is not this class's week.
            if (result.ok() && !result.response().offlineApproximate())
                week.periods = timetable::slotsOf(result.response().data);
            else if (!result.ok() && result.error().status() != 404)
                week.details += u"  ·  not available on this computer"_s;
        }
        weeks.append(week);
    }
    co_return timetableprint::weekDocument(weeks, school);
}

// The path is taken by value because the coroutine goes on after its caller may have returned; a
// reference could then point to a string that is gone.
QCoro::Task<bool> TimetableScreen::printToPdf(QString path)
{
    const PrintDocument doc = co_await printDocument();
    co_return printDocumentToPdf(doc, path);
}

void TimetableScreen::print()
{
    // Tied to this screen, so printPrepared is not called if the screen is closed while the weeks
    // are being fetched.
    QCoro::connect(printDocument(), this, [this](const PrintDocument &doc) { printPrepared(doc); });
}

void TimetableScreen::printPrepared(const PrintDocument &doc)
{
    // A current PrintHost takes over the document completely; the printer and its dialog below are
    // used when there is none.
    if (PrintHost *host = PrintHost::current()) {
        host->printDocument(doc);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    prepareDocumentPrinter(doc, printer);
    // Declining the dialog is not a failure, so it ends without an error message.
    if (!PrintHost::askToPrint(printer, window()))
        return;
    // The namespace has to be written out, because inside this class the member printDocument
    // hides the free function of that name.
    if (!korvex::printDocument(doc, printer))
        setError(u"The schedule could not be printed."_s);
}

} // namespace korvex
