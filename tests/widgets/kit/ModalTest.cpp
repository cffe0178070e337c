// The modal dialog on a real window offscreen: geometry, what closes it and what does not.
#include "kit/Modal.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace korvex;

namespace {
// Makes a body whose height grows with the number of lines: one or two keep the panel short, 200
// force it to scroll. It is returned without a parent, to be passed to setBody.
QWidget *tallBody(int lines)
{
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    for (int i = 0; i < lines; ++i)
        layout->addWidget(new QLabel(QStringLiteral("Line %1").arg(i)));
    return body;
}
} // namespace

class ModalTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void coversWindowAndCentresPanel_data();
    void coversWindowAndCentresPanel();
    void ownerPlacedInWindowLater();
    void tallBodyScrollsWithinNinetyPercent();
    void followsWindowResize();
    void userCloses_data();
    void userCloses();
    void pressInsidePanelKeepsItOpen();
    void forbiddenClosingIgnoresUser_data();
    void forbiddenClosingIgnoresUser();
    void ownerDeletionDeletesModal();
    void footerButtonsAlignRight();
    void tabStaysInsidePanel();
    void focusReturnsAfterClose();

private:
    // Made by init and deleted by cleanup, which QTest runs around each test and each data row, so
    // no row sees a window changed by another.
    QWidget *m_window = nullptr;
};

void ModalTest::init()
{
    m_window = new QWidget;
    // The expected sizes below rest on this: 90 percent of the height of 800 is the 720 checked
    // for a tall body.
    m_window->resize(1200, 800);
    m_window->show();
    // Focus and mouse tests need a window that is really on screen. If this fails, QTest skips the
    // test function.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void ModalTest::cleanup()
{
    // Takes along the pages and fields the tests left in the window. Modals on a test's stack are
    // already gone by then, so they are not deleted twice.
    delete m_window;
    m_window = nullptr;
}

void ModalTest::coversWindowAndCentresPanel_data()
{
    QTest::addColumn<bool>("wide");
    QTest::addColumn<int>("width");
    QTest::newRow("normal") << false << 512;
    QTest::newRow("wide") << true << 768;
}

void ModalTest::coversWindowAndCentresPanel()
{
    QFETCH(bool, wide);
    QFETCH(int, width);
    auto *page = new QWidget(m_window); // a screen deep inside the window owns the modal
    Modal modal(page, QStringLiteral("Add student"));
    modal.setWide(wide);
    modal.setBody(tallBody(2));
    QVERIFY(!modal.isVisible());
    modal.open();
    QVERIFY(modal.isVisible());
    // Opening moves the modal from its owner to the top-level window, so it can cover everything
    // and not just the page. Its geometry is therefore in window coordinates.
    QCOMPARE(modal.parentWidget(), m_window);
    QCOMPARE(modal.geometry(), m_window->rect());
    const QRect panel = modal.panel()->geometry();
    QCOMPARE(panel.width(), width);
    QVERIFY(panel.height() < 400); // short content gives a short panel
    QCOMPARE(panel.center().x(), m_window->rect().center().x());
    // QRect::center() works in whole pixels, so an odd difference in height may shift it by one.
    QVERIFY(qAbs(panel.center().y() - m_window->rect().center().y()) <= 1);
}

void ModalTest::ownerPlacedInWindowLater()
{
    // Screens build their dialogs before the workspace puts them in the window.
    auto *screen = new QWidget;
    auto *modal = new Modal(screen, QStringLiteral("Edit"));
    modal->setBody(tallBody(1));
    // The screen had no window when the modal was made, so the window has to be looked up on
    // opening, not at construction.
    screen->setParent(m_window);
    screen->show();
    modal->open();
    QCOMPARE(modal->parentWidget(), m_window);
    QCOMPARE(modal->geometry(), m_window->rect());
    QPointer<Modal> guard(modal);
    // By now the modal is a child of the window, so Qt's parent rule does not delete it with the
    // screen; it has to follow its owner by other means. The check waits, as the deletion may be
    // deferred to the event loop.
    delete screen;
    QTRY_VERIFY(guard.isNull());
}

void ModalTest::tallBodyScrollsWithinNinetyPercent()
{
    Modal modal(m_window, QStringLiteral("Long"));
    modal.setBody(tallBody(200));
    modal.addFooterButton(QStringLiteral("Done"), QStringLiteral("primary"));
    modal.open();
    QCOMPARE(modal.panel()->height(), 720);
    // The footer stays visible at the bottom of the panel; the body scrolls.
    QPushButton *footerButton = nullptr;
    for (auto *b : modal.findChildren<QPushButton *>())
        if (b->text() == QLatin1String("Done"))
            footerButton = b;
    QVERIFY(footerButton);
    // Maps the button's lower edge into the panel's coordinates, however deep the footer is
    // nested.
    const QPoint bottom = footerButton->mapTo(modal.panel(), QPoint(0, footerButton->height()));
    QVERIFY(bottom.y() <= modal.panel()->height());
    // The body keeps its full height beyond the panel, which shows that it is scrolled and not
    // squeezed.
    QVERIFY(modal.body()->height() > modal.panel()->height());
}

void ModalTest::followsWindowResize()
{
    Modal modal(m_window);
    modal.setBody(tallBody(200));
    modal.open();
    // Narrower than the normal panel width of 512, so the panel has to shrink. The new height
    // limit is 90 percent of 400, which is 360.
    m_window->resize(500, 400);
    QCoreApplication::processEvents();
    QCOMPARE(modal.geometry(), m_window->rect());
    QVERIFY(modal.panel()->width() <= 500);
    QCOMPARE(modal.panel()->height(), 360);
}

// These rows also serve forbiddenClosingIgnoresUser, so a new way of closing needs a branch in
// both tests. A name without one falls into the last branch, Escape from the field.
void ModalTest::userCloses_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("press on the overlay") << "overlay";
    QTest::newRow("close button") << "button";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("Escape from a text field") << "escape-field";
}

