/*
 * Shows one class's marks for a subject, takes changes by typing, dialog or import, and saves them
 * through the mutation queue. load() clears the page and starts fetch(); applyAnswer() then fills
 * the model from the service's answer, or buildFromSaved() makes the sheet from cached lists. The
 * model's viewChanged redraws the page, and its marksEdited marks the sheet dirty. m_loadSeq tells
 * a late answer from a current one, and m_editGeneration tells whether marks changed while a save
 * was out. Unsaved marks are parked as a draft when the view is destroyed, and restoreDraft() puts
 * them back.
 */
#include "ScoreSheetView.h"

#include "ScoreEditDialog.h"
#include "ScoreImportDialog.h"
#include "ScoreSheetDrafts.h"
#include "ScoreSheetCard.h"
#include "ScoreSheetModel.h"
#include "ScoreTableView.h"

#include "data/ApiClient.h"
#include "data/DataLayer.h"
#include "data/Json.h"
#include "data/LocalStorage.h"
#include "data/MutationQueue.h"
#include "data/OfflineCache.h"
#include "data/ReplayCheck.h"
#include "data/SchoolStore.h"
#include "data/SessionStore.h"
#include "kit/CardGrid.h"
#include "kit/ChoiceBar.h"
#include "kit/ErrorBanner.h"
#include "kit/ErrorText.h"
#include "kit/Icons.h"
#include "kit/ListStateStack.h"
#include "kit/OfflineBanner.h"
#include "kit/PageFrame.h"
#include "kit/PageHeader.h"
#include "kit/Pagination.h"
#include "kit/SearchField.h"
#include "shell/QueuedOutcome.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korvex {

