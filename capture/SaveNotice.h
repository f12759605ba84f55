#pragma once

#include <system_error>

#include <QString>

namespace tovi {

/// What a worker's save step did, for the viewer to tell the user.
struct SaveNotice {
    QString file;       ///< the saved file; empty when a snapshot was not saved
    bool snapshot;      ///< a snapshot's save (else one of save-every's)
    int savedEvery = 0; ///< frames save-every has kept in this worker's life
    /// Why a snapshot was not saved: no_such_file_or_directory when no picture has come yet.
    std::error_code error;
};

} // namespace tovi
