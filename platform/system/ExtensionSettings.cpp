/*
 * Keeps key/value settings in an INI file through QSettings, or in an in-memory map while no file
 * is in use. Open decides which of the two is active: from then on a null m_settings sends reads
 * and changes to the map. A change to the file goes through WriteLocked, which first has
 * ReplaceLinkLocked turn a symbolic link into a plain file. One mutex guards both stores, and the
 * methods ending in Locked expect the caller to hold it.
 */
#include "platform/system/ExtensionSettings.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QSettings>

namespace tovi {

ExtensionSettings::ExtensionSettings() = default;
// Defined here, where QSettings is complete: the header only forward-declares it, and unique_ptr
// cannot delete an incomplete type.
ExtensionSettings::~ExtensionSettings() = default;

void ExtensionSettings::Open(const QString& path)
{
    std::lock_guard lock(m_mutex);
    m_memory.clear();
    m_settings.reset();
    const QByteArray native = QFile::encodeName(path);
    struct stat target { };
    // stat follows a link, so the size tested is the target's. Exactly 1 MiB still passes, and a
    // missing file goes on to QSettings.
    if (::stat(native.constData(), &target) == 0 && target.st_size > kMaxFileSize) {
        std::fprintf(stderr, "tovi: %s is over 1 MiB and is not read; its settings are not used\n",
            native.constData());
        // m_settings stays null, so later changes go to m_memory and cannot overwrite the big
        // file.
        return;
    }
    m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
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
    // Value takes the lock itself; holding m_mutex here as well would deadlock, as it is not
    // recursive.
    const int value = Value(key).toInt(&ok);
    // Out of range gives the default, not the nearest bound: 250 with a range of 0 to 100 yields
    // defaultValue.
    return ok && value >= lowest && value <= highest ? value : defaultValue;
}

bool ExtensionSettings::BoolValue(const QString& key, bool defaultValue) const
{
    const QVariant value = Value(key);
    if (!value.isValid())
        return defaultValue;
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return defaultValue;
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
    if (!ReplaceLinkLocked())
        return false;
    const QByteArray native = QFile::encodeName(m_settings->fileName());
    // O_EXCL makes this fail when the file exists, which is fine: only a new file needs creating
    // with 0600.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

bool ExtensionSettings::ReplaceLinkLocked()
{
    // QSettings writes through a symbolic link to its target, which may be anyone's file. The
    // link gives way to a copy of what it pointed at, so the values read stay and the write
    // that follows lands on our own file.
    const QByteArray native = QFile::encodeName(m_settings->fileName());
    struct stat link { };
    if (::lstat(native.constData(), &link) != 0 || !S_ISLNK(link.st_mode))
        return true;
    QByteArray bytes;
    QFile target(m_settings->fileName());
    if (target.open(QIODevice::ReadOnly))
        bytes = target.read(kMaxFileSize);
    // In the same folder as the link, so the rename stays on one file system and swaps the name in
    // one step.
    QByteArray temporary = native + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC); // 0600
    if (fd < 0)
        return false;
    const bool written
        = ::write(fd, bytes.constData(), static_cast<std::size_t>(bytes.size())) == bytes.size()
        && ::fsync(fd) == 0;
    ::close(fd);
    // rename acts on the link itself, so its old target is left untouched.
    if (!written || ::rename(temporary.constData(), native.constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

ExtensionSettings& Extension()
{
    static ExtensionSettings settings;
    return settings;
}

} // namespace tovi
