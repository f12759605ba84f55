#pragma once

namespace tovi::bench {

/// bench_viewer's child for the program itself: the real viewer window with its real workers
/// on the cameras given (--address, one --path for the single view or three for the 2+1
/// layout), the workers' temporary files under --temp. A worker's frame counts when its cycle
/// ends with a whole picture in its temporary file. Measured by ChildMeter; returns the exit
/// code of the application.
int RunToviChild(int argc, char** argv);

} // namespace tovi::bench
