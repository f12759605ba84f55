#pragma once

#include <QString>

namespace tovi {

/// What a worker's save step did, for the viewer to tell the user.
struct SaveNotice {
    QString file;       ///< the saved file; empty when a snapshot found no picture to save
    bool snapshot;      ///< a snapshot's save (else one of save-every's)
    int savedEvery = 0; ///< frames save-every has kept in this worker's life
};

} // namespace tovi