void ModalTest::userCloses()
{
    QFETCH(QString, how);
    Modal modal(m_window, QStringLiteral("Edit"));
    auto *body = new QWidget;
    auto *field = new QLineEdit(body);
    (new QVBoxLayout(body))->addWidget(field);
    modal.setBody(body);
    // Asking to close and having closed are separate signals; a single action by the user must
    // give exactly one of each.
    QSignalSpy requested(&modal, &Modal::closeRequested);
    QSignalSpy closed(&modal, &Modal::closed);
    modal.open();
    if (how == QLatin1String("overlay")) {
        // Well outside the panel, which at 512 wide in a window of 1200 starts at x = 344.
        QTest::mouseClick(&modal, Qt::LeftButton, {}, QPoint(5, 5));
    } else if (how == QLatin1String("button")) {
        auto *close = modal.findChild<QPushButton *>(QStringLiteral("modalClose"));
        QVERIFY(close && close->isVisible());
        QTest::mouseClick(close, Qt::LeftButton);
    } else if (how == QLatin1String("escape")) {
        QTest::keyClick(&modal, Qt::Key_Escape);
    } else {
        // The field gets the key first, and the modal must still learn of it.
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Escape);
    }
    QCOMPARE(requested.count(), 1);
    QCOMPARE(closed.count(), 1);
    QVERIFY(!modal.isVisible());
}

void ModalTest::pressInsidePanelKeepsItOpen()
{
    Modal modal(m_window, QStringLiteral("Edit"));
    auto *label = new QLabel(QStringLiteral("Body text"));
    modal.setBody(label);
    QSignalSpy closed(&modal, &Modal::closed);
    modal.open();
    // On the panel itself, on the title and on the body: nothing closes.
    QTest::mouseClick(&modal, Qt::LeftButton, {}, modal.panel()->geometry().center());
    // A label does not accept the press, so Qt passes it up through the parents. Should it reach
    // the modal, it must not count as a press on the overlay.
    QTest::mouseClick(label, Qt::LeftButton);
    QTest::mouseClick(modal.findChild<QLabel *>(QStringLiteral("modalTitle")), Qt::LeftButton);
    QVERIFY(modal.isVisible());
    QCOMPARE(closed.count(), 0);
}

void ModalTest::forbiddenClosingIgnoresUser_data()
{
    userCloses_data();
}

