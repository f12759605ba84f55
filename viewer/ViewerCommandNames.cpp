/*
 * Maps a command number to text from the string table through a single switch and keeps no state.
 */
#include "viewer/ViewerCommandNames.h"

#include "platform/ui/StringTable.h"
#include "res/Numbers.h"

namespace tovi {

QString ViewerCommandName(int command)
{
    // Three buttons are named by the string of their own number; the others by one of their own.
    switch (command) {
    case kCmdContinue:
    case kCmdPause:
    case kCmdSnapshot:
        // The command number itself is the string number here, so renumbering one of these
        // commands also changes which string is loaded.
        return LoadString(command);
    case kCmdSaveEvery:
        return LoadString(str::SaveSequence);
    case kCmdSingleView:
        return LoadString(str::SingleViewTip);
    case kCmdLayout21:
        return LoadString(str::Layout21Tip);
    case kCmdCameraList:
        return LoadString(str::CameraListTip);
    case kCmdZoomBar:
        return LoadString(str::ZoomBarTip);
    case kCmdZoomIn:
        return LoadString(str::ZoomInTip);
    case kCmdZoomOut:
        return LoadString(str::ZoomOutTip);
    case kCmdPanLeft:
        return LoadString(str::PanLeftTip);
    case kCmdPanUp:
        return LoadString(str::PanUpTip);
    case kCmdPanRight:
        return LoadString(str::PanRightTip);
    case kCmdPanDown:
        return LoadString(str::PanDownTip);
    // An unlisted number gives an empty string without a table lookup, so a new command has no
    // name until it gets a case.
    default:
        return {};
    }
}

} // namespace tovi
