#pragma once

namespace tovi::bench {

/// bench_viewer's MJPEG stream cases (`bench_viewer stream[FILTER]`): a capture worker reading
/// a 640x480 and a 1920x1080 stream at 30 fps and unpaced. One line per case: CPU per frame shown
/// against the decode limit and against ffmpeg decoding the same stream to nothing (one thread,
/// idle priority like the worker), and the age of the picture on the surface (send to drawn).
int RunStreamCases(int argc, char** argv);

} // namespace tovi::bench
