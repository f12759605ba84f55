#pragma once

#include "platform/net/HttpClient.h"

namespace tovi {

/// The test side of the HTTP client: tests and benchmarks that quit "the application" more than
/// once in one process.
class HttpClientProbe {
public:
    /// Undoes AbortAll, so that later transfers run again.
    static void ResetAbort() { HttpClient::ResetAbort(); }
};

} // namespace tovi
