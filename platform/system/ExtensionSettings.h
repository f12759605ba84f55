#pragma once

#include <memory>
#include <mutex>

#include <QString>
#include <QStringList>
#include <QVariant>

class QSettings;

namespace tovi {

inline constexpr const char* ExtensionFileName = "Tovi.ini";

/// What the program remembers beyond the handheld's three files: Tovi.ini beside them, an INI
/// file read and written with QSettings. Every value falls back to a default that gives the
/// handheld's behaviour, so a missing or unreadable file changes nothing. Keys it does not know
/// are kept. Each change is written at once, atomically (QSettings replaces the file whole),
/// and the file is 0600 from its creation. It never holds a password. Safe to use from any
/// thread.
class ExtensionSettings final {
public:
    ExtensionSettings();
    ~ExtensionSettings();
    ExtensionSettings(const ExtensionSettings&) = delete;
    ExtensionSettings& operator=(const ExtensionSettings&) = delete;

    /// Reads path (no file: every value is its default). Until a file is opened, and when it
    /// cannot be read or parsed or is over kMaxFileSize (it is then never written over; a big one
    /// is named on standard error), values live in memory only. A path that is a symbolic link is
    /// read through it, and the first write replaces the link by a file of its own: a write never
    /// lands on whatever the link points at.
    void Open(const QString& path);
    static constexpr qint64 kMaxFileSize = qint64{1} << 20;
    /// The file opened, or empty.
    QString FileName() const;

    QVariant Value(const QString& key, const QVariant& defaultValue = {}) const;
    int IntValue(const QString& key, int defaultValue, int lowest, int highest) const;
    bool BoolValue(const QString& key, bool defaultValue) const;

    /// Stores value and writes the file; false when it could not be written (the value is kept
    /// for this run).
    bool SetValue(const QString& key, const QVariant& value);
    bool Remove(const QString& key);

private:
    bool WriteLocked();
    bool ReplaceLinkLocked();

    mutable std::mutex m_mutex;
    // Guarded by m_mutex: the file, or null while values live only in m_memory.
    std::unique_ptr<QSettings> m_settings;
    QVariantMap m_memory;
};

/// The running program's extension settings (the tree window opens the file in its data
/// folder at start-up; tests open one in a temporary folder or leave it in memory).
ExtensionSettings& Extension();

} // namespace tovi
