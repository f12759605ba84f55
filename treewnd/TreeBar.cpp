/*
 * Builds the button row of the tree window and ties each entry to a command number that goes to
 * one callback. Menu entries are actions held by the window, which is how their keys work with the
 * menus closed; the icon buttons are plain buttons connected to the same callback. Texts come from
 * the string table under the command's own number, apart from two that are translated in place.
 * The callback is copied into each connection, so whatever it refers to must stay valid as long as
 * the window does.
 */
#include "treewnd/TreeBar.h"

#include <initializer_list>

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

#include "platform/ui/StringTable.h"
#include "res/Numbers.h"
#include "res/Pictures.h"
#include "res/StringTable.h"

namespace tovi {

namespace {

using RunCommandFn = std::function<void(int)>;

// Call this once per command that has a key: two actions in one window with the same shortcut make
// it ambiguous to Qt, and then neither is triggered.
QAction* AddAction(QWidget& window, int command, const QString& text, const RunCommandFn& run)
{
    auto* action = new QAction(text, &window);
    action->setObjectName(QString::number(command));
    // The menus show the shortcut; the window itself holds the action, so the keys work while
    // the menus are closed.
    action->setShortcut(TreeCommandShortcut(command));
    window.addAction(action);
    QObject::connect(action, &QAction::triggered, &window, [run, command] { run(command); });
    return action;
}

QToolButton* AddMenuButton(
    QWidget& window, int stringId, std::initializer_list<int> commands, const RunCommandFn& run)
{
    auto* button = new QToolButton(&window);
    button->setObjectName(QString::number(stringId));
    button->setText(LoadString(stringId));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setAutoRaise(true);
    // QToolButton::setMenu does not take ownership, so the button is made the menu's parent and
    // both go together.
    auto* menu = new QMenu(button);
    // A 0 in the list becomes a separator: settings, view settings, 0, help, about, 0, exit gives
    // three groups in the menu.
    for (const int command : commands) {
        if (command == 0)
            menu->addSeparator();
        else if (command == kCmdExit)
            menu->addAction(
                AddAction(window, command, QCoreApplication::translate("CToviDlg", "Выход"), run));
        else
            menu->addAction(AddAction(window, command, LoadString(command), run));
    }
    button->setMenu(menu);
    return button;
}

void AddToolButton(QWidget& window, QBoxLayout& bar, int command, const RunCommandFn& run)
{
    auto* button = new QToolButton(&window);
    button->setObjectName(QString::number(command));
    button->setIcon(ToolbarIcon(command));
    button->setIconSize(QSize(16, 16));
    button->setAutoRaise(true);
    const QString name
        = command == kCmdView ? QCoreApplication::translate("CToviDlg", "Просмотр") : LoadString(command);
    // The button shows only an icon, so its name has to reach the user through the tooltip and
    // screen readers through the accessible name.
    button->setToolTip(name);
    button->setAccessibleName(name);
    QObject::connect(button, &QToolButton::clicked, &window, [run, command] { run(command); });
    bar.addWidget(button);
}

} // namespace

QKeySequence TreeCommandShortcut(int command)
{
    switch (command) {
    case kCmdAddCamera:
        return QKeySequence(Qt::CTRL | Qt::Key_N);
    case kCmdAddGroup:
        return QKeySequence(Qt::CTRL | Qt::Key_G);
    case kCmdEdit:
        return QKeySequence(Qt::Key_F2);
    case kCmdDelete:
        return QKeySequence(Qt::Key_Delete);
    case kCmdHelp:
        return QKeySequence(Qt::Key_F1);
    case kCmdExit:
        return QKeySequence(Qt::CTRL | Qt::Key_Q);
    default:
        // An empty sequence leaves the action without a key.
        return {};
    }
}

void BuildTreeBar(QWidget& window, QBoxLayout& layout, const std::function<void(int)>& run)
{
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(2, 2, 2, 2);
    bar->setSpacing(2);
    layout.addLayout(bar);
    bar->addWidget(AddMenuButton(
        window, str::FileMenu, {kCmdSettings, kCmdViewSettings, 0, kCmdHelp, kCmdAbout, 0, kCmdExit}, run));
    bar->addWidget(AddMenuButton(
        window, str::CameraMenu, {kCmdAddGroup, kCmdAddCamera, kCmdEdit, kCmdDelete, kCmdShowGroup}, run));
    for (const int command : ToolbarButtons(kToolbarTree))
        AddToolButton(window, *bar, command, run);
    // The stretch takes up the spare width, so the buttons stay together on the left when the
    // window grows.
    bar->addStretch(1);
}

} // namespace tovi
