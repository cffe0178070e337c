/*
 * Shows the school's class arms as filtered, paged cards and carries out the writes made from
 * them. Loads run as coroutines: the arms as answered are kept in m_answered, layQueued adds the
 * waiting writes and hands the result to the model, and the model's reset redraws the cards. Forms
 * submit a payload, which save runs through the mutation queue before reloading the arms; deleting
 * takes the same path after a question. Answers can arrive in any order and after the screen is
 * gone, so each coroutine checks for that after waiting.
 */
#include "ClassesScreen.h"

#include "shell/BusyButton.h"
#include "shell/ScreenAccess.h"

#include "AddClassArmDialog.h"
#include "AssignFormMasterDialog.h"
#include "BulkClassArmsDialog.h"
#include "ClassArmCard.h"
#include "ClassArmFormat.h"
#include "ClassArmModel.h"
#include "EditClassArmDialog.h"
#include "kit/CardGrid.h"
#include "kit/ListQuery.h"
#include "kit/ListStateStack.h"

#include "data/ApiClient.h"
#include "data/MutationQueue.h"
#include "kit/ErrorBanner.h"
#include "kit/ErrorText.h"
#include "kit/Icons.h"
#include "kit/PageFrame.h"
#include "kit/PageHeader.h"
#include "kit/Pagination.h"
#include "kit/QueuedInList.h"
#include "kit/SearchField.h"
#include "shell/ScreenFreshness.h"
#include "shell/ScreenRegistry.h"
#include "shell/TabStore.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {
const QString kFeature = QStringLiteral("classes");
constexpr int kColumns = 3;

RequestOptions teacherQuery()
{
    RequestOptions options;
    options.params.append({QStringLiteral("staffType"), QStringLiteral("teacher")});
    options.params.append({QStringLiteral("limit"), 200});
    return options;
}

// Puts the same feature name on each write of this screen. The entity id is given for edits and
// deletes, where the arm already has one.
MutationDescriptor descriptor(const QString &operation, const QString &method, const QString &path,
                              const std::optional<QJsonObject> &payload, const std::optional<QString> &entityId = {})
{
    return makeWrite(kFeature, operation, method, path, payload, entityId);
}

QString armId(const QJsonObject &arm)
{
    return arm.value(QLatin1String("_id")).toString();
}
} // namespace

void ClassesScreen::registerIn(ScreenRegistry &registry)
{
    registry.add(kScreenName, {QStringLiteral("classes")},
                 [](const ScreenContext &context, QWidget *parent) { return new ClassesScreen(context, parent); });
}

