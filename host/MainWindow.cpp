#include "host/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

namespace korvex {

namespace {
// Edit actions reach whichever text field has the focus; line edits and text edits share the slot names.
void onFocusedText(const char *slot)
{
    QWidget *w = QApplication::focusWidget();
    if (qobject_cast<QLineEdit *>(w) || qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w))
        QMetaObject::invokeMethod(w, slot);
}
} // namespace

QIcon MainWindow::appIcon()
{
    // The 1024-pixel master is decoded whole as soon as an icon names it, and the X server is then
    // handed every pixel of it; that alone cost more at start than the window's first frame.
    QIcon icon;
    for (const char *name : {"32x32", "128x128", "128x128@2x"})
        icon.addFile(QStringLiteral(":/appicon/%1.png").arg(QLatin1String(name)));
    return icon;
}

MainWindow::MainWindow(QWidget *content, QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("main"));
    setWindowTitle(kTitle);
    // The host gives the application its icon before the window is built; decoding it again here
    // would only hand the same pixels to the window system twice.
    setWindowIcon(qApp->windowIcon().isNull() ? appIcon() : qApp->windowIcon());
    setCentralWidget(content);
    setMinimumSize(kMinimumSize);
    resize(kInitialSize);
    buildStandardMenu();
}

void MainWindow::showEvent(QShowEvent *event)
{
    if (!m_shownOnce) {
        m_shownOnce = true;
        fitToScreen();
        // The frame's size is known only once the window system has framed the window.
        QTimer::singleShot(0, this, &MainWindow::fitToScreen);
    }
    QMainWindow::showEvent(event);
}

void MainWindow::fitToScreen()
{
    const QScreen *where = screen();
    if (!where || isMaximized() || isFullScreen())
        return;
    const QRect free = where->availableGeometry();
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const QSize room(free.width() - frame.left() - frame.right(), free.height() - frame.top() - frame.bottom());
    if (room.isEmpty())
        return;
    // A screen smaller than the usual minimum still shows the whole window; the screens are laid out
    // to work at that size too.
    setMinimumSize(kMinimumSize.boundedTo(room));
    if (width() > room.width() || height() > room.height())
        resize(size().boundedTo(room));
    const QRect outer = frameGeometry();
    if (isVisible() && !free.contains(outer)) {
        const QPoint centred = free.center() - QPoint(outer.width() / 2, outer.height() / 2);
        move(qBound(free.left(), centred.x(), free.right() - outer.width() + 1),
             qBound(free.top(), centred.y(), free.bottom() - outer.height() + 1));
    }
}

void MainWindow::bringToFront(const QStringList &arguments)
{
    setProperty("activations", property("activations").toInt() + 1);
    setProperty("handedArguments", arguments);
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void MainWindow::buildStandardMenu()
{
    QMenuBar *bar = menuBar();
    // On macOS the application menu itself (About, Hide, Quit) is provided by the platform from the
    // roles below.
    QMenu *file = bar->addMenu(tr("&File"));
    QAction *quit = file->addAction(tr("&Quit"), QKeySequence::Quit, qApp, &QApplication::quit);
    quit->setMenuRole(QAction::QuitRole);

    QMenu *edit = bar->addMenu(tr("&Edit"));
    edit->addAction(tr("&Undo"), QKeySequence::Undo, this,
                    [] { onFocusedText("undo"); });
    edit->addAction(tr("&Redo"), QKeySequence::Redo, this,
                    [] { onFocusedText("redo"); });
    edit->addSeparator();
    edit->addAction(tr("Cu&t"), QKeySequence::Cut, this,
                    [] { onFocusedText("cut"); });
    edit->addAction(tr("&Copy"), QKeySequence::Copy, this,
                    [] { onFocusedText("copy"); });
    edit->addAction(tr("&Paste"), QKeySequence::Paste, this,
                    [] { onFocusedText("paste"); });
    edit->addAction(tr("Select &All"), QKeySequence::SelectAll, this,
                    [] { onFocusedText("selectAll"); });
    // The edit shortcuts already work inside text fields; the menu entries must not steal them.
    for (QAction *a : edit->actions())
        a->setShortcutContext(Qt::WidgetShortcut);

    QMenu *view = bar->addMenu(tr("&View"));
    view->addAction(tr("Toggle &Full Screen"), QKeySequence::FullScreen, this,
                    [this] { setWindowState(windowState() ^ Qt::WindowFullScreen); });

    QMenu *window = bar->addMenu(tr("&Window"));
    window->addAction(tr("&Minimize"), this, &QWidget::showMinimized);
    window->addAction(tr("&Zoom"), this, [this] { isMaximized() ? showNormal() : showMaximized(); });

    QMenu *help = bar->addMenu(tr("&Help"));
    QAction *about = help->addAction(tr("&About Korvex"), this, [this] {
        QMessageBox::about(this, tr("About Korvex"),
                           QStringLiteral("<b>Korvex</b> %1<br>%2").arg(QApplication::applicationVersion(),
                                                                        QString::fromLatin1(kDescription)));
    });
    about->setMenuRole(QAction::AboutRole);
}

} // namespace korvex