void ModalTest::forbiddenClosingIgnoresUser()
{
    QFETCH(QString, how);
    Modal modal(m_window, QStringLiteral("Downloading"));
    auto *body = new QWidget;
    auto *field = new QLineEdit(body);
    (new QVBoxLayout(body))->addWidget(field);
    modal.setBody(body);
    // Set before opening, so there is no moment at which the user could close the modal.
    modal.setClosingEnabled(false);
    QSignalSpy closed(&modal, &Modal::closed);
    modal.open();
    if (how == QLatin1String("overlay")) {
        QTest::mouseClick(&modal, Qt::LeftButton, {}, QPoint(5, 5));
    } else if (how == QLatin1String("button")) {
        QTest::mouseClick(modal.findChild<QPushButton *>(QStringLiteral("modalClose")), Qt::LeftButton);
    } else if (how == QLatin1String("escape")) {
        QTest::keyClick(&modal, Qt::Key_Escape);
    } else {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Escape);
    }
    QVERIFY(modal.isVisible());
    QCOMPARE(closed.count(), 0);
    // The owner can still close it, and once allowed the user can too.
    modal.close();
    // The ban covers only the user: close() called from code still works and still emits the
    // signal.
    QCOMPARE(closed.count(), 1);
    modal.setClosingEnabled(true);
    // The same modal can be opened again after closing, and the changed permission applies to it.
    // The spy keeps counting, hence 2.
    modal.open();
    QTest::keyClick(&modal, Qt::Key_Escape);
    QCOMPARE(closed.count(), 2);
}

void ModalTest::ownerDeletionDeletesModal()
{
    auto *page = new QWidget(m_window);
    // QPointer turns null when the modal is destroyed, so it can be checked without touching freed
    // memory.
    QPointer<Modal> modal = new Modal(page, QStringLiteral("Edit"));
    modal->open();
    delete page;
    QTRY_VERIFY(modal.isNull());
}

void ModalTest::footerButtonsAlignRight()
{
    Modal modal(m_window);
    modal.setBody(tallBody(1));
    QPushButton *cancel = modal.addFooterButton(QStringLiteral("Cancel"));
    QPushButton *save = modal.addFooterButton(QStringLiteral("Save"), QStringLiteral("primary"));
    modal.open();
    QCoreApplication::processEvents();
    // The role given as text becomes a dynamic property of that name, which a style sheet can
    // select on.
    QVERIFY(save->property("primary").toBool());
    const int panelRight = modal.panel()->width();
    const int saveRight = save->mapTo(modal.panel(), QPoint(save->width(), 0)).x();
    QVERIFY(panelRight - saveRight < 40);
    QVERIFY(cancel->mapTo(modal.panel(), QPoint()).x() < save->mapTo(modal.panel(), QPoint()).x());
    // The later button lies further right, and even the first one starts beyond the middle, so the
    // pair sits at the right and is not spread over the footer.
    QVERIFY(cancel->mapTo(modal.panel(), QPoint()).x() > panelRight / 2);
}

void ModalTest::tabStaysInsidePanel()
{
    auto *outside = new QLineEdit(m_window);
    // A child added to a window that is already visible stays hidden until shown, and a hidden
    // field could not take the focus at all.
    outside->show();
    Modal modal(m_window);
    auto *body = new QWidget;
    auto *a = new QLineEdit(body);
    auto *b = new QLineEdit(body);
    auto *layout = new QVBoxLayout(body);
    layout->addWidget(a);
    layout->addWidget(b);
    modal.setBody(body);
    modal.open();
    QTRY_COMPARE(QApplication::focusWidget(), a); // focus moves into the body on open
    // Six presses are more than the two fields, so the focus has to pass the last field and go on
    // within the panel instead of reaching the one outside.
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != outside);
        QVERIFY(modal.panel()->isAncestorOf(QApplication::focusWidget()));
    }
}

void ModalTest::focusReturnsAfterClose()
{
    auto *outside = new QLineEdit(m_window);
    outside->show();
    outside->setFocus();
    // Focus can arrive late, after the window has been activated, so the checks here retry instead
    // of reading it once.
    QTRY_COMPARE(QApplication::focusWidget(), outside);
    Modal modal(m_window);
    // The body is itself the field here, so opening must be able to focus the body widget and not
    // only something inside it.
    auto *body = new QLineEdit;
    modal.setBody(body);
    modal.open();
    QTRY_COMPARE(QApplication::focusWidget(), body);
    QTest::keyClick(body, Qt::Key_Escape);
    // The focus goes back to the widget that held it before opening, so the user can go on typing
    // there.
    QTRY_COMPARE(QApplication::focusWidget(), outside);
}

QTEST_MAIN(ModalTest)
#include "ModalTest.moc"