ClassesScreen::ClassesScreen(const ScreenContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_model(new ClassArmModel(this))
{
    setObjectName(QStringLiteral("classesScreen"));
    // Must be set before buildHeader, which hides the add buttons by it. showArms and showArm read
    // it later.
    m_mayWrite = screenaccess::mayDo(m_context.session, roles::Action::WriteClasses);
    auto *frame = new PageFrame(this);
    // The scroll bar's width is always kept, so the page does not shift sideways (and a click land
    // on the wrong control) when a longer list makes it appear.
    frame->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    buildHeader();
    frame->addWidget(m_header);
    frame->addWidget(buildFilters());
    m_error = new ErrorBanner(this);
    frame->addWidget(m_error);
    frame->addWidget(buildList());
    frame->addStretch();

    m_addDialog = new AddClassArmDialog(this);
    m_bulkDialog = new BulkClassArmsDialog(this);
    m_editDialog = new EditClassArmDialog(this);
    m_assignDialog = new AssignFormMasterDialog(this);
    m_assignDialog->periods()->follow(m_context.school);
    // A refusal that comes after its form was closed while saving is shown here.
    FormModal::handRefusals(this, {m_addDialog, m_bulkDialog, m_editDialog, m_assignDialog},
                            [this](const QString &m) { showAlert(m); });
    connectDialogs();
    // The model's setters all reset it, so this one connection redraws the cards after a load,
    // search, section, page or queue change. showArms uses the grid, pager and state stack, which
    // buildList has created by now.
    connect(m_model, &QAbstractItemModel::modelReset, this, &ClassesScreen::showArms);
    // A write kept on this computer shows on the cards at once, and its mark goes when it is sent.
    if (m_context.queue)
        connect(m_context.queue, &MutationQueue::changed, this, [this] { layQueued(false); });

    showArms();
    // The loads start last because their answers write to the widgets and dialogs made above. They
    // run side by side, and each stores its own result, so the callbacks are empty.
    reloadArms();
    QCoro::connect(loadSections(), this, [] {});
    QCoro::connect(loadTeachers(), this, [] {});
    QCoro::connect(loadSessions(), this, [] {});
    QCoro::connect(loadTerms(), this, [] {});
    ScreenFreshness::watch(this, m_context,
                           {u"/class"_s, u"/teacherClass"_s, u"/section"_s, u"/staff"_s, u"/session"_s, u"/term"_s},
                           [this](ScreenFreshness::Reason reason) {
                               (void)reason;
                               refresh();
                           });
    // A class arm chosen in the command palette is shown on its card.
    if (m_context.tabs)
        m_context.tabs->followOpenRequests(this, u"classes"_s, u"class"_s, [this](const QJsonObject &record) {
            showArm(record.value("_id"_L1).toString());
        });
    // Picks up an arm that was asked for while the list was still loading.
    connect(this, &ClassesScreen::armsLoaded, this, [this] {
        if (!m_pendingArm.isEmpty())
            showArm(m_pendingArm);
    });
}

// Brings the arm with this id into view, opening its edit form where the role may write. The id is
// taken by value because the armsLoaded handler passes m_pendingArm itself, which is cleared
// below; a reference would turn empty halfway.
void ClassesScreen::showArm(QString id)
{
    m_pendingArm = id;
    // During a load the id stays in m_pendingArm, and armsLoaded calls this again.
    if (m_loading || id.isEmpty())
        return;
    m_pendingArm.clear();
    // A search or section chosen earlier that hides the arm gives way to it.
    if (m_model->matchIndexOf(id) < 0) {
        // Both changes reach the model through their signals before the next line, so the second
        // lookup sees the unfiltered arms.
        m_search->clear();
        m_sectionFilter->setCurrentIndex(qMax(0, m_sectionFilter->findData(ClassArmModel::kAllSections)));
    }
    const int at = m_model->matchIndexOf(id);
    if (at < 0)
        return; // no longer among the school's arms
    // Index 20 with 9 a page is on page 20 / 9 + 1 = 3. Setting the page redraws the cards, so the
    // loop below finds the arm's card.
    m_model->setPage(at / m_model->pageSize() + 1);
    for (ClassArmCard *card : cards()) {
        if (card->arm().value("_id"_L1).toString() != id)
            continue;
        card->setFocusPolicy(Qt::StrongFocus);
        card->setFocus(Qt::OtherFocusReason);
        if (auto *frame = findChild<PageFrame *>())
            frame->ensureWidgetVisible(card);
        if (m_mayWrite)
            openEditDialog(card->arm());
        return;
    }
}

void ClassesScreen::buildHeader()
{
    m_header =
        new PageHeader(QStringLiteral("school"), QStringLiteral("Classes, Arms & Streams"),
                       QStringLiteral("Academic divisions, classroom allocations, and designated form masters"), this);
    using Kind = PageAction::Kind;
    m_refresh = m_header->addAction(
        {Kind::Refresh, {}, {}, QStringLiteral("refreshClasses"), QStringLiteral("Refresh Classes")});
    m_bulk = m_header->addAction({Kind::Secondary, QStringLiteral("layers"), QStringLiteral("Generate Bulk Arms")});
    m_add = m_header->addAction({Kind::Primary, QStringLiteral("plus"), QStringLiteral("Add Class Arm")});
    connect(m_refresh, &QPushButton::clicked, this, [this] {
        // The button stays busy until loadArms stops it, which happens on success and on failure.
        if (busybutton::start(m_refresh))
            refresh();
    });
    connect(m_bulk, &QPushButton::clicked, this, &ClassesScreen::openBulkDialog);
    connect(m_add, &QPushButton::clicked, this, &ClassesScreen::openAddDialog);
    // A role the service refuses class changes to reads the classes without the buttons that make them.
    if (!m_mayWrite) {
        m_bulk->hide();
        m_add->hide();
    }
}

QWidget *ClassesScreen::buildFilters()
{
    auto *bar = new QFrame(this);
    bar->setProperty("card", true);
    bar->setObjectName(QStringLiteral("classFilters"));
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(12);
    m_search =
        makeSearchField(QStringLiteral("classSearch"), QStringLiteral("Search class, arm, section, teacher..."), bar);
    auto *label = new QLabel(QStringLiteral("Section:"), bar);
    label->setTextFormat(Qt::PlainText);
    label->setProperty("fieldLabel", true);
    m_sectionFilter = new QComboBox(bar);
    m_sectionFilter->setObjectName(QStringLiteral("classSectionFilter"));
    m_sectionFilter->setMinimumWidth(200);
    fillSectionFilter();
    layout->addWidget(m_search, 1);
    layout->addWidget(label);
    layout->addWidget(m_sectionFilter);
    // Typing filters the arms already loaded; no request is sent.
    connect(m_search, &QLineEdit::textChanged, m_model, &ClassArmModel::setSearch);
    connect(m_sectionFilter, &QComboBox::currentIndexChanged, this, [this](int index) {
        // A combo box without a current item reports -1. Its empty data would be a filter that
        // matches no arm, as sectionName is never empty.
        if (index >= 0)
            m_model->setSectionFilter(m_sectionFilter->itemData(index).toString());
    });
    return bar;
}

QWidget *ClassesScreen::buildList()
{
    auto *content = new QWidget(this);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    m_grid = new CardGrid(kColumns, content);
    m_grid->setObjectName(QStringLiteral("classGrid"));
    layout->addWidget(m_grid);
    m_pages = new Pagination(content);
    m_pages->setPageSizeChoiceVisible(true);
    // The pager starts from the model's size so the two agree. Later its signals change the model,
    // and showArms reports the outcome back to it.
    m_pages->setPageSize(m_model->pageSize());
    connect(m_pages, &Pagination::pageSizeChanged, m_model, &ClassArmModel::setPageSize);
    connect(m_pages, &Pagination::pageChanged, m_model, &ClassArmModel::setPage);
    layout->addWidget(m_pages);
    m_states = new ListStateStack(QStringLiteral("Loading classes…"), QStringLiteral("No classes found"),
                                  QStringLiteral("Try adjusting your search criteria or create a new class arm."),
                                  content, this);
    return m_states;
}

// Ties each form to its request. The payload goes out as the form built it, together with the
// words that describe the write to a person and the fallback text for a failure.
void ClassesScreen::connectDialogs()
{
    connect(m_addDialog, &AddClassArmDialog::submitted, this, [this](const QJsonObject &payload) {
        QCoro::connect(
            save(describedAs(descriptor(u"CREATE"_s, u"POST"_s, u"/class"_s, payload), classarms::addWords(payload)),
                 m_addDialog, QStringLiteral("Could not create class arm.")),
            this, [] {});
    });
    connect(m_bulkDialog, &BulkClassArmsDialog::submitted, this, [this](const QJsonObject &payload) {
        QCoro::connect(save(describedAs(descriptor(u"CREATE"_s, u"POST"_s, u"/class/bulk"_s, payload),
                                        classarms::bulkWords(payload)),
                            m_bulkDialog, QStringLiteral("Could not generate bulk class arms.")),
                       this, [] {});
    });
    connect(m_editDialog, &EditClassArmDialog::submitted, this, [this](const QString &id, const QJsonObject &payload) {
        // The id goes into the path and also names the entity the write belongs to.
        QCoro::connect(save(describedAs(descriptor(u"UPDATE"_s, u"PUT"_s, u"/class/"_s + id, payload, id),
                                        classarms::editWords(payload)),
                            m_editDialog, QStringLiteral("Could not update class arm.")),
                       this, [] {});
    });
    connect(m_assignDialog, &AssignFormMasterDialog::submitted, this, [this](const QJsonObject &payload) {
        QCoro::connect(save(describedAs(descriptor(u"UPDATE"_s, u"POST"_s, u"/teacherClass/assign"_s, payload),
                                        classarms::assignWords(m_assignDialog->arm(),
                                                               m_assignDialog->teacherField()->currentText())),
                            m_assignDialog, QStringLiteral("Could not assign form master.")),
                       this, [] {});
    });
}

QString ClassesScreen::loadError() const
{
    return m_error->message();
}

QList<ClassArmCard *> ClassesScreen::cards() const
{
    return m_grid->findChildren<ClassArmCard *>(Qt::FindDirectChildrenOnly);
}

// Rebuilds the current page's cards from nothing. Pointers to earlier cards must not be kept
// across a model reset.
void ClassesScreen::showArms()
{
    m_states->setStateFor(m_loading, m_model->rowCount() == 0);
    m_grid->clear();
    for (int row = 0; row < m_model->rowCount(); ++row) {
        auto *card = new ClassArmCard(m_model->armAt(row), m_grid);
        // An arm that exists only on this computer has no id at the service to write to yet.
        if (!m_mayWrite || queuedinlist::isQueuedCreate(card->arm()))
            card->hideChanges();
        connect(card, &ClassArmCard::assignRequested, this, &ClassesScreen::openAssignDialog);
        connect(card, &ClassArmCard::editRequested, this, &ClassesScreen::openEditDialog);
        connect(card, &ClassArmCard::deleteRequested, this, &ClassesScreen::confirmDelete);
        m_grid->addCard(card);
    }
    // The pager gets the count of matches over all pages, not the rows shown here.
    m_pages->setState(m_model->page(), m_model->matchCount(), m_model->pageSize());
}

// Refills the choices while keeping the chosen section, which is looked up again by name because
// its index may have moved.
void ClassesScreen::fillSectionFilter()
{
    const QString before = m_sectionFilter->currentData().toString();
    // Without the blocker, clearing and refilling would emit index changes, and the model would
    // lose the chosen filter and go back to page 1.
    const QSignalBlocker block(m_sectionFilter);
    m_sectionFilter->clear();
    m_sectionFilter->addItem(QStringLiteral("All Sections"), ClassArmModel::kAllSections);
    // The name serves as label and as data, because the model filters by section name.
    for (const SchoolSection &s : m_sections)
        m_sectionFilter->addItem(s.name, s.name);
    const int keep = m_sectionFilter->findData(before.isEmpty() ? ClassArmModel::kAllSections : before);
    m_sectionFilter->setCurrentIndex(keep < 0 ? 0 : keep);
    // The chosen section is gone and the box fell back to "All Sections". With its signals
    // blocked, the model has to be told directly.
    if (keep < 0)
        m_model->setSectionFilter(ClassArmModel::kAllSections);
}

// Called before a form opens, so that no two of them are open together.
void ClassesScreen::closeDialogs()
{
    for (FormModal *dialog :
         std::initializer_list<FormModal *>{m_addDialog, m_bulkDialog, m_editDialog, m_assignDialog})
        dialog->close();
}

void ClassesScreen::openAddDialog()
{
    closeDialogs();
    m_addDialog->open();
}

void ClassesScreen::openBulkDialog()
{
    closeDialogs();
    m_bulkDialog->open();
}

void ClassesScreen::openEditDialog(const QJsonObject &arm)
{
    closeDialogs();
    // The sections are handed over at each opening, so the form can find the arm's own section in
    // the list loaded by then.
    m_editDialog->setArm(arm, m_sections);
    m_editDialog->open();
}

void ClassesScreen::openAssignDialog(const QJsonObject &arm)
{
    closeDialogs();
    m_assignDialog->setArm(arm);
    // An assignment is for the school's current period unless the user picks another.
    m_assignDialog->periods()->chooseCurrent();
    m_assignDialog->open();
}

void ClassesScreen::confirmDelete(const QJsonObject &arm)
{
    auto *box = new QMessageBox(QMessageBox::Question, QStringLiteral("Delete Class Arm"),
                                classarms::deleteQuestion(arm), QMessageBox::Yes | QMessageBox::Cancel, this);
    box->setObjectName(QStringLiteral("deleteClassArmConfirm"));
    // Pressing Enter cancels; deleting takes a deliberate choice of Yes.
    box->setDefaultButton(QMessageBox::Cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The arm is captured by value, since a reload can replace the card it came from while the
    // question is open. The box is still alive here because WA_DeleteOnClose deletes it later.
    connect(box, &QMessageBox::finished, this, [this, arm, box] {
        if (box->clickedButton() == box->button(QMessageBox::Yes))
            QCoro::connect(remove(arm), this, [] {});
    });
    // Does not block: the answer arrives through the handler above.
    box->open();
}

void ClassesScreen::showAlert(const QString &message)
{
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Korvex"), message, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("classesAlert"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void ClassesScreen::refresh()
{
    reloadArms();
}

void ClassesScreen::reloadArms()
{
    QCoro::connect(loadArms(), this, [] {});
}

// Reads the arms and then the form master history, in that order, because the history is of use
// only once there are arms to fill in.
QCoro::Task<void> ClassesScreen::loadArms()
{
    // The screen may be destroyed during a wait. The pointer then turns null, and the coroutine
    // ends without touching a member.
    QPointer<ClassesScreen> self(this);
    ApiClient *api = m_context.api;
    const ApiResult result = co_await api->get(u"/class"_s, limitOf(200));
    if (!self)
        co_return;
    QList<QJsonObject> arms;
    QString error;
    if (result) {
        arms = classarms::flattenGroups(result.response().data);
        const ApiResult history = co_await api->get(u"/teacherClass/history"_s, RequestOptions());
        if (!self)
            co_return;
        // Stays empty when the history can't be read. That is no error for the user: the arms keep
        // the form master they came with.
        std::optional<QHash<QString, QString>> masters;
        if (history)
            masters = classarms::currentFormMasters(history.response().data);
        classarms::applyFormMasters(arms, masters);
    } else {
        const ApiError &e = result.error();
        // The service's own words come first, then the error's message, then a fixed sentence, so
        // the banner is never blank after a failure.
        error = e.serviceMessage();
        if (error.isEmpty())
            error = e.message.isEmpty() ? u"Failed to load classes."_s : e.message;
    }
    // Has to be cleared before layQueued, which does nothing during a load, and before armsLoaded,
    // whose handler checks it through showArm.
    m_loading = false;
    busybutton::stop(m_refresh);
    m_error->setMessage(error);
    // Kept without the queued writes, so each later overlay starts from the answer and not from an
    // earlier overlay.
    m_answered = arms;
    m_showsQueued = false;
    layQueued(true);
    // Sent after the model has the arms, as the handler looks up a pending arm there.
    Q_EMIT armsLoaded();
}

// The arms with the writes kept on this computer laid over them, whether the service or the offline
// copy answered: a reload from the offline copy never hides what the user did.
void ClassesScreen::layQueued(bool answered)
{
    // Before the first answer there is nothing to lay the writes over; loadArms calls this when it
    // has arrived.
    if (m_loading)
        return;
    const QList<QueuedMutation> queue = m_context.queue ? m_context.queue->mutations() : QList<QueuedMutation>();
    const bool waiting = std::any_of(queue.cbegin(), queue.cend(), classarms::changesArms);
    // Skips redrawing when the queue changed for something else. m_showsQueued lets one more pass
    // through after the last write has left: nothing waits any more, but the cards still show its
    // mark, so the plain answer must replace them.
    if (!answered && !waiting && !m_showsQueued)
        return;
    m_showsQueued = waiting;
    m_model->setArms(waiting ? classarms::withQueued(m_answered, queue, m_sections, m_teachers) : m_answered);
}

QCoro::Task<void> ClassesScreen::loadSections()
{
    QPointer<ClassesScreen> self(this);
    const ApiResult result = co_await m_context.api->get(u"/section"_s, limitOf(100));
    if (!self)
        co_return;
    // A failed read keeps the sections from before, and the forms and filter are filled with
    // those.
    if (result)
        m_sections = SchoolSection::listFrom(json::member(result.response().data, u"sections"_s));
    m_addDialog->setSections(m_sections);
    m_bulkDialog->setSections(m_sections);
    fillSectionFilter();
    // A queued single add holds just the section's id, so its card can name the section once the
    // list is here.
    layQueued(false);
    Q_EMIT choicesLoaded();
}

QCoro::Task<void> ClassesScreen::loadTeachers()
{
    QPointer<ClassesScreen> self(this);
    const ApiResult result = co_await m_context.api->get(u"/staff"_s, teacherQuery());
    if (!self)
        co_return;
    if (result)
        m_teachers = classarms::teachersFrom(result.response().data);
    m_assignDialog->setTeachers(m_teachers);
    // A queued assignment holds just the teacher's id; laying the writes again puts the name on
    // the card.
    layQueued(false);
    Q_EMIT choicesLoaded();
}

QCoro::Task<void> ClassesScreen::loadSessions()
{
    QPointer<ClassesScreen> self(this);
    const ApiResult result = co_await m_context.api->get(u"/session"_s, limitOf(100));
    if (!self)
        co_return;
    if (result)
        m_sessions = AcademicSession::listFrom(json::member(result.response().data, u"sessions"_s));
    // No new overlay is needed here or in loadTerms, as withQueued uses neither sessions nor
    // terms.
    m_assignDialog->setSessions(m_sessions);
    Q_EMIT choicesLoaded();
}

QCoro::Task<void> ClassesScreen::loadTerms()
{
    QPointer<ClassesScreen> self(this);
    const ApiResult result = co_await m_context.api->get(u"/term"_s, limitOf(100));
    if (!self)
        co_return;
    if (result)
        m_terms = AcademicTerm::listFrom(json::member(result.response().data, u"terms"_s));
    m_assignDialog->setTerms(m_terms);
    Q_EMIT choicesLoaded();
}

// Runs one form's write and reports the outcome through writeFinished. The arguments are taken by
// value because the coroutine goes on after its caller has returned, when references to the
// caller's temporaries would dangle.
QCoro::Task<void> ClassesScreen::save(MutationDescriptor descriptor, QPointer<FormModal> dialog, QString fallback)
{
    QPointer<ClassesScreen> self(this);
    if (dialog)
        dialog->setBusy(true);
    const RunResult result = co_await m_context.queue->run(std::move(descriptor));
    if (!self)
        co_return;
    if (dialog)
        dialog->setBusy(false);
    if (!result) {
        // The form keeps its input after a failure, so the user can correct it and submit again.
        if (dialog)
            dialog->setError(errorText(result.error(), fallback));
        Q_EMIT writeFinished(false);
        co_return;
    }
    if (dialog) {
        // The input is cleared only after a success, once the form is closed.
        dialog->close();
        dialog->clearAfterSave();
    }
    // Fetches the arms again, since the model is never edited in place after a write.
    reloadArms();
    Q_EMIT writeFinished(true);
}

// The counterpart of save for a delete, which has no form: a failure is shown in an alert box
// instead.
QCoro::Task<void> ClassesScreen::remove(QJsonObject arm)
{
    QPointer<ClassesScreen> self(this);
    const QString id = armId(arm);
    const RunResult result = co_await m_context.queue->run(describedAs(
        descriptor(u"DELETE"_s, u"DELETE"_s, u"/class/"_s + id, std::nullopt, id), classarms::deleteWords(arm)));
    if (!self)
        co_return;
    if (!result) {
        showAlert(errorText(result.error(), u"Could not delete class arm."_s));
        Q_EMIT writeFinished(false);
        co_return;
    }
    reloadArms();
    Q_EMIT writeFinished(true);
}

} // namespace korvex
