/*
 * Keeps named values behind one mutex, in an INI file once Open has succeeded and in a map
 * otherwise. A null m_settings is what sends a call to the map; the typed readers go through
 * Value, and changes to the file end in WriteLocked.
 */
#include "platform/system/ExtensionSettings.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QSettings>

namespace tovi {

ExtensionSettings::ExtensionSettings() = default;
// Defined here, where QSettings is a complete type, because unique_ptr has to delete it and the
// header only declares it.
ExtensionSettings::~ExtensionSettings() = default;

void ExtensionSettings::Open(const QString& path)
{
    std::lock_guard lock(m_mutex);
    m_memory.clear();
    m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    // Later calls then use the map, which starts empty: values set before Open are gone either
    // way.
    if (m_settings->status() != QSettings::NoError)
        m_settings.reset();
}

QString ExtensionSettings::FileName() const
{
    std::lock_guard lock(m_mutex);
    return m_settings ? m_settings->fileName() : QString();
}

QVariant ExtensionSettings::Value(const QString& key, const QVariant& defaultValue) const
{
    std::lock_guard lock(m_mutex);
    if (m_settings)
        return m_settings->value(key, defaultValue);
    return m_memory.value(key, defaultValue);
}

int ExtensionSettings::IntValue(const QString& key, int defaultValue, int lowest, int highest) const
{
    bool ok = false;
    // Value takes the lock itself and the mutex is not recursive, so it must not be held here. A
    // number out of range is not clamped: 12 with limits 1 to 10 gives the default.
    const int value = Value(key).toInt(&ok);
    return ok && value >= lowest && value <= highest ? value : defaultValue;
}

bool ExtensionSettings::BoolValue(const QString& key, bool defaultValue) const
{
    const QVariant value = Value(key);
    if (!value.isValid())
        return defaultValue;
    // The file gives text back while the map keeps the stored type; as text, a bool true and
    // "true" read alike.
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return defaultValue;
}

QStringList ExtensionSettings::ChildKeys(const QString& group) const
{
    std::lock_guard lock(m_mutex);
    if (m_settings) {
        m_settings->beginGroup(group);
        QStringList keys = m_settings->childKeys();
        // Without this the group would prefix the keys of later calls.
        m_settings->endGroup();
        return keys;
    }
    QStringList keys;
    const QString prefix = group + QLatin1Char('/');
    for (auto it = m_memory.cbegin(); it != m_memory.cend(); ++it) {
        if (it.key().startsWith(prefix) && !it.key().mid(prefix.size()).contains(QLatin1Char('/')))
            keys.append(it.key().mid(prefix.size()));
    }
    return keys;
}

bool ExtensionSettings::SetValue(const QString& key, const QVariant& value)
{
    std::lock_guard lock(m_mutex);
    if (!m_settings) {
        m_memory.insert(key, value);
        return true;
    }
    m_settings->setValue(key, value);
    return WriteLocked();
}

bool ExtensionSettings::Remove(const QString& key)
{
    std::lock_guard lock(m_mutex);
    if (!m_settings) {
        m_memory.remove(key);
        return true;
    }
    m_settings->remove(key);
    return WriteLocked();
}

bool ExtensionSettings::WriteLocked()
{
    // QSettings replaces the file through a temporary one that takes the old file's mode, so a
    // file made 0600 here stays 0600 through every later write.
    const QByteArray native = QFile::encodeName(m_settings->fileName());
    // Has to run before sync, which would otherwise create the file with its default mode. If the
    // file exists, O_EXCL makes this fail and nothing changes; the result comes from sync alone.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

ExtensionSettings& Extension()
{
    static ExtensionSettings settings;
    return settings;
}

} // namespace tovi
