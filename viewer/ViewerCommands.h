#pragma once

#include <array>
#include <functional>
#include <span>
#include <vector>

#include <QString>

class QAction;
class QToolBar;

namespace tovi {

class CViewerDlg;

/// The bar a command's button stands on.
enum class CommandBar { None, Bottom, Zoom, Screen };

/// One row of the viewer's command table: the bars, the keys, the tooltips and the help all read
/// these rows, so none can disagree. A new command is one row and its handler.
struct ViewerCommand {
    int command = 0; // its number: its button's object name and RunCommand's argument
    int name = 0;    // the string number of its name, the start of its tooltip
    CommandBar bar = CommandBar::None;
    std::array<int, 2> keys{};         // the Qt keys that run it; 0: none
    const char16_t* keyText = nullptr; // its first key as tooltips and the help show it
    int keyName = 0;                   // or the string number of that key's name
    void (CViewerDlg::*handler)() = nullptr;
    bool groupOnly = false; // its button only in a viewer opened on a group
};

/// The rows in bar order: the bottom bar's buttons, the zoom bar's, the full-screen button,
/// then the commands with a key and no button.
std::span<const ViewerCommand> ViewerCommandTable();
/// The row of a command number, or none.
const ViewerCommand* FindViewerCommand(int command);
/// The command a plain key runs (the first row that has it), or 0.
int KeyCommand(int key);

/// A command as the help and its button's tooltip show it, in the interface language.
struct ViewerCommandText {
    int command = 0;
    QString name;
    QString key; // empty: no key runs it
    QString tip; // the name, then the key
};

/// Every viewer command in table order, with the key that runs it.
std::vector<ViewerCommandText> ViewerCommands();
ViewerCommandText CommandText(const ViewerCommand& row);

/// Adds the buttons of one bar to a tool bar, in table order; run is given the command number
/// of a tapped button. The bottom and screen bars' buttons are checkable: only the command
/// decides what shows pressed.
void AddCommandButtons(QToolBar* bar, CommandBar which, bool group, const std::function<void(int)>& run);

} // namespace tovi
