/*
 * Everything here reads one static table whose rows join a command number to its bar, keys, texts
 * and CViewerDlg handler. KeyCommand turns a key into a number, a tapped button passes its number
 * to the run callback, and FindViewerCommand turns a number back into the row that holds the
 * handler. No handler is called from here. Row order matters: it is the order of the buttons on a
 * bar, and it settles which command a shared key gives.
 */
#include "viewer/ViewerCommands.h"

#include <algorithm>

#include <QAction>
#include <QToolBar>

#include "platform/ui/StringTable.h"
#include "res/Numbers.h"
#include "res/Pictures.h"
#include "viewer/CViewerDlg.h"

namespace tovi {

std::span<const ViewerCommand> ViewerCommandTable()
{
    using B = CommandBar;
    using V = CViewerDlg;
    // Space both pauses and continues, whichever the tile's state asks for (the window decides).
    static constexpr std::array kRows{
        ViewerCommand{
            kCmdContinue, str::Continue, B::Bottom, {Qt::Key_Space}, nullptr, str::KeySpace, &V::OnContinue},
        ViewerCommand{kCmdPause, str::Pause, B::Bottom, {Qt::Key_Space}, nullptr, str::KeySpace, &V::OnPause},
        ViewerCommand{
            kCmdSingleView, str::SingleViewTip, B::Bottom, {Qt::Key_1}, u"1", 0, &V::StartSingleView},
        ViewerCommand{kCmdLayout21, str::Layout21Tip, B::Bottom, {Qt::Key_2}, u"2", 0, &V::StartTwoPlusOne},
        ViewerCommand{kCmdGrid, str::Grid, B::Bottom, {Qt::Key_3}, u"3", 0, &V::StartGrid, true},
        ViewerCommand{
            kCmdWallLayout, str::WallLayout, B::Bottom, {Qt::Key_4}, u"4", 0, &V::OnWallLayout, true},
        ViewerCommand{
            kCmdNextPage, str::NextPage, B::Bottom, {Qt::Key_PageDown}, u"PgDn", 0, &V::OnNextPage, true},
        ViewerCommand{kCmdTour, str::Tour, B::Bottom, {Qt::Key_T}, u"T", 0, &V::OnTour, true},
        ViewerCommand{kCmdSnapshot, str::Snapshot, B::Bottom, {Qt::Key_S}, u"S", 0, &V::OnSnapshot},
        ViewerCommand{kCmdSaveEvery, str::SaveSequence, B::Bottom, {Qt::Key_R}, u"R", 0, &V::OnSaveEvery},
        ViewerCommand{kCmdCameraList, str::CameraListTip, B::Bottom, {Qt::Key_L}, u"L", 0, &V::OnCameraList},
        ViewerCommand{kCmdZoomBar, str::ZoomBarTip, B::Bottom, {Qt::Key_Z}, u"Z", 0, &V::OnZoomBar},
        ViewerCommand{kCmdZoomIn, str::ZoomInTip, B::Zoom, {Qt::Key_Plus, Qt::Key_Equal}, u"+", 0,
            &V::ZoomPanStep<kCmdZoomIn>},
        ViewerCommand{kCmdZoomOut, str::ZoomOutTip, B::Zoom, {Qt::Key_Minus}, u"\u2212", 0,
            &V::ZoomPanStep<kCmdZoomOut>},
        ViewerCommand{kCmdPanLeft, str::PanLeftTip, B::Zoom, {Qt::Key_Left}, u"\u2190", 0,
            &V::ZoomPanStep<kCmdPanLeft>},
        ViewerCommand{
            kCmdPanUp, str::PanUpTip, B::Zoom, {Qt::Key_Up}, u"\u2191", 0, &V::ZoomPanStep<kCmdPanUp>},
        ViewerCommand{kCmdPanRight, str::PanRightTip, B::Zoom, {Qt::Key_Right}, u"\u2192", 0,
            &V::ZoomPanStep<kCmdPanRight>},
        ViewerCommand{kCmdPanDown, str::PanDownTip, B::Zoom, {Qt::Key_Down}, u"\u2193", 0,
            &V::ZoomPanStep<kCmdPanDown>},
        ViewerCommand{kCmdFullScreen, str::FullScreen, B::Screen, {Qt::Key_F11}, u"F11", 0, &V::OnFullScreen},
        ViewerCommand{
            kCmdPreviousPage, str::PreviousPage, B::None, {Qt::Key_PageUp}, u"PgUp", 0, &V::OnPreviousPage},
        ViewerCommand{kCmdLeave, str::Leave, B::None, {Qt::Key_Escape}, u"Esc", 0, &V::OnLeave},
    };
    // The array is static, so the span, and row pointers taken from it, stay valid after the
    // return.
    return kRows;
}

const ViewerCommand* FindViewerCommand(int command)
{
    const std::span<const ViewerCommand> rows = ViewerCommandTable();
    const auto found = std::ranges::find(rows, command, &ViewerCommand::command);
    return found == rows.end() ? nullptr : &*found;
}

int KeyCommand(int key)
{
    for (const ViewerCommand& row : ViewerCommandTable()) {
        // Unused key slots hold 0, so without the first test key 0 would match the empty second
        // slot of the first row and run continue. Space stands in two rows; the earlier one
        // answers, so this gives kCmdContinue and not kCmdPause.
        if (key != 0 && std::ranges::find(row.keys, key) != row.keys.end())
            return row.command;
    }
    return 0;
}

ViewerCommandText CommandText(const ViewerCommand& row)
{
    ViewerCommandText text{row.command, LoadString(row.name), {}, {}};
    // A key name from the string table goes before the literal text. Space is shown in the
    // interface language this way, while PgDn or F11 is shown as written in the row.
    if (row.keyName != 0)
        text.key = LoadString(row.keyName);
    else if (row.keyText)
        text.key = QString::fromUtf16(row.keyText);
    // Both values go in with one arg call, so a percent sign in the name is not taken for the
    // place of the key.
    text.tip = text.key.isEmpty() ? text.name : LoadString(str::TipWithKey).arg(text.name, text.key);
    return text;
}

std::vector<ViewerCommandText> ViewerCommands()
{
    std::vector<ViewerCommandText> texts;
    for (const ViewerCommand& row : ViewerCommandTable())
        texts.push_back(CommandText(row));
    return texts;
}

namespace {

void AddButton(QToolBar* bar, const ViewerCommand& row, const std::function<void(int)>& run)
{
    // Zoom bar buttons are single steps with no state to show, so they never stay pressed.
    const bool checkable = row.bar != CommandBar::Zoom;
    auto* action = new QAction(ToolbarIcon(row.command), QString(), bar);
    // ViewerBars::Button looks for this name among the direct children of the bar, so both the
    // name and the parent given above are needed for it to find the action.
    action->setObjectName(QString::number(row.command));
    action->setCheckable(checkable);
    action->setToolTip(CommandText(row).tip);
    bar->addAction(action);
    if (QWidget* button = bar->widgetForAction(action)) {
        button->setObjectName(QString::number(row.command));
        // Keys belong to the viewer: a focused button would take Space for itself.
        button->setFocusPolicy(Qt::NoFocus);
    }
    // The lambda holds its own copies of the command number and of run, so the caller's function
    // object need not outlive this call. With the bar as context, the connection ends when the bar
    // is destroyed. Calling setChecked emits toggled but not triggered, so undoing the tap does
    // not run the command a second time.
    QObject::connect(
        action, &QAction::triggered, bar, [action, checkable, command = row.command, run](bool checked) {
            // A tap toggles a checkable button by itself; the command alone decides what shows
            // pressed, so the tap's own toggle is undone first.
            if (checkable)
                action->setChecked(!checked);
            // Runs last, so whatever pressed state the handler sets is the one that stays.
            run(command);
        });
}

} // namespace

void AddCommandButtons(QToolBar* bar, CommandBar which, bool group, const std::function<void(int)>& run)
{
    for (const ViewerCommand& row : ViewerCommandTable()) {
        // A group-only row gets no button in a viewer without a group; ViewerBars::SetPressed and
        // SetEnabled then find no action for it and do nothing.
        if (row.bar == which && (group || !row.groupOnly))
            AddButton(bar, row, run);
    }
}

} // namespace tovi