namespace {
constexpr int kCardColumns = 3;
// How long "Saved!" or "Saved on this computer" stays on the save button, in milliseconds: 4
// seconds, then the text goes back to kSaveText.
constexpr int kSavedLabelMs = 4000;
const QString kSaveText = u"Save Sheet"_s;
const QList<int> kPageSizes{10, ScoreSheetModel::kDefaultPageSize, 25, 50, 100};

// The label reads "0" until refreshStats() first writes to it.
QLabel *statValue(QWidget *parent, const char *name)
{
    auto *label = new QLabel(QStringLiteral("0"), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setProperty("statValue", true);
    return label;
}
} // namespace

// The order matters. The model exists before the body runs, because the toolbar, the table and the
// pagination connect to it while they are built. The signal handlers are connected once the
// widgets they touch exist, and followSchool() comes after the import dialog is made because it
// asks whether that dialog is open.
ScoreSheetView::ScoreSheetView(const ScreenContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_model(new ScoreSheetModel(this))
{
    setObjectName(u"scoreSheetView"_s);
    auto *frame = new PageFrame(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    buildHeader();
    frame->addWidget(m_header);
    m_error = new ErrorBanner(this);
    frame->addWidget(m_error);
    m_offline = new OfflineBanner(this);
    frame->addWidget(m_offline);
    m_builtFromBox = new QFrame(this);
    m_builtFromBox->setObjectName(u"scoreSheetBuiltFromBox"_s);
    m_builtFromBox->setProperty("banner", u"waiting"_s);
    auto *builtLayout = new QHBoxLayout(m_builtFromBox);
    builtLayout->setContentsMargins(14, 10, 14, 10);
    m_builtFrom = new QLabel(m_builtFromBox);
    m_builtFrom->setObjectName(u"scoreSheetBuiltFrom"_s);
    m_builtFrom->setTextFormat(Qt::PlainText);
    m_builtFrom->setWordWrap(true);
    builtLayout->addWidget(m_builtFrom);
    m_builtFromBox->hide();
    frame->addWidget(m_builtFromBox);
    m_notice = new QLabel(this);
    m_notice->setObjectName(u"scoreSheetNotice"_s);
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setWordWrap(true);
    m_notice->hide();
    frame->addWidget(m_notice);
    frame->addWidget(buildStats());
    frame->addWidget(buildToolbar());
    frame->addWidget(buildContent());
    frame->addStretch();

    // Outside the scrolling page: Ctrl+S on the last row of a long sheet shows its outcome there.
    m_outcome = new QFrame(this);
    m_outcome->setObjectName(u"scoreSheetOutcome"_s);
    auto *outcomeRow = new QHBoxLayout(m_outcome);
    outcomeRow->setContentsMargins(16, 8, 8, 8);
    m_outcomeText = new QLabel(m_outcome);
    m_outcomeText->setObjectName(u"scoreSheetOutcomeText"_s);
    m_outcomeText->setWordWrap(true);
    auto *dismiss = new QPushButton(u"Dismiss"_s, m_outcome);
    dismiss->setObjectName(u"dismissSaveOutcome"_s);
    dismiss->setFlat(true);
    outcomeRow->addWidget(m_outcomeText, 1);
    outcomeRow->addWidget(dismiss);
    connect(dismiss, &QPushButton::clicked, this, [this] { setOutcome(Outcome::None); });
    m_outcome->hide();
    outer->addWidget(m_outcome);

    m_editDialog = new ScoreEditDialog(this);
    m_importDialog = new ScoreImportDialog(this);
    // The edited row goes into the model and not straight to the page. updateRow() reports the
    // edit, so a mark changed in the dialog reaches markEdited() by the same way as a typed one.
    connect(m_editDialog, &ScoreEditDialog::updated, this, [this](const ScoreSheetRow &row) { m_model->updateRow(row); });
    connect(m_importDialog, &ScoreImportDialog::rowsRead, this, &ScoreSheetView::applyImport);
    connect(m_importDialog, &ScoreImportDialog::readFailed, this, [this] {
        showAlert(u"Failed to parse Excel file. Please use the exported score sheet template."_s);
    });

    connect(m_model, &ScoreSheetModel::marksEdited, this, &ScoreSheetView::markEdited);
    // The pagination and the model feed each other: a page or size chosen by the user goes to the
    // model, and what the model settled on comes back here. fitTable() has to run on each change
    // because the table's height depends on the number of rows on the page.
    connect(m_model, &ScoreSheetModel::viewChanged, this, [this] {
        m_pages->setState(m_model->page(), m_model->matchingCount(), m_model->pageSize());
        refreshStats();
        refreshCards();
        fitTable();
        showState();
    });
    // Keyboard use: Ctrl+S saves; Ctrl+1 and Ctrl+2 switch to the cards and to the table, whose first
    // mark cell then takes the focus so that marks can be typed at once.
    auto shortcut = [this](const QKeySequence &keys, auto slot) {
        auto *s = new QShortcut(keys, this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence::Save, [this] { save(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_1), [this] { chooseView(View::Cards); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_2), [this] {
        chooseView(View::Table);
        // An empty page has no cell to put the focus on. The column is looked up through
        // viewColumnOf() because view columns shift when a CA column is left out.
        if (m_model->rowCount() > 0) {
            m_table->setFocus();
            m_table->setCurrentIndex(m_model->index(0, m_model->viewColumnOf(ScoreSheetModel::Ca1)));
        }
    });
    m_outcomeText->setProperty("statusDump", u"scoreSheetOutcome"_s);
    m_average->setProperty("statusDump", u"scoreSheetAverage"_s);
    m_notice->setProperty("statusDump", u"scoreSheetNotice"_s);
    // The signal reports later changes only, so the CA count and the grading scale in force now
    // are taken by calling followSchool() once by hand.
    if (m_context.school) {
        connect(m_context.school, &SchoolStore::changed, this, &ScoreSheetView::followSchool);
        followSchool();
    }
    // Names and messages from the service are shown as they are written, never as markup.
    for (QLabel *label : findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    // The view this user chose last time, on this computer.
    if (const LocalStorage *storage = draftStorage()) {
        // setView() and not chooseView(), so that reading the stored choice does not write it
        // back. With nothing stored, the cards stay as they were set up.
        if (storage->getItem(viewChoiceKey()) == u"table"_s)
            setView(View::Table);
    }
    showState();
}

// The user id is part of the key, so two users of one computer keep separate choices. For a user
// "u1" the key is "korvex-scoresheet-view:u1".
QString ScoreSheetView::viewChoiceKey() const
{
    return u"korvex-scoresheet-view:"_s + userId();
}

// For a choice made by the user: it changes the view and remembers it. Use setView() where the
// view should change without being stored. Without a data layer the page still switches and
// nothing is kept.
void ScoreSheetView::chooseView(View view)
{
    setView(view);
    if (LocalStorage *storage = draftStorage())
        storage->setItem(viewChoiceKey(), view == View::Table ? u"table"_s : u"cards"_s,
                         LocalStorage::Durability::Relaxed);
}

// Leaving the page with unsaved marks parks them instead of losing them. The draft goes to the
// user who was signed in when the sheet was loaded, as the session may hold another user, or none,
// by now. After discardUnsavedChanges() none of the three conditions holds, so discarded marks are
// not parked here.
ScoreSheetView::~ScoreSheetView()
{
    if (m_dirty && m_available && !m_subjectClassId.isEmpty()) {
        const QString of = m_sheet.classLabel.isEmpty() ? QString() : u" · "_s + m_sheet.classLabel;
        ScoreSheetDrafts::instance().park(draftStorage(), m_draftUser.isEmpty() ? userId() : m_draftUser,
                                          m_subjectClassId, m_model->rows(), m_sheet.subjectName + of, m_loadedRows);
    }
}

// Empty when there is no session or nobody is signed in; callers use the result as part of a
// storage key without a further test.
QString ScoreSheetView::userId() const
{
    const std::optional<QJsonObject> user =
        m_context.session ? m_context.session->state().user : std::optional<QJsonObject>();
    return user ? user->value(u"_id"_s).toString() : QString();
}

// Null when the screen has no data layer. The code that reads or writes the view choice tests for
// this, while ScoreSheetDrafts is handed the pointer as it is.
LocalStorage *ScoreSheetView::draftStorage() const
{
    return m_context.data ? m_context.data->localStorage() : nullptr;
}

// Gives up the typed marks for good. The parked draft is taken out and its marks dropped, and the
// dirty flag is cleared so that the destructor does not park them again.
void ScoreSheetView::discardUnsavedChanges()
{
    if (!m_subjectClassId.isEmpty())
        ScoreSheetDrafts::instance().take(draftStorage(), userId(), m_subjectClassId);
    m_dirty = false;
    ++m_editGeneration;
    // The typed marks still on the page are not this sheet's any more: showing the sheet again loads it.
    m_subjectClassId.clear();
    m_available = false;
    // Answers still on their way become stale: fetch() drops its result, and send() restores the
    // button and returns false without touching the sheet's state.
    ++m_loadSeq;
}

// Lays a parked draft over m_sheet.rows. It must run after m_loadedRows is copied and before the
// rows go to the model: m_loadedRows then keeps the marks without the draft, and the difference
// between the two is what the user typed. The user is noted first, so that the destructor parks
// later marks under the same one.
void ScoreSheetView::restoreDraft()
{
    m_draftUser = userId();
    const auto draft = ScoreSheetDrafts::instance().take(draftStorage(), m_draftUser, m_subjectClassId);
    if (!draft)
        return;
    QHash<QString, ScoreSheetRow> typed;
    for (const ScoreSheetRow &r : *draft)
        typed.insert(r.studentId, r);
    bool changed = false;
    for (ScoreSheetRow &row : m_sheet.rows) {
        const auto it = typed.constFind(row.studentId);
        // A student who was not in the draft keeps the loaded marks. A draft row whose student is
        // no longer on the sheet is never looked up, and so is dropped.
        if (it == typed.constEnd())
            continue;
        // The comparison must come before the marks are copied, or it could no longer see a
        // difference in them. A blank counts too: if the sheet has CA1 15 and the draft has it
        // blank, the row becomes blank and the sheet is changed.
        changed = changed || !(row == *it);
        row.ca1 = it->ca1;
        row.ca2 = it->ca2;
        row.ca3 = it->ca3;
        row.exam = it->exam;
    }
    if (!changed)
        return;
    // Set by hand, because putting the rows into the model counts as loading and does not report
    // an edit. Without it reloadQuietly() would replace the restored marks and the destructor
    // would not park them again.
    m_dirty = true;
    setNotice(kDraftRestored);
}

void ScoreSheetView::buildHeader()
{
    m_header = new PageHeader(u"clipboard-list"_s, u"Score Sheet"_s, QString(), this);
    using Kind = PageAction::Kind;
    m_cardsButton = m_header->addAction({Kind::Secondary, u"grid-2x2"_s, {}, u"cardsView"_s, u"Cards"_s});
    m_tableButton = m_header->addAction({Kind::Secondary, u"sheet"_s, {}, u"tableView"_s, u"Table"_s});
    for (QPushButton *b : {m_cardsButton, m_tableButton})
        b->setCheckable(true);
    m_cardsButton->setChecked(true);
    choicebar::join({m_cardsButton, m_tableButton});
    m_export = m_header->addAction({Kind::Secondary, u"download"_s, u"Export Excel"_s, u"exportSheet"_s});
    m_import = m_header->addAction({Kind::Secondary, u"upload"_s, u"Import Excel"_s, u"importSheet"_s});
    m_save = m_header->addAction({Kind::Primary, u"save"_s, kSaveText, u"saveSheet"_s});
    // A click can toggle a checkable button before clicked is emitted. setView() then sets both
    // buttons from the view in force, so a click on the view already shown leaves its button
    // checked.
    connect(m_cardsButton, &QPushButton::clicked, this, [this] { chooseView(View::Cards); });
    connect(m_tableButton, &QPushButton::clicked, this, [this] { chooseView(View::Table); });
    connect(m_export, &QPushButton::clicked, this, &ScoreSheetView::exportSheet);
    connect(m_import, &QPushButton::clicked, this, &ScoreSheetView::openImport);
    connect(m_save, &QPushButton::clicked, this, &ScoreSheetView::save);
}

QWidget *ScoreSheetView::buildStats()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    // The cards get the same stretch, so they share the width of the row evenly whatever the
    // length of their values.
    auto addStat = [&](const QString &title, QLabel *value) {
        auto *card = new QFrame(row);
        card->setProperty("card", true);
        card->setObjectName(u"scoreStat"_s);
        auto *v = new QVBoxLayout(card);
        v->setContentsMargins(18, 12, 18, 12);
        auto *caption = new QLabel(title, card);
        caption->setProperty("fieldLabel", true);
        v->addWidget(caption);
        v->addWidget(value);
        layout->addWidget(card, 1);
    };
    m_average = statValue(row, "classAverage");
    m_highest = statValue(row, "highestScore");
    m_passRate = statValue(row, "passRate");
    addStat(u"Class Average"_s, m_average);
    addStat(u"Highest Score"_s, m_highest);
    addStat(u"Pass Rate"_s, m_passRate);
    return row;
}

QWidget *ScoreSheetView::buildToolbar()
{
    auto *bar = new QFrame(this);
    bar->setProperty("card", true);
    bar->setObjectName(u"scoreSheetFilters"_s);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(12);
    auto *label = new QLabel(u"Search Student"_s, bar);
    label->setProperty("fieldLabel", true);
    m_search = makeSearchField(u"scoreSearch"_s, u"Name or Reg Number..."_s, bar);
    label->setBuddy(m_search);
    layout->addWidget(label);
    layout->addWidget(m_search, 1);
    // The field filters at each change of its text, with no button to press. The result comes back
    // to the page through viewChanged.
    connect(m_search, &QLineEdit::textChanged, m_model, &ScoreSheetModel::setSearch);
    return bar;
}

QWidget *ScoreSheetView::buildContent()
{
    auto *content = new QWidget(this);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    m_views = new QStackedWidget(content);
    m_grid = new CardGrid(kCardColumns, m_views);
    m_grid->setObjectName(u"scoreCards"_s);
    m_table = new ScoreTableView(m_views);
    m_table->setModel(m_model);
    // The order fixes the indices that showState() uses: the cards are page 0 and the table is
    // page 1.
    m_views->addWidget(m_grid);
    m_views->addWidget(m_table);
    layout->addWidget(m_views);
    m_pages = new Pagination(content);
    m_pages->setPageSizeChoiceVisible(true);
    // The choice shows the size in force: the sheet's first page size is among those offered.
    m_pages->setPageSizeOptions(kPageSizes);
    m_pages->setPageSize(m_model->pageSize());
    connect(m_pages, &Pagination::pageSizeChanged, m_model, &ScoreSheetModel::setPageSize);
    connect(m_pages, &Pagination::pageChanged, m_model, &ScoreSheetModel::setPage);
    layout->addWidget(m_pages);
    m_states = new ListStateStack(u"Loading score sheet…"_s, u"No students enrolled in this class yet."_s, QString(),
                                  content, this);
    return m_states;
}

// Needs m_context.school to be set; the constructor connects and calls it only then.
void ScoreSheetView::followSchool()
{
    const SchoolStore *school = m_context.school;
    m_model->setNoOfCa(school->noOfCa());
    GradingScale scale = GradingScale::fromSettings(school->state().schoolSettings);
    // The store reports any change of the school, not just of the grading. Comparing the bands
    // first spares the model a new scale when something else changed.
    if (scale.bands() != m_model->scale().bands())
        m_model->setScale(std::move(scale));
    // An import dialog that is already open was prepared for the earlier number of CAs, so it is
    // opened again for the new one.
    if (m_importDialog->isOpen())
        m_importDialog->openFor(m_model->noOfCa());
}

// Empties the page before asking for the new sheet, so that the old sheet's rows, messages and
// save basis cannot be taken for the new one's while the read is out. m_available stays false
// until an answer is applied, which keeps saving, export and import off.
void ScoreSheetView::load(const QString &subjectClassId)
{
    m_subjectClassId = subjectClassId;
    m_dirty = false;
    m_available = false;
    m_builtFromSaved = false;
    m_loading = true;
    m_error->clear();
    m_offline->setState(false);
    showBuiltFrom(false);
    setNotice({});
    setOutcome(Outcome::None);
    // The field is cleared silently and the model is told directly below, so the search is reset
    // in one call at a known point.
    m_search->blockSignals(true);
    m_search->clear();
    m_search->blockSignals(false);
    m_model->setSearch({});
    m_sheet = ScoreSheetData{u"Score Sheet"_s, {}, {}};
    m_basedOn.reset();
    m_model->setRows({});
    m_header->setTitle(m_sheet.subjectName);
    m_header->setSubtitle({});
    showState();
    // Raised before the read starts: an earlier read that is still out then carries a lower
    // number, and its answer is dropped in fetch().
    ++m_loadSeq;
    if (m_context.api)
        QCoro::connect(fetch(subjectClassId, m_loadSeq), this, [] {});
}

void ScoreSheetView::reloadQuietly()
{
    // Typed marks are never put under the service's copy; the sheet is read again once they are saved.
    if (m_subjectClassId.isEmpty() || m_dirty)
        return;
    // The rows, the search and the notices stay on the page while this read is out, unlike in
    // load(). The new number makes an earlier read stale, so two answers cannot arrive in the
    // wrong order.
    ++m_loadSeq;
    if (m_context.api)
        QCoro::connect(fetch(m_subjectClassId, m_loadSeq, true), this, [] {});
}

// The parameters are taken by value because the coroutine goes on after its caller has returned.
// Callers test m_context.api first.
QCoro::Task<void> ScoreSheetView::fetch(QString subjectClassId, int seq, bool quiet)
{
    QPointer<ScoreSheetView> self(this);
    RequestOptions options;
    options.params = {{u"subjectClass"_s, subjectClassId}};
    const ApiResult result = co_await m_context.api->get(u"/result/get-assignment"_s, options);
    // The view may have been destroyed during the wait, so self is tested before any member is
    // read. The numbers differ when load(), reloadQuietly() or discardUnsavedChanges() ran in the
    // meantime.
    if (!self || seq != m_loadSeq)
        co_return;
    // Marks typed while a quiet read was out stay; a quiet read that failed leaves the sheet shown.
    if (quiet && (m_dirty || m_saving || (m_available && (!result.ok() || isApproximateAnswer(result)))))
        co_return;
    // A quiet read brings a failed or approximate answer this far only when no sheet is available
    // yet. applyAnswer() can then still build one from the saved lists or give the reason why not.
    applyAnswer(result);
}

// What a save of this sheet is based on: the sheet as the service answered it, each student's
// scores as the table showed them.
BasedOn ScoreSheetView::sheetBasis(const QJsonValue &body, const QList<ScoreSheetRow> &rows) const
{
    BasedOn b;
    b.kind = replaycheck::kScoreSheet;
    b.readPath =
        u"/result/get-assignment?subjectClass="_s + QString::fromLatin1(QUrl::toPercentEncoding(m_subjectClassId));
    const replaycheck::Found f = replaycheck::found(b.kind, body);
    b.exists = f.exists;
    b.version = f.version;
    // A blank score is left out, as the service leaves it out.
    for (const ScoreSheetRow &r : rows) {
        // A student with CA1 12 and nothing else gives {"firstCA": 12}. One with no marks still
        // gets an entry, with an empty object, under the registration number.
        QJsonObject scores;
        for (const auto &[key, value] : {std::pair{u"firstCA"_s, r.ca1}, std::pair{u"secondCA"_s, r.ca2},
                                         std::pair{u"thirdCA"_s, r.ca3}, std::pair{u"exam"_s, r.exam}}) {
            if (value)
                scores.insert(key, *value);
        }
        b.rows.insert(r.regNumber, scores);
    }
    return b;
}

// Turns an answer into the sheet shown. A good answer for this very sheet is parsed. An
// approximate one, or a network failure without a message from the service, leads to
// buildFromSaved(). Any other failure ends as text in the error banner, where the service's own
// message goes before the general ones.
void ScoreSheetView::applyAnswer(const ApiResult &result)
{
    m_loading = false;
    QString error;
    if (result) {
        const QJsonValue body = result.response().data;
        // Another sheet's cached answer would put its students and marks under this allocation: the
        // sheet is built from the saved lists instead.
        if (isApproximateAnswer(result)) {
            // On success the error text stays empty, so setMessage() below gets no text. On
            // failure it receives what is missing.
            buildFromSaved(error);
        } else {
            m_sheet = scoresheet::parse(json::payload(body));
            m_basedOn = sheetBasis(body, m_sheet.rows);
            m_available = true;
            m_builtFromSaved = false;
            showBuiltFrom(false);
            m_offline->setFromResponse(body);
            // Copied before the draft is laid over the rows, so that send() can tell restored
            // marks from those the service already holds.
            m_loadedRows = m_sheet.rows;
            restoreDraft();
        }
    } else {
        const ApiError &e = result.error();
        error = e.serviceMessage();
        if (error.isEmpty()) {
            if (!e.isNetworkFailure())
                error = e.message.isEmpty() ? u"Failed to load score sheet."_s : e.message;
            else if (!m_context.cache)
                error = kNotOnThisComputer;
            else
                buildFromSaved(error);
        }
    }
    m_error->setMessage(error);
    m_header->setTitle(m_sheet.subjectName);
    m_header->setSubtitle(m_sheet.classLabel);
    // The title's label is found by its text, so this has to follow setTitle().
    for (QLabel *label : m_header->findChildren<QLabel *>())
        if (label->text() == m_sheet.subjectName)
            label->setProperty("statusDump", u"scoreSheetTitle"_s);
    m_model->setRows(m_sheet.rows);
    showState();
    Q_EMIT sheetLoaded();
}

// Makes the sheet from the newest cached allocation and student lists. When they are not enough it
// returns false with the reason in missing, and leaves m_sheet and m_available untouched. On
// success it sets the same state as a parsed answer, with m_builtFromSaved on, so that send()
// limits what it sends.
bool ScoreSheetView::buildFromSaved(QString &missing)
{
    const OfflineCache *cache = m_context.cache;
    const auto dataOf = [cache](const QString &endpoint) -> std::optional<QJsonValue> {
        if (!cache)
            return std::nullopt;
        const std::optional<CachedResponse> kept = cache->getLatestForEndpoint(endpoint);
        return kept ? std::optional<QJsonValue>(kept->data) : std::nullopt;
    };
    const scoresheet::BuiltSheet built =
        scoresheet::buildFromSaved(dataOf(u"/subject-class/get"_s), dataOf(u"/student"_s), m_subjectClassId);
    if (!built.built) {
        missing = built.missing;
        return false;
    }
    m_sheet = built.data;
    // Marks this computer keeps for the sheet, waiting to be sent, are what it knows of them.
    if (m_context.queue) {
        // This must be the path that send() queues under; it is how the waiting saves of this
        // sheet are told from other mutations.
        const QString path = u"/result/add-assignment/"_s + m_subjectClassId;
        for (const QueuedMutation &m : m_context.queue->mutations()) {
            if (m.descriptor.path != path || !m.descriptor.payload)
                continue;
            for (const QJsonValue &v : m.descriptor.payload->toObject().value(u"assignments"_s).toArray()) {
                const QJsonObject a = v.toObject();
                for (ScoreSheetRow &r : m_sheet.rows) {
                    // Queued marks name their student by registration number, not by student id,
                    // so rows are matched on that.
                    if (r.regNumber != a.value(u"registrationNumber"_s).toString())
                        continue;
                    // A mark that is absent or not a number in the payload leaves the row as it
                    // is. Entries are applied in the order of mutations(): if one holds firstCA 12
                    // and a later one 14, the row ends with 14.
                    for (const auto &[key, mark] : {std::pair{u"firstCA"_s, &r.ca1}, std::pair{u"secondCA"_s, &r.ca2},
                                                    std::pair{u"thirdCA"_s, &r.ca3}, std::pair{u"exam"_s, &r.exam}})
                        if (a.value(key).isDouble())
                            *mark = a.value(key).toDouble();
                }
            }
        }
    }
    // Nobody here has seen the service's copy: at replay, marks found there that differ from the ones
    // typed are held for the user to decide, never overwritten.
    BasedOn b;
    b.kind = replaycheck::kScoreSheet;
    b.readPath =
        u"/result/get-assignment?subjectClass="_s + QString::fromLatin1(QUrl::toPercentEncoding(m_subjectClassId));
    b.exists = false;
    m_basedOn = b;
    m_available = true;
    m_builtFromSaved = true;
    m_offline->setState(true);
    // Taken after the queued marks are laid in and before the draft is restored. Marks already
    // waiting in the queue therefore count as known, and the draft's marks count as typed.
    m_loadedRows = m_sheet.rows;
    showBuiltFrom(true, built.maybePartial, built.listSize, built.schoolSize);
    restoreDraft();
    return true;
}

// The last three arguments matter only when shown is true. The counts are named when the size of
// the school is known: 50 saved of 400 gives "holds 50 of the school's 400 students", while a
// schoolSize of 0 gives the wording without numbers.
void ScoreSheetView::showBuiltFrom(bool shown, bool maybePartial, int listSize, int schoolSize)
{
    if (!shown) {
        m_builtFromBox->hide();
        return;
    }
    QString text = u"This score sheet is built from the subject allocation and the student list saved on this "
                   "computer, as it has not been opened here before. Marks already on the school service are not "
                   "shown; only the marks you type are sent, when you save and the connection is back."_s;
    if (maybePartial)
        text += schoolSize > 0 ? u" The saved student list holds %1 of the school's %2 students, so this sheet may be "
                                 "missing some of this class."_s.arg(listSize)
                                     .arg(schoolSize)
                               : u" The saved student list may not hold the whole school, so this sheet may be "
                                 "missing some of this class."_s;
    m_builtFrom->setText(text);
    m_builtFromBox->show();
}

// Derives what is visible and enabled from m_loading, m_available, m_saving and m_view, so call it
// after changing one of them.
void ScoreSheetView::showState()
{
    // The whole sheet is tested for emptiness, not the matching rows. A search that finds nobody
    // therefore does not bring up "No students enrolled in this class yet."
    m_states->setStateFor(m_loading, m_model->rows().isEmpty());
    // A sheet that could not be loaded says why in the banner above; "no students enrolled" would
    // claim something about the class that nobody knows.
    m_states->setVisible(m_loading || m_available);
    const bool ready = m_available && !m_loading;
    m_save->setEnabled(ready && !m_saving);
    m_export->setEnabled(ready);
    m_import->setEnabled(ready);
    m_views->setCurrentIndex(m_view == View::Cards ? 0 : 1);
    m_pages->setVisible(m_model->matchingCount() > 0);
}

// m_view is set first because refreshCards(), fitTable() and showState() read it to decide what to
// build and how high the table may be.
void ScoreSheetView::setView(View view)
{
    m_view = view;
    m_cardsButton->setChecked(view == View::Cards);
    m_tableButton->setChecked(view == View::Table);
    refreshCards();
    fitTable();
    showState();
}

QList<ScoreSheetCard *> ScoreSheetView::cards() const
{
    return m_grid->findChildren<ScoreSheetCard *>(Qt::FindDirectChildrenOnly);
}

// The figures cover the whole sheet, so searching or turning the page does not change them.
void ScoreSheetView::refreshStats()
{
    const ScoreSheetStats s = scoresheet::statistics(m_model->rows(), m_model->noOfCa());
    m_average->setText(s.averageText());
    m_highest->setText(s.highestText());
    m_passRate->setText(s.passRateText());
}

void ScoreSheetView::refreshCards()
{
    if (m_view != View::Cards) {
        // The stack is as tall as its tallest page: cards kept behind the table would leave their
        // height empty under its rows.
        if (!m_grid->findChildren<ScoreSheetCard *>(Qt::FindDirectChildrenOnly).isEmpty())
            m_grid->clear();
        return;
    }
    // The cards are built anew on each refresh, so a pointer from cards() does not outlast the
    // next one. Painting is held back meanwhile, so the half-filled grid is not drawn.
    m_grid->setUpdatesEnabled(false);
    m_grid->clear();
    for (const ScoreSheetRow &row : m_model->pageRows()) {
        auto *card = new ScoreSheetCard(row, m_model->noOfCa(), m_model->scale(), m_grid);
        connect(card, &ScoreSheetCard::editRequested, this, &ScoreSheetView::openEdit);
        m_grid->addCard(card);
    }
    m_grid->setUpdatesEnabled(true);
}

void ScoreSheetView::fitTable()
{
    if (m_view != View::Table) {
        // Hidden, it holds the card view to no height of its own.
        m_table->setMinimumHeight(0);
        // setFixedHeight() below sets both the minimum and the maximum, so both are put back here.
        // QWIDGETSIZE_MAX is Qt's value for no upper limit.
        m_table->setMaximumHeight(QWIDGETSIZE_MAX);
        return;
    }
    // The page scrolls, not the table: it is as tall as its rows.
    const int rows = m_model->rowCount();
    // With a header of 36, 12 rows of 40 and a frame of 1, this gives 36 + 480 + 2 + 2 = 520. With
    // no rows it gives 40, which the next line raises to 80.
    const int height = m_table->horizontalHeader()->sizeHint().height() +
                       rows * m_table->verticalHeader()->defaultSectionSize() + 2 * m_table->frameWidth() + 2;
    m_table->setFixedHeight(std::max(height, 80));
}

// Runs for typed marks, the dialog and an import. A "saved" outcome is taken down because it is no
// longer true of the page, while a waiting or refused one stays.
void ScoreSheetView::markEdited()
{
    m_dirty = true;
    if (m_outcome->property("tone").toString() == u"good"_s)
        setOutcome(Outcome::None);
    // send() compares this number before and after its wait, to see whether the marks it sent are
    // still the ones on the page.
    ++m_editGeneration;
    refreshStats();
    refreshCards();
}

QString ScoreSheetView::averageText() const
{
    return m_average->text();
}

QString ScoreSheetView::highestText() const
{
    return m_highest->text();
}

QString ScoreSheetView::passRateText() const
{
    return m_passRate->text();
}

QString ScoreSheetView::noticeText() const
{
    // isHidden() and not isVisible(): the latter is also false while the window itself is not on
    // screen, and the text would then seem to be missing.
    return m_notice->isHidden() ? QString() : m_notice->text();
}

QString ScoreSheetView::outcomeText() const
{
    return m_outcome->isHidden() ? QString() : m_outcomeText->text();
}

void ScoreSheetView::setOutcome(Outcome outcome, const QString &text)
{
    // Indexed by the number of the Outcome, so the order here must follow that of the enumerators,
    // and a new one needs an entry. markEdited() looks for "good" by name.
    static const char *const tones[] = {"", "good", "waiting", "bad"};
    m_outcome->setProperty("tone", QString::fromLatin1(tones[int(outcome)]));
    // Qt does not apply a style sheet again when a dynamic property changes. Without this pair the
    // bar would keep the look of the previous tone.
    m_outcome->style()->unpolish(m_outcome);
    m_outcome->style()->polish(m_outcome);
    m_outcomeText->setText(text);
    m_outcome->setVisible(outcome != Outcome::None);
}

void ScoreSheetView::setNotice(const QString &text)
{
    m_notice->setText(text);
    m_notice->setVisible(!text.isEmpty());
}

// open() returns at once, so no code waits for the answer. The box is made on the heap and deletes
// itself when closed.
void ScoreSheetView::showAlert(const QString &message)
{
    auto *box = new QMessageBox(QMessageBox::Warning, u"Korvex"_s, message, QMessageBox::Ok, this);
    box->setObjectName(u"scoreSheetAlert"_s);
    box->setTextFormat(Qt::PlainText);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void ScoreSheetView::openEdit(const QString &studentId)
{
    for (const ScoreSheetRow &row : m_model->rows()) {
        if (row.studentId == studentId) {
            // The row is looked up again by its id, so the dialog starts from the marks the model
            // holds now. An unknown id opens nothing.
            m_editDialog->edit(row, m_model->noOfCa(), m_model->scale());
            return;
        }
    }
}

// For the button and the shortcut, which have no use for the result; listeners learn it from
// saveFinished.
void ScoreSheetView::save()
{
    QCoro::connect(saveNow(), this, [](bool) {});
}

QCoro::Task<bool> ScoreSheetView::saveNow()
{
    // While a save is out, m_saving stops a second Ctrl+S from queueing the same marks again; the
    // disabled button alone would not stop the shortcut.
    if (!m_available || m_saving || !m_context.queue)
        co_return false;
    // The service refuses marks beyond their limits; saying so now beats a queued save that fails later.
    if (const int bad = m_model->outOfRangeCount(); bad > 0) {
        const QString message =
            (bad == 1 ? u"1 mark is"_s : QStringLiteral("%1 marks are").arg(bad)) +
            u" outside its column's limit or between steps of 0.5 (CA 0 to 20, exam 0 to 60, in steps of 0.5)."
            u" Correct the cells marked in red, then save."_s;
        m_error->setMessage(message);
        setOutcome(Outcome::Refused, u"Not saved. "_s + message);
        Q_EMIT saveFinished(false, false);
        co_return false;
    }
    co_return co_await send();
}

QCoro::Task<bool> ScoreSheetView::send()
{
    QPointer<ScoreSheetView> self(this);
    const SchoolStore *school = m_context.school;
    const int noOfCa = m_model->noOfCa();
    MutationDescriptor d;
    d.feature = u"results"_s;
    d.operation = u"UPDATE"_s;
    d.method = u"POST"_s;
    d.path = u"/result/add-assignment/"_s + m_subjectClassId;
    // A sheet built from saved lists does not know what the service holds, so it sends a selection
    // made by comparing with m_loadedRows. A sheet read from the service sends its full set of
    // rows.
    const QList<ScoreSheetRow> rows =
        m_builtFromSaved ? scoresheet::rowsToSend(m_model->rows(), m_loadedRows) : m_model->rows();
    if (rows.isEmpty() && m_builtFromSaved) {
        const QString message = u"No marks have been typed on this sheet yet, so there is nothing to save."_s;
        setOutcome(Outcome::Refused, u"Not saved. "_s + message);
        Q_EMIT saveFinished(false, false);
        co_return false;
    }
    // The loaded rows go along so that the payload can be worked out against what was stored
    // before. Without a school store, the term and the session are passed as absent.
    d.payload = QJsonObject{
        {u"assignments"_s, scoresheet::savePayload(rows, m_loadedRows, noOfCa,
                                                   school ? school->state().currentTerm : std::nullopt,
                                                   school ? school->state().currentSession : std::nullopt)}};
    d.entityId = m_subjectClassId;
    {
        const qsizetype students = rows.size();
        QStringList words{u"Score sheet"_s, m_sheet.subjectName};
        if (!m_sheet.classLabel.isEmpty())
            words.append(m_sheet.classLabel);
        words.append(students == 1 ? u"1 student"_s : u"%1 students"_s.arg(students));
        d.displaySnapshot = snapshotSaying(words.join(u" · "_s));
    }
    d.basedOn = m_basedOn;
    // Kept because d is moved into run(), while the new basis is worked out from the sent payload
    // after the answer.
    const MutationDescriptor sent = d;
    // Worked out before the wait. Marks typed while the save is out are not part of it and must
    // not be taken for stored ones.
    const QList<ScoreSheetRow> storedAfter = scoresheet::storedAfterSave(m_model->rows(), m_loadedRows, noOfCa);
    const quint64 generation = m_editGeneration;
    const int loadSeq = m_loadSeq;
    m_saving = true;
    m_error->clear();
    setOutcome(Outcome::None);
    m_save->setEnabled(false);
    m_save->setText(u"Saving..."_s);
    const RunResult result = co_await m_context.queue->run(std::move(d));
    if (!self)
        co_return false;
    // Reset before the check below, so that a sheet opened in the meantime can be saved too.
    m_saving = false;
    m_save->setText(kSaveText);
    if (loadSeq != m_loadSeq) {
        // Another sheet was opened meanwhile: this answer belongs to the old one.
        showState();
        co_return false;
    }
    if (!result) {
        const QString message = errorText(result.error(), u"Could not save score sheet."_s);
        m_error->setMessage(message);
        setOutcome(Outcome::Refused, u"Not saved. "_s + message);
        showState();
        Q_EMIT saveFinished(false, false);
        co_return false;
    }
    const bool pending = result.outcome().pending;
    // If the save left at generation 7 and a mark was typed during the wait, the number is now 8
    // and the sheet stays dirty. That mark is then still parked on leaving and protected from a
    // quiet reload.
    if (generation == m_editGeneration)
        m_dirty = false;
    // What the service holds (or will, once the queue has sent it): a mark cleared after this save
    // is then sent as 0 rather than left standing.
    m_loadedRows = storedAfter;
    // A pending save has no answer from the service to take a version from, so the basis stays as
    // it was until a save goes through directly.
    if (!pending && m_basedOn) {
        // A later save of this sheet is based on this one.
        m_basedOn->exists = true;
        m_basedOn->version = replaycheck::found(m_basedOn->kind, result.outcome().response->data).version;
        m_basedOn->rows = replaycheck::rowsAfter(sent);
    }
    if (pending) {
        m_save->setText(u"Saved on this computer"_s);
        setOutcome(Outcome::Pending, kSavedOnThisComputer);
        // The bar under the page follows the queued marks: sent, refused at replay, or held as a conflict.
        queuedoutcome::followNotice(
            this, m_context.queue, result.outcome().localId, [this] { return outcomeText(); },
            [this](const QString &text) {
                // The text decides the tone: empty takes the bar down, kSaved turns it good, and
                // any other text is shown as a refusal.
                setOutcome(text.isEmpty() ? Outcome::None : text == kSaved ? Outcome::Saved : Outcome::Refused, text);
            },
            kSavedOnThisComputer, kSaved);
    } else {
        m_save->setText(u"Saved!"_s);
        setOutcome(Outcome::Saved, kSaved);
    }
    // A notice about a restored draft or an import speaks of unsaved marks, which this save has
    // now taken in.
    setNotice({});
    // Saves at 0 and at 3 seconds start two timers. The first fires at 4 seconds, finds a newer
    // number and leaves the text alone; the second puts it back at 7. The test of m_saving keeps
    // "Saving..." from being overwritten.
    const int labelSeq = ++m_savedLabelSeq;
    QTimer::singleShot(kSavedLabelMs, this, [this, labelSeq] {
        if (labelSeq == m_savedLabelSeq && !m_saving)
            m_save->setText(kSaveText);
    });
    showState();
    Q_EMIT saveFinished(true, pending);
    co_return true;
}

// Writes out the model's rows, so marks that are not saved yet are included, and neither the
// search nor the page limits them.
void ScoreSheetView::exportSheet()
{
    if (!m_available)
        return;
    const auto outcome =
        exportWorkbook(scoresheet::exportRows(m_model->rows(), m_model->noOfCa(), m_model->scale()), u"Score Sheet"_s,
                       scoresheet::exportFileName(m_sheet.classLabel, m_sheet.subjectName), this);
    // An alert is raised for a failure only; any other status, success included, passes without a
    // message.
    if (outcome.status == fileDialogs::SaveOutcome::Status::Failed)
        showAlert(u"Could not export the score sheet: "_s + outcome.error);
}

void ScoreSheetView::openImport()
{
    if (m_available)
        m_importDialog->openFor(m_model->noOfCa());
}

// Merges the workbook into the model's rows and tells the user what was taken and what was not.
// Nothing is sent from here: the marks wait for a save, which checks their limits like typed ones.
void ScoreSheetView::applyImport(const WorkbookRows &rows)
{
    const ImportOutcome out = scoresheet::applyImport(m_model->rows(), rows);
    // Read before the rows are replaced and set again afterwards, so the user stays on the page
    // where the import was started.
    const int page = m_model->page();
    m_model->setRows(out.rows);
    m_model->setPage(page);
    // setRows() counts as loading and reports no edit, so the edit is reported here. An import
    // that matched nobody leaves the sheet as clean or dirty as it was.
    if (out.matched > 0)
        markEdited();
    QString notice = out.matched == 1 ? u"Imported the scores of 1 student."_s
                                      : QStringLiteral("Imported the scores of %1 students.").arg(out.matched);
    if (!out.unmatched.isEmpty())
        notice += u" "_s + out.unmatchedNotice() + u"."_s;
    if (!out.textCells.isEmpty())
        notice += u" "_s + out.textCellsNotice() + u"."_s;
    if (!out.outOfLimit.isEmpty())
        notice += u" "_s + out.outOfLimitNotice() + u"."_s;
    if (out.matched > 0)
        notice += u" They are saved with \"Save Sheet\"."_s;
    setNotice(notice);
    // Sent last, so that a listener calling noticeText() gets the finished text.
    Q_EMIT importApplied();
}

} // namespace korvex
