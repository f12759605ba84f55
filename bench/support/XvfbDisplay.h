#pragma once

#include <sys/types.h>

#include <QSize>
#include <QString>

namespace tovi::bench {

/// Xvfb on a display number of its own choosing, as a child process, for as long as the object
/// lives.
class XvfbDisplay final {
public:
    explicit XvfbDisplay(QSize screen);
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    static bool Available();
    bool Running() const { return m_pid > 0; }
    /// ":N"
    const QString& Name() const { return m_name; }

private:
    pid_t m_pid = -1;
    QString m_name;
};

} // namespace tovi::bench
